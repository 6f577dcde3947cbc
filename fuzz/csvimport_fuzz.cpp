// The CSV import with random recipes on any CSV bytes; the book it builds reads back.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool newFormat = in.ConsumeBool();
  CsvRecipes recipes;
  // A recipe is one value of the definition file, so it holds no line end.
  auto recipe = [&in] {
    std::string r;
    for (char c : in.ConsumeRandomLengthString(60))
      if (c != '\r' && c != '\n') r += c;
    return r;
  };
  recipes.to = recipe();
  recipes.subject = recipe();
  const std::string csv = JoinReadLines(in.ConsumeRemainingBytesAsString());
  if (auto book = BuildBookFromCsv(csv, recipes, newFormat)) {
    // One record per data line of the CSV, as the reader counts them (an old-format text
    // ending in a full stop cuts its record in two, by the format's own rule).
    const std::size_t lines = SplitCrLf(csv).size();
    const std::string joined = JoinReadLines(*book);
    const auto entries = ReadBookEntries(joined, newFormat);
    FUZZ_CHECK(lines >= 1, "a book from no lines");
    std::size_t cuts = 0;
    for (std::size_t at = joined.find(".\r\n"); at != std::string::npos;
         at = joined.find(".\r\n", at + 1))
      ++cuts;
    // (A new-format record with neither address nor comment is an empty line, which the
    // line rule drops at the end of a text.)
    if (newFormat) {
      FUZZ_CHECK(entries.size() <= lines - 1, std::to_string(entries.size()) + " entries");
    } else if (cuts + 1 == lines - 1) {
      FUZZ_CHECK(entries.size() == lines - 1, std::to_string(entries.size()) + " entries");
    }
  }
  return 0;
}
