// Both address book readers on any bytes, the CSV export of what they read, and both record
// writers read back.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "fuzz_check.h"

namespace {

std::string Field(FuzzedDataProvider& in) {
  std::string out;
  for (char c : in.ConsumeRandomLengthString(80))
    if (c != '\r' && c != '\n' && c != '\t' && c != '\0') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool newFormat = in.ConsumeBool();
  const std::string address = Field(in), comment = Field(in);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  const std::string text = JoinReadLines(bytes);
  for (const AddressEntry& e : ReadBookEntries(text, newFormat)) SplitAddress(e.addressText);
  ReadOldFormat(text);
  const CsvHeadings headings{"表示名", "電子メール アドレス", "メモ"};
  BuildCsv(text, newFormat, headings);

  // A record written in either format reads back as the entry it was written from.
  // (In the old format a line ending in a full stop cuts its entry in two, by the format's
  // own rule, so such texts are left out.)
  const auto endsInStop = [](const std::string& t) { return !t.empty() && t.back() == '.'; };
  if (!address.empty() && (newFormat || (!endsInStop(address) && !endsInStop(comment)))) {
    std::string record;
    if (newFormat)
      AppendNewFormatRecord(record, address, comment);
    else
      AppendOldFormatRecord(record, address, comment);
    auto entries = ReadBookEntries(JoinReadLines(record), newFormat);
    FUZZ_CHECK(entries.size() == 1, "one record, " + std::to_string(entries.size()) + " entries");
    // The old format's reader keeps what follows "To:", the blank the writer puts there too.
    const std::string expected = newFormat ? address : " " + address;
    FUZZ_CHECK(entries[0].addressText == expected, FuzzHex(address) + "/ " + FuzzHex(comment) +
                                                       "-> " + FuzzHex(entries[0].addressText));
    FUZZ_CHECK(entries[0].comment == comment,
               FuzzHex(address) + "/ " + FuzzHex(comment) + "-> " + FuzzHex(entries[0].comment));
  }
  return 0;
}
