// The LDIF and mutt alias readers on any bytes; what the LDIF reader reads, written as LDIF
// and read again, gives the same entries; every alias the writer makes is read back as one
// entry per contact.
#include <string>

#include "addressbook/ldif.h"
#include "addressbook/muttalias.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ContactRecords ldif = ReadLdif(bytes);
  FUZZ_CHECK(ldif.recordsWithoutAddress <= ldif.records, FuzzHex(bytes));
  const ContactRecords again = ReadLdif(BuildLdif(ldif.entries));
  FUZZ_CHECK(again.entries == ldif.entries, FuzzHex(bytes));

  const ContactRecords mutt = ReadMuttAliases(bytes);
  FUZZ_CHECK(mutt.recordsWithoutAddress <= mutt.records, FuzzHex(bytes));
  // Whatever the names hold, each alias line stays one alias of one address.
  const ContactRecords aliases = ReadMuttAliases(BuildMuttAliases(ldif.entries));
  FUZZ_CHECK(aliases.records == ldif.entries.size(), FuzzHex(bytes));
  return 0;
}
