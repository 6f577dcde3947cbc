// comCsvtoAdd: a CSV file such as Outlook Express exports replaces the address book.
#include <filesystem>
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "profile/ini.h"

namespace {

using namespace addressbook_text;

constexpr int kNoColumn = -1;

// One resolved item of a recipe: a literal, a column position, or nothing.
struct RecipeItem {
  std::string literal;  // CP932
  int column = kNoColumn;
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
  std::size_t start = 0;
  for (;;) {
    auto comma = recipe.find(',', start);
    items.push_back(recipe.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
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
          r.column = static_cast<int>(j);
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
      if (static_cast<std::size_t>(item.column) >= fields.size()) return false;
      out.append(fields[item.column]);
    }
  }
  return true;
}

void Fail(Dialogs& dialogs) {
  dialogs.Message(kImportFailed, MakeTitle(kFailWord), MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace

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
  std::string csvText;
  if (!ReadTextFile(csvPath, csvText)) {
    Fail(dialogs);
    return false;
  }
  // Every line is converted before anything is copied or written.
  std::optional<std::string> records = BuildBookFromCsv(csvText, recipes, book.newFormat);
  if (!records) {
    Fail(dialogs);
    return false;
  }
  // The backup is the only copy of the old book once the import has written: when a book
  // exists and cannot be copied, the import stops before it replaces anything. Existence is
  // asked of the file system itself, so no path form can make a book look absent here.
  std::error_code ec;
  if (std::filesystem::exists(book.path, ec)) {
    std::string previous;
    if (!ReadFileBytes(book.path, previous) || !WriteFileAtomic(book.path + ".bak", previous)) {
      Fail(dialogs);
      return false;
    }
  }
  // Replaced whole or not at all: a failed write leaves the previous book in place.
  if (!WriteFileAtomic(book.path, *records)) {
    Fail(dialogs);
    return false;
  }
  dialogs.Message(kImportDone, MakeTitle(kSuccessWord), MsgIcon::Information, MsgButtons::Ok);
  return true;
}
