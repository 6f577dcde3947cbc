// The CSV import, from the file's bytes as the product reads them, against a small model of
// the recipes. The fuzzer picks headings, rows, two recipes (literals and column names, some
// naming no heading), the file's encoding (CP932, UTF-8 with a byte-order mark, UTF-8 without
// one) and its line end (CR LF, LF, CR); the model resolves each column item to the first equal
// heading and builds every record itself. The book must be the model's byte for byte, or no
// book when the model says a row lacks a field a recipe uses or the file holds nothing.
// Any other bytes: the import either fails or gives a book that reads back record by record.
#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "fuzz_check.h"
#include "platform/codepage.h"

namespace {

// Texts from a small alphabet that CP932 holds (ASCII, kana, kanji, half-width kana, a blank,
// a double quote, "<", ">", "@", "."), never a comma or a line end: the CSV has no quoting.
std::string Word(FuzzedDataProvider& in, int longest) {
  static const char* pieces[] = {"a", "B", "1",  " ",  "\"",     "<", ">",
                                 "@", ".", "\\", "名", "メール", "ｱ", "～"};
  std::string w;
  const int n = in.ConsumeIntegralInRange(0, longest);
  for (int i = 0; i < n; ++i) w += pieces[in.ConsumeIntegralInRange(0, 13)];
  return w;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  if (s.empty()) return parts;  // an empty line has no field at all
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = s.find(',', start);
    parts.push_back(s.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? "," : "") + parts[i];
  return s;
}

// One recipe's text for a row, or nullopt when the row lacks a field that it uses.
std::optional<std::string> Apply(const std::vector<std::string>& recipe,
                                 const std::vector<std::string>& headings,
                                 const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& item : recipe) {
    if (!item.empty() && item[0] == '\\') {
      out += item.substr(1);
      continue;
    }
    for (std::size_t c = 0; c < headings.size(); ++c) {
      if (headings[c] != item) continue;
      if (c >= fields.size()) return std::nullopt;
      out += fields[c];
      break;
    }
  }
  return out;
}

// The book the model expects (UTF-8), or nullopt for a failed import.
std::optional<std::string> ModelBook(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& to,
                                     const std::vector<std::string>& subject, bool newFormat) {
  if (to.empty() || subject.empty()) return std::nullopt;
  if (lines.size() == 1 && lines[0].empty()) return std::nullopt;  // an empty file
  const std::vector<std::string> headings = Split(lines[0]);
  std::string book;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Split(lines[i]);
    const auto address = Apply(to, headings, fields);
    const auto comment = Apply(subject, headings, fields);
    if (!address || !comment) return std::nullopt;
    if (newFormat)
      book += *address + (comment->empty() ? "" : "\t" + *comment) + "\r\n";
    else
      book += "To: " + *address + "\r\nSubject: " + *comment +
              "\r\nX-MailNo: 0\r\nX-MailStatus: 0\r\nX-MailDownload: 0\r\n\r\n\r\n.\r\n";
  }
  return book;
}

void CheckModel(FuzzedDataProvider& in) {
  const bool newFormat = in.ConsumeBool();
  std::vector<std::string> headings;
  const int columns = in.ConsumeIntegralInRange(1, 5);
  for (int c = 0; c < columns; ++c) headings.push_back(Word(in, 3));
  std::vector<std::string> lines = {Join(headings)};
  const int rows = in.ConsumeIntegralInRange(0, 6);
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> fields;
    const int n = in.ConsumeIntegralInRange(0, columns + 1);
    for (int f = 0; f < n; ++f) fields.push_back(Word(in, 4));
    lines.push_back(Join(fields));
  }
  auto recipe = [&] {
    std::vector<std::string> items;
    const int n = in.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < n; ++i) {
      const int kind = in.ConsumeIntegralInRange(0, 2);
      if (kind == 0) {
        items.push_back("\\" + Word(in, 3));
      } else if (kind == 1) {
        items.push_back(headings[in.ConsumeIntegralInRange<std::size_t>(0, headings.size() - 1)]);
      } else {
        items.push_back("missing" + Word(in, 2));
      }
    }
    return items;
  };
  const std::vector<std::string> to = recipe(), subject = recipe();

  // The file: every line ended, the last one possibly not, one line end throughout.
  const char* ends[] = {"\r\n", "\n", "\r"};
  const std::string end = ends[in.ConsumeIntegralInRange(0, 2)];
  std::string utf8;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    utf8 += lines[i];
    if (i + 1 < lines.size() || lines[i].empty() || in.ConsumeBool()) utf8 += end;
  }
  const int encoding = in.ConsumeIntegralInRange(0, 2);  // CP932, UTF-8 with BOM, UTF-8
  std::string bytes = encoding == 0 ? ToCp932(utf8) : utf8;
  if (encoding == 1) bytes = "\xEF\xBB\xBF" + bytes;
  // UTF-8 without a mark is read as UTF-8 only when it is not CP932 as well.
  if (encoding == 2 && FromCp932(bytes).find("\xEF\xBF\xBD") == std::string::npos &&
      ToCp932(utf8) != bytes)
    return;

  const CsvRecipes recipes{Join(to), Join(subject)};
  const auto book = BuildBookFromCsv(CsvTextFromBytes(bytes), recipes, newFormat);
  // A recipe text that is empty has no items at all, like the model's empty recipe; a recipe
  // of one empty item cannot be told from it, so the model treats both alike.
  const auto model =
      ModelBook(lines, Join(to).empty() ? std::vector<std::string>{} : to,
                Join(subject).empty() ? std::vector<std::string>{} : subject, newFormat);
  FUZZ_CHECK(book.has_value() == model.has_value(), FuzzHex(bytes));
  if (book) FUZZ_CHECK(*book == ToCp932(*model), FuzzHex(bytes) + "| " + FuzzHex(*book));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    CheckModel(in);
    return 0;
  }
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
  const std::string csv = CsvTextFromBytes(in.ConsumeRemainingBytesAsString());
  if (auto book = BuildBookFromCsv(csv, recipes, newFormat)) {
    // One record per data line of the CSV (an old-format text ending in a full stop cuts its
    // record in two, by the format's own rule).
    const std::size_t lines = SplitCrLf(csv).size();
    const std::string joined = JoinReadLines(*book);
    const auto entries = ReadBookEntries(joined, newFormat);
    FUZZ_CHECK(lines >= 1, "a book from no lines");
    std::size_t cuts = 0;
    for (std::size_t at = joined.find(".\r\n"); at != std::string::npos;
         at = joined.find(".\r\n", at + 1))
      ++cuts;
    if (newFormat) {
      FUZZ_CHECK(entries.size() <= lines - 1, std::to_string(entries.size()) + " entries");
    } else if (cuts + 1 == lines - 1) {
      FUZZ_CHECK(entries.size() == lines - 1, std::to_string(entries.size()) + " entries");
    }
  }
  return 0;
}
