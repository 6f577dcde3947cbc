// comCsvtoAdd: a CSV file such as Outlook Express exports replaces the address book.
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "profile/ini.h"

namespace {

using namespace addressbook_text;

constexpr std::size_t kNoColumn = std::string::npos;

// One resolved item of a recipe: a literal, a column position, or nothing.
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

void Fail(Dialogs& dialogs) {
  dialogs.Message(kImportFailed, MakeTitle(kFailWord), MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace

std::string CsvTextFromBytes(std::string_view bytes) {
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

CsvRecipes ReadCsvRecipes(const std::string& definitionFilePath) {
  return {ReadIni(definitionFilePath, "CsvtoAdd", "To", ""),
          ReadIni(definitionFilePath, "CsvtoAdd", "Subject", "")};
}

std::optional<std::string> BuildBookFromCsv(std::string_view csvText, const CsvRecipes& recipes,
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

bool ImportAddressBook(const AddressExchange& exchange) {
  Dialogs& dialogs = *exchange.dialogs;
  if (dialogs.Message(kImportQuestion, MakeTitle(kImportWord), MsgIcon::Question,
                      MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  std::string csvPath = ShowFileDialog(dialogs, MakeTitle(kImportWord), kCsvFilter, "", true);
  if (csvPath.empty()) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  BookLocation book = AddressBookPath(exchange.clientFolder, exchange.oldAddressChecked);
  CsvRecipes recipes = ReadCsvRecipes(exchange.definitionFilePath);
  std::string csvBytes;
  if (!ReadFileBytes(csvPath, csvBytes)) {
    Fail(dialogs);
    return false;
  }
  const std::string csvText = CsvTextFromBytes(csvBytes);
  // Every line is converted before anything is copied or written.
  std::optional<std::string> records = BuildBookFromCsv(csvText, recipes, book.newFormat);
  if (!records) {
    Fail(dialogs);
    return false;
  }
  // The copy's result is not looked at: no book yet, a read-only backup or a folder that takes
  // no new file leave the previous backup (or none), and the import goes on. The copy gets
  // the book's mode, so a private book does not get a world-readable backup.
  CopyFileAtomic(book.path, book.path + ".bak");
  // Replaced whole or not at all: a failed write leaves the previous book in place.
  if (!WriteFileAtomic(book.path, *records)) {
    Fail(dialogs);
    return false;
  }
  dialogs.Message(kImportDone, MakeTitle(kSuccessWord), MsgIcon::Information, MsgButtons::Ok);
  return true;
}
