// Export of the address book to CSV (comAddtoCsv) and import from CSV (comCsvtoAdd).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/contact.h"
#include "addressbook/csvlines.h"
#include "common/dialogs.h"
#include "platform/readfile.h"

// What a Click needs from the window; the logic never touches a widget, so tests drive it
// with scripted dialogs and temporary folders.
struct AddressExchange {
  std::string clientFolder;        // ends in '/'
  bool oldAddressChecked = false;  // chkOldAddress, counted whether it is shown or not
  std::string definitionFilePath;  // TaviCust.opt
  Dialogs* dialogs = nullptr;
};

// The three CSV headings, UTF-8 as the definition file gives them.
struct CsvHeadings {
  std::string name, address, subject;
};
CsvHeadings ReadCsvHeadings(const std::string& definitionFilePath);

// The CSV bytes for a book text (already read by the line rule), or nullopt when not one
// entry has an address.
std::optional<std::string> BuildCsv(std::string_view bookText, bool newFormat,
                                    const CsvHeadings& headings);

// The same entries as vCard 3.0 cards, one per entry the CSV would hold, or nullopt when
// there is none.
std::optional<std::string> BuildVCards(std::string_view bookText, bool newFormat);

// Every entry of the book that has an address, in book order, as UTF-8 contacts: what the
// export's formats for other programs write.
std::vector<ContactEntry> ExportedContacts(std::string_view bookText, bool newFormat);

// One file of a folder of vCards: its name in the folder and its bytes.
struct CardFile {
  std::string name;  // the card's UID and ".vcf"
  std::string bytes;
};
// One card per contact, each UID CardUid of its address (counting repeats in the book).
std::vector<CardFile> BuildVCardFiles(const std::vector<ContactEntry>& contacts);

// What the import found in a file before it replaces the book: shown for the user to confirm.
inline constexpr std::size_t kPreviewEntries = 5;
struct ImportSummary {
  std::size_t entries = 0;
  // CP932, up to kPreviewEntries, as they will be written: the start of each text that the
  // preview shows (PreviewPart)
  std::vector<AddressEntry> first;
  std::string encoding;    // EncodingDisplayName of what it was read in
  std::size_t fitted = 0;  // names and comments put into CP932 by FitToCp932
  // Contacts of the file that gave no entry for lack of an address, and the first few names
  // (UTF-8) of them.
  std::size_t withoutAddress = 0;
  std::vector<std::string> withoutAddressNames;
  std::size_t withAddress = 0;  // entries that hold an address (EntryAddress not empty)
};

// The two recipes of the import, UTF-8 as the definition file gives them.
struct CsvRecipes {
  std::string to, subject;
};
CsvRecipes ReadCsvRecipes(const std::string& definitionFilePath);
// A recipe's column items (UTF-8), literals left out.
std::vector<std::string> RecipeColumns(const std::string& recipe);

// The new book for a CSV, from two reads of the file by pieces (see CsvLines for how its
// lines are read): the file is never held whole, only the book.
class CsvImport {
 public:
  CsvImport(ByteSource& csv, const CsvRecipes& recipes, bool newFormat,
            std::size_t pieceSize = std::size_t{1} << 20);
  // Converts every line without keeping the records. False when the CSV is empty, a recipe
  // has no items, a line lacks a field a recipe uses, or the file cannot be read.
  // task (may be null): a cancel stops it between lines (then false).
  bool Check(const ProgressTask* task = nullptr);
  // The whole book, from a second read after a successful Check; nullopt when that read
  // fails or the file no longer gives the book Check measured.
  std::optional<std::string> Build(const ProgressTask* task = nullptr);
  // The entries the book holds: the CSV's lines after the heading, counted by Check.
  std::uint64_t EntryCount() const { return entryCount_; }
  // The entries Check found; its format is left for the caller to name.
  const ImportSummary& Summary() const { return summary_; }

 private:
  template <class Record>
  bool Convert(Record&& record, const ProgressTask* task);
  void AppendRecord(std::string& out, std::string_view addressText, std::string_view comment) const;

  CsvLines lines_;
  CsvRecipes recipes_;
  bool newFormat_;
  bool checked_ = false;
  std::uint64_t bookSize_ = 0;
  std::uint64_t entryCount_ = 0;
  ImportSummary summary_;
};
// Check and Build in one.
std::optional<std::string> BuildBookFromCsv(ByteSource& csv, const CsvRecipes& recipes,
                                            bool newFormat,
                                            std::size_t pieceSize = std::size_t{1} << 20);

// The whole Clicks, with their questions and messages. True when the file was written.
bool ExportAddressBook(const AddressExchange& exchange);
bool ImportAddressBook(const AddressExchange& exchange);

// Texts of the exchange's messages and dialogs.
namespace addressbook_text {
inline constexpr const char* kCsvFilter = "CSVファイル|*.csv|All|*.*";
// The export's file types by filter entry: the client's CSV (the default), the same as UTF-8,
// vCard, a folder of vCards (one file per card), Google's and Thunderbird's CSV layouts,
// Thunderbird's LDIF, mutt aliases; with "All" the name decides (".vcf" a vCard, ".ldif"
// LDIF, else the client's CSV).
inline constexpr const char* kExportFilter =
    "CSVファイル|*.csv|CSV (UTF-8)|*.csv|vCard 3.0|*.vcf|vCard フォルダ|*|"
    "CSV (Google)|*.csv|CSV (Thunderbird)|*.csv|LDIF (Thunderbird)|*.ldif|mutt エイリアス|*|"
    "All|*.*";
inline constexpr int kExportUtf8Csv = 2, kExportVCard = 3, kExportVCardFolder = 4,
                     kExportGoogleCsv = 5, kExportThunderbirdCsv = 6, kExportLdif = 7,
                     kExportMuttAliases = 8, kExportAll = 9;
// By filter entry: the suffix a typed name without one gets. The client's CSV keeps the name
// as typed, as it always has.
inline constexpr const char* kExportSuffixes[] = {"",     ".csv",  ".vcf", "", ".csv",
                                                  ".csv", ".ldif", "",     ""};
// The import tells a vCard file by its contents, whichever entry is selected.
inline constexpr const char* kImportFilter = "CSVファイル|*.csv|vCard|*.vcf|All|*.*|LDIF|*.ldif";
inline constexpr const char* kPreviewWord = "インポートの確認";
// Appended to kImportDone with the count of names and comments that had to be fitted.
inline constexpr const char* kFittedNote = "件の名前・コメントを近い文字に置き換えました。";
inline constexpr const char* kExportWord = "CSVエクスポート";
inline constexpr const char* kImportWord = "CSVインポート";
inline constexpr const char* kBookMissing = "アドレス帳が見つかりません";
inline constexpr const char* kCancelled = "ユーザーの意志によりキャンセルされました";
inline constexpr const char* kCancelWord = "キャンセル";
inline constexpr const char* kExportFailed = "エクスポートに失敗しました";
inline constexpr const char* kExportDone = "エクスポートが完了しました";
inline constexpr const char* kImportFailed = "インポートに失敗しました";
inline constexpr const char* kImportDone = "インポートが完了しました";
// After kImportDone and an empty line: the count, then where the previous book was copied.
inline constexpr const char* kImportCount = " 件を書き込みました。";
inline constexpr const char* kImportBackup = "以前のアドレス帳: ";
inline constexpr const char* kImportQuestion =
    "インポートを行うと、今までのTavi(Q)のアドレス帳の内容が失われます\r\n"
    "それでもよろしいですか？";
inline constexpr const char* kFailWord = "失敗";
// The progress dialog's texts while the file is read and while the book is written.
inline constexpr const char* kReadingProgress = "ファイルを読み込んでいます…";
inline constexpr const char* kWritingProgress = "アドレス帳を書き込んでいます…";
inline constexpr const char* kSuccessWord = "成功";
}  // namespace addressbook_text
