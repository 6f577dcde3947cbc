// The vCard reader on any bytes; what it reads, written as cards and read again, gives the
// same entries.
#include <string>

#include "addressbook/vcard.h"
#include "fuzz_check.h"

// Reads the input into entries, appends every entry to one string as a card and reads that string
// back. Two lists of entries are compared, not the input's bytes with the written text, so the
// input may be laid out differently from what the writer produces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const VCardBook first = ReadVCards(bytes);
  FUZZ_CHECK(first.cardsWithoutEmail <= first.cards, FuzzHex(bytes));
  std::string cards;
  for (const ContactEntry& e : first.entries)
    FUZZ_CHECK(AppendVCard(cards, e), "an entry without address: " + FuzzHex(bytes));
  const VCardBook second = ReadVCards(cards);
  // Checked before the loop, which indexes both lists with one counter.
  FUZZ_CHECK(second.entries.size() == first.entries.size(), FuzzHex(bytes));
  for (std::size_t i = 0; i < first.entries.size(); ++i) {
    const ContactEntry &a = first.entries[i], &b = second.entries[i];
    FUZZ_CHECK(a == b, FuzzHex(a.name) + "| " + FuzzHex(a.address) + "| " + FuzzHex(a.comment) +
                           "-> " + FuzzHex(b.name) + "| " + FuzzHex(b.address) + "| " +
                           FuzzHex(b.comment));
  }
  return 0;
}
