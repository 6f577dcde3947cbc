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
#include "platform/readfile.h"
#include "platform/text.h"

namespace {

// The import as it was when it held the whole file: the CSV's text made at once, then cut into
// lines. The streaming import must give the same lines and the same book for every file.
namespace reference {

constexpr std::size_t kNoColumn = std::string::npos;

struct RecipeItem {
  std::string literal;  // CP932
  std::size_t column = kNoColumn;
};

const std::vector<std::string_view>& SplitFields(std::string_view line,
                                                 std::vector<std::string_view>& fields) {
  fields.clear();
  if (line.empty()) return fields;  // a blank line has no field at all
  std::size_t start = 0;
  for (;;) {
    auto comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::vector<std::string> SplitRecipe(const std::string& recipe) {
  std::vector<std::string> items;
  if (recipe.empty()) return items;
  for (std::string_view item : Split(recipe, ",")) items.emplace_back(item);
  return items;
}

// Headings are compared as text, so a heading matches its recipe item whichever of CP932's
// duplicate codes the CSV used.
std::vector<RecipeItem> ResolveRecipe(const std::vector<std::string>& items,
                                      const std::vector<std::string>& headings) {
  std::vector<RecipeItem> resolved;
  for (auto& item : items) {
    RecipeItem r;
    if (!item.empty() && item[0] == '\\') {
      r.literal = ToCp932(std::string_view(item).substr(1));
    } else {
      for (std::size_t j = 0; j < headings.size(); ++j)
        if (headings[j] == item) {
          r.column = j;
          break;
        }
    }
    resolved.push_back(std::move(r));
  }
  return resolved;
}

bool BuildText(const std::vector<RecipeItem>& recipe, const std::vector<std::string_view>& fields,
               std::string& out) {
  out.clear();
  for (auto& item : recipe) {
    if (item.column == kNoColumn) {
      out.append(item.literal);
    } else {
      if (item.column >= fields.size()) return false;
      out.append(fields[item.column]);
    }
  }
  return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n >= 3) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
          (c == 0xF4 && c1 > 0x8F))
        return false;
    }
    i += n;
  }
  return true;
}

bool HasNonAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Linux programs write CSV as UTF-8; Japanese CP932 text is hardly ever valid UTF-8, and a
// text that is valid CP932 too stays CP932, so the client's own files keep their bytes.
bool IsUtf8Csv(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return true;
  if (!HasNonAscii(bytes) || !IsValidUtf8(bytes)) return false;
  return FromCp932(bytes).find("\xEF\xBF\xBD") != std::string::npos;
}

std::string CsvText(std::string_view bytes) {
  std::string cp932;
  if (IsUtf8Csv(bytes)) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    cp932 = ToCp932(bytes);
    bytes = cp932;
  }
  // The client's CSVs end their lines with CR LF, and a lone LF stays inside a line there.
  // A file with no CR at all comes from a Linux program: its LFs end the lines. No CP932
  // trail byte is a CR or an LF, so both are safe on the bytes.
  if (bytes.find('\r') != std::string_view::npos) return JoinReadLines(bytes);
  std::string crlf;
  crlf.reserve(bytes.size() + bytes.size() / 32);
  for (char c : bytes) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return JoinReadLines(crlf);
}

std::optional<std::string> Book(std::string_view csvText, const CsvRecipes& recipes,
                                bool newFormat) {
  std::vector<std::string> toItems = SplitRecipe(recipes.to);
  std::vector<std::string> subjectItems = SplitRecipe(recipes.subject);
  if (csvText.empty() || toItems.empty() || subjectItems.empty()) return std::nullopt;

  std::vector<std::string_view> lines = SplitCrLf(csvText);
  std::vector<std::string_view> fields;
  std::vector<std::string> headings;
  for (auto field : SplitFields(lines[0], fields)) headings.push_back(FromCp932(field));
  std::vector<RecipeItem> to = ResolveRecipe(toItems, headings);
  std::vector<RecipeItem> subject = ResolveRecipe(subjectItems, headings);

  std::string book;
  book.reserve(csvText.size() + csvText.size() / 4);
  std::string addressText, comment;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SplitFields(lines[i], fields);
    if (!BuildText(to, fields, addressText) || !BuildText(subject, fields, comment))
      return std::nullopt;
    if (newFormat)
      AppendNewFormatRecord(book, addressText, comment);
    else
      AppendOldFormatRecord(book, addressText, comment);
  }
  return book;
}

}  // namespace reference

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
  MemoryByteSource source(bytes);
  const auto book = BuildBookFromCsv(source, recipes, newFormat);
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
  // The file comes to the import by pieces of a size the fuzzer picks, each read cut shorter
  // still, so that pieces end inside characters, line ends and byte-order marks.
  const std::size_t pieceSize = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::size_t pieceLimit = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const std::string csv = reference::CsvText(bytes);
  {
    MemoryByteSource source(bytes, pieceLimit);
    CsvLines lines(source, pieceSize);
    FUZZ_CHECK(lines.Prepare(), "prepare");
    std::string text, line;
    for (bool first = true; lines.Next(line); first = false) text += (first ? "" : "\r\n") + line;
    FUZZ_CHECK(!lines.Failed() && text == csv, FuzzHex(bytes) + "| " + FuzzHex(text));
  }
  MemoryByteSource source(bytes, pieceLimit);
  const auto book = BuildBookFromCsv(source, recipes, newFormat, pieceSize);
  const auto expected = reference::Book(csv, recipes, newFormat);
  FUZZ_CHECK(book == expected, FuzzHex(bytes));
  if (book) {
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
