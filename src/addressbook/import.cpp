// comCsvtoAdd: a CSV file such as Outlook Express exports replaces the address book.
#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "addressbook/otherbooks.h"
#include "addressbook/textencoding.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "history/generations.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/readfile.h"
#include "platform/text.h"
#include "profile/ini.h"

namespace {

using namespace addressbook_text;

constexpr std::size_t kNoColumn = std::string::npos;

// One resolved item of a recipe: a literal, a column position, or nothing.
struct RecipeItem {
  std::string literal;                 // CP932
  std::optional<std::string> heading;  // UTF-8, for a column item
  std::size_t column = kNoColumn;
};

// The fields of a line up to the one at position last, so that a long line is not cut into
// fields nobody uses. A blank line has no field at all.
void SplitFields(std::string_view line, std::size_t last, std::vector<std::string_view>& fields) {
  fields.clear();
  if (line.empty()) return;
  std::size_t start = 0;
  while (fields.size() <= last) {
    auto comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::vector<RecipeItem> SplitRecipe(const std::string& recipe) {
  std::vector<RecipeItem> items;
  if (recipe.empty()) return items;
  for (std::string_view item : Split(recipe, ",")) {
    RecipeItem r;
    if (!item.empty() && item[0] == '\\')
      r.literal = ToCp932(item.substr(1));
    else
      r.heading = std::string(item);
    items.push_back(std::move(r));
  }
  return items;
}

// Gives every column item the position of the first heading equal to it. Headings are
// compared as text, so a heading matches its recipe item whichever of CP932's duplicate codes
// the CSV used. A CP932 character of at most two bytes is at least one byte of UTF-8, so a
// heading of more than twice an item's bytes cannot equal it and is not converted.
void ResolveRecipes(std::string_view headingLine, std::vector<RecipeItem>& to,
                    std::vector<RecipeItem>& subject) {
  std::size_t longest = 0;
  for (auto* recipe : {&to, &subject})
    for (const RecipeItem& item : *recipe)
      if (item.heading) longest = std::max(longest, item.heading->size());
  if (headingLine.empty()) return;
  std::size_t start = 0;
  for (std::size_t j = 0;; ++j) {
    const auto comma = headingLine.find(',', start);
    const std::string_view field = headingLine.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (field.size() <= 2 * longest) {
      const std::string heading = FromCp932(field);
      for (auto* recipe : {&to, &subject})
        for (RecipeItem& item : *recipe)
          if (item.heading && item.column == kNoColumn && *item.heading == heading) item.column = j;
    }
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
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

// A failed write of the file adds the line that names the file and why.
void Fail(Dialogs& dialogs, const WriteError& write = {}) {
  dialogs.Message(WithWriteFailure(kImportFailed, write), MakeTitle(kFailWord), MsgIcon::Error,
                  MsgButtons::Ok);
}

// The file would replace the book by entries without an address: it is not imported.
void Refuse(Dialogs& dialogs, const std::string& reason) {
  dialogs.Message(reason, MakeTitle(kFailWord), MsgIcon::Error, MsgButtons::Ok);
}

// The addresses of the current book, as CompareKey gives them.
std::unordered_set<std::string> BookKeys(const BookLocation& book) {
  std::unordered_set<std::string> keys;
  std::string text;
  if (ReadTextFile(book.path, text))
    for (const AddressEntry& e : ReadBookEntries(text, book.newFormat)) {
      const std::string_view address = EntryAddress(e.addressText);
      if (!address.empty()) keys.insert(CompareKey(address));
    }
  return keys;
}

// What 追加 would do with the file's entries: keep[i] for each it appends, the others'
// address being in the book or earlier in the file. The same count is the preview's
// duplicates.
struct MergePlan {
  std::vector<bool> keep;
  std::size_t added = 0, skipped = 0;
};
MergePlan PlanMerge(const OtherBook& other, std::unordered_set<std::string> seen) {
  MergePlan plan;
  plan.keep.reserve(other.keys.size());
  for (const std::string& key : other.keys) {
    const bool fresh = seen.insert(key).second;
    plan.keep.push_back(fresh);
    ++(fresh ? plan.added : plan.skipped);
  }
  return plan;
}

// The current book with the kept entries after its own.
std::optional<std::string> MergedBook(const BookLocation& book, const OtherBook& other,
                                      const MergePlan& plan) {
  std::string bytes;
  if (FileExists(book.path) && !ReadFileBytes(book.path, bytes)) return std::nullopt;
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  for (std::size_t i = 0, begin = 0; i < other.recordEnds.size(); begin = other.recordEnds[i++])
    if (plan.keep[i]) bytes.append(other.records, begin, other.recordEnds[i] - begin);
  return bytes;
}

}  // namespace

CsvRecipes ReadCsvRecipes(const std::string& definitionFilePath) {
  return {ReadIni(definitionFilePath, "CsvtoAdd", "To", ""),
          ReadIni(definitionFilePath, "CsvtoAdd", "Subject", "")};
}

std::vector<std::string> RecipeColumns(const std::string& recipe) {
  std::vector<std::string> columns;
  for (const RecipeItem& item : SplitRecipe(recipe))
    if (item.heading) columns.push_back(*item.heading);
  return columns;
}

CsvImport::CsvImport(ByteSource& csv, const CsvRecipes& recipes, bool newFormat,
                     std::size_t pieceSize)
    : lines_(csv, pieceSize), recipes_(recipes), newFormat_(newFormat) {}

template <class Record>
bool CsvImport::Convert(Record&& record, const ProgressTask* task) {
  std::vector<RecipeItem> to = SplitRecipe(recipes_.to);
  std::vector<RecipeItem> subject = SplitRecipe(recipes_.subject);
  if (to.empty() || subject.empty()) return false;
  std::string line;
  if (!lines_.Next(line)) return false;  // only a read error: every file has a first line
  const bool headingEmpty = line.empty();
  ResolveRecipes(line, to, subject);
  std::size_t last = 0;
  for (auto* recipe : {&to, &subject})
    for (const RecipeItem& item : *recipe)
      if (item.column != kNoColumn) last = std::max(last, item.column);

  std::vector<std::string_view> fields;
  std::string addressText, comment;
  bool first = true;
  while (lines_.Next(line)) {
    if (task && task->Cancelled()) return false;
    first = false;
    SplitFields(line, last, fields);
    if (!BuildText(to, fields, addressText) || !BuildText(subject, fields, comment)) return false;
    record(addressText, comment);
  }
  if (lines_.Failed()) return false;
  // A file whose one line is empty holds nothing at all.
  return !(first && headingEmpty);
}

bool CsvImport::Check(const ProgressTask* task) {
  checked_ = false;
  if (!lines_.Prepare()) return false;
  std::uint64_t size = 0, count = 0;
  std::string scratch;
  summary_ = {};
  summary_.encoding = EncodingDisplayName(!lines_.Utf8()              ? TextEncoding::Cp932
                                          : lines_.HadByteOrderMark() ? TextEncoding::Utf8WithBom
                                                                      : TextEncoding::Utf8);
  const bool ok = Convert(
      [&](std::string_view addressText, std::string_view comment) {
        scratch.clear();
        AppendRecord(scratch, addressText, comment);
        size += scratch.size();
        ++count;
        if (summary_.first.size() < kPreviewEntries)
          summary_.first.push_back({PreviewPart(addressText), PreviewPart(comment)});
        ++summary_.entries;
        if (!EntryAddress(addressText).empty()) ++summary_.withAddress;
      },
      task);
  bookSize_ = size;
  entryCount_ = count;
  checked_ = ok;
  return ok;
}

std::optional<std::string> CsvImport::Build(const ProgressTask* task) {
  if (!checked_) return std::nullopt;
  lines_.Rewind();
  std::string book;
  book.reserve(static_cast<std::size_t>(bookSize_));
  const bool ok =
      Convert([&](std::string_view addressText,
                  std::string_view comment) { AppendRecord(book, addressText, comment); },
              task);
  // The file changed since Check: its lines may no longer be the ones checked.
  if (!ok || book.size() != bookSize_) return std::nullopt;
  return book;
}

void CsvImport::AppendRecord(std::string& out, std::string_view addressText,
                             std::string_view comment) const {
  if (newFormat_)
    AppendNewFormatRecord(out, addressText, comment);
  else
    AppendOldFormatRecord(out, addressText, comment);
}

std::optional<std::string> BuildBookFromCsv(ByteSource& csv, const CsvRecipes& recipes,
                                            bool newFormat, std::size_t pieceSize) {
  CsvImport import(csv, recipes, newFormat, pieceSize);
  if (!import.Check()) return std::nullopt;
  return import.Build();
}

bool ImportAddressBook(const AddressExchange& exchange) {
  Dialogs& dialogs = *exchange.dialogs;
  // The book is replaced whole, so a stray Enter must not answer Yes.
  if (dialogs.Message(kImportQuestion, MakeTitle(kImportWord), MsgIcon::Question, MsgButtons::YesNo,
                      MsgDefault::Button2) != MsgResult::Yes)
    return false;
  std::string csvPath = ShowFileDialog(dialogs, MakeTitle(kImportWord), kImportFilter, "", true);
  if (csvPath.empty()) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  BookLocation book = AddressBookPath(exchange.clientFolder, exchange.oldAddressChecked);
  // The file is read and the book built and written off the window's thread, with a progress
  // dialog that can cancel until the book is written; questions and messages stay here.
  // A vCard file or another program's CSV is converted whole at once; the recipes' CSV is
  // read by pieces, never whole: once to check that every line converts, before anything is
  // copied or written, and once more for the book.
  OtherBook other;
  std::optional<FileByteSource> csv;
  std::optional<CsvImport> import;
  bool checked = false;
  const CsvRecipes recipes = ReadCsvRecipes(exchange.definitionFilePath);
  const std::vector<std::string> toColumns = RecipeColumns(recipes.to);
  std::unordered_set<std::string> bookKeys;
  const bool read =
      dialogs.RunWithProgress({MakeTitle(kImportWord), kReadingProgress}, [&](ProgressTask& task) {
        other = ReadOtherBook(csvPath, book.newFormat, &task, &toColumns);
        if (other.kind == OtherBook::Book) bookKeys = BookKeys(book);
        if (other.kind != OtherBook::None || task.Cancelled()) return;
        csv.emplace(csvPath);
        import.emplace(*csv, recipes, book.newFormat);
        checked = csv->IsOpen() && import->Check(&task);
      });
  if (!read) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  if (other.kind == OtherBook::Failed || (import && !checked)) {
    Fail(dialogs);
    return false;
  }
  if (other.kind == OtherBook::Refused) {
    Refuse(dialogs, other.reason);
    return false;
  }
  // Lines of the recipes that hold not one address would only blank the book; a file of
  // nothing but its heading line empties it as it always has.
  if (import && import->Summary().entries != 0 && import->Summary().withAddress == 0) {
    Refuse(dialogs, RefusalText(kNoAddressEntry, ',', other.headings));
    return false;
  }
  // Another program's book may be added to the current one, and a CSV of it read again in
  // another encoding; the recipes' CSV is taken as its bytes are.
  MergePlan plan;
  std::function<std::optional<ImportPreview>(std::size_t)> reread;
  const auto previewOf = [&]() {
    ImportPreview preview =
        MakeImportPreview(import ? import->Summary() : other.summary, other.format, book.path);
    if (import) return preview;
    plan = PlanMerge(other, bookKeys);
    preview.duplicates = plan.skipped;
    preview.offerAdd = true;
    preview.added = plan.added;
    preview.skipped = plan.skipped;
    if (other.encoding) {
      const TextEncoding current =
          *other.encoding == TextEncoding::Utf8WithBom ? TextEncoding::Utf8 : *other.encoding;
      for (std::size_t i = 0; i < std::size(kChoosableEncodings); ++i) {
        preview.encodings.emplace_back(EncodingDisplayName(kChoosableEncodings[i]));
        if (kChoosableEncodings[i] == current) preview.encodingIndex = i;
      }
      preview.reread = reread;
    }
    return preview;
  };
  reread = [&](std::size_t index) -> std::optional<ImportPreview> {
    if (index >= std::size(kChoosableEncodings)) return std::nullopt;
    OtherBook again =
        ReadOtherBook(csvPath, book.newFormat, nullptr, &toColumns, kChoosableEncodings[index]);
    if (again.kind != OtherBook::Book) return std::nullopt;
    other = std::move(again);
    return previewOf();
  };
  const ImportChoice choice = dialogs.ShowImportPreview(previewOf());
  if (choice == kImportCancelled || (choice == kImportAdd && import)) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  const bool adding = choice == kImportAdd;
  const ImportSummary& found = import ? import->Summary() : other.summary;
  bool backedUp = false, written = false;
  std::string notKept;  // why the previous book could not be kept as a generation
  WriteError write;     // why the book could not be written
  const std::string backupPath = book.path + ".bak";
  const bool done =
      dialogs.RunWithProgress({MakeTitle(kImportWord), kWritingProgress}, [&](ProgressTask& task) {
        // The copy's result does not stop the import: no book yet, a read-only backup or a
        // folder that takes no new file leave the previous backup (or none), and the import
        // goes on; the result only says whether the completion message may name the backup.
        // The copy gets the book's mode, so a private book does not get a world-readable
        // backup. It is made before the new book is built, so that the previous book and the
        // new one are never in memory together.
        // A cancel from the start leaves the previous backup too.
        if (task.Cancelled()) return;
        backedUp = CopyFileAtomic(book.path, backupPath);
        // The previous book is also kept as a generation, taken, like the backup, before the
        // new book is built; it stays only when the book is replaced by different bytes.
        PendingGeneration previous = FileGenerations(book.path).Take(GenerationAction::Import);
        std::optional<std::string> records = import   ? import->Build(&task)
                                             : adding ? MergedBook(book, other, plan)
                                                      : std::move(other.records);
        // The CSV changed or could not be read again, or the user cancelled: the book stays
        // as it was. Replaced whole or not at all: a failed write leaves the previous book in
        // place.
        if (!records || !task.Commit() || !WriteFileAtomic(book.path, *records, &write)) return;
        written = true;
        previous.Keep(*records);
        notKept = previous.Problem();
      });
  if (!done) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  if (!written) {
    Fail(dialogs, write);
    return false;
  }
  std::string message =
      std::string(kImportDone) + "\r\n\r\n" +
      (adding
           ? std::to_string(plan.added) + kAddedCount + std::to_string(plan.skipped) + kSkippedCount
           : std::to_string(import ? import->EntryCount() : found.entries) + kImportCount);
  if (backedUp) message += "\r\n" + std::string(kImportBackup) + backupPath;
  if (!notKept.empty()) message += "\r\n" + std::string(kNotKeptText) + notKept;
  dialogs.Message(message + FittedNote(found.fitted), MakeTitle(kSuccessWord), MsgIcon::Information,
                  MsgButtons::Ok);
  return true;
}
