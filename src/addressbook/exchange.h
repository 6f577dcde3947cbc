// Export of the address book to CSV (comAddtoCsv) and import from CSV (comCsvtoAdd).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/dialogs.h"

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

// The two recipes of the import, UTF-8 as the definition file gives them.
struct CsvRecipes {
  std::string to, subject;
};
CsvRecipes ReadCsvRecipes(const std::string& definitionFilePath);

// The CSV file's bytes as CP932 text cut into lines: a CSV that starts with a UTF-8 byte-order
// mark, or that is valid UTF-8 with non-ASCII text and not valid CP932, is converted from
// UTF-8; CR LF and a lone CR end a line and a lone LF stays inside it, except in a file
// without any CR, whose LFs end the lines; the lines are joined with CR LF, without one
// after the last line.
std::string CsvTextFromBytes(std::string_view bytes);

// The whole new book for a CSV text (already read by the line rule), or nullopt when the CSV
// is empty, a recipe has no items, or a line lacks a field a recipe uses.
std::optional<std::string> BuildBookFromCsv(std::string_view csvText, const CsvRecipes& recipes,
                                            bool newFormat);

// The whole Clicks, with their questions and messages. True when the file was written.
bool ExportAddressBook(const AddressExchange& exchange);
bool ImportAddressBook(const AddressExchange& exchange);

// Texts of the exchange's messages and dialogs.
namespace addressbook_text {
inline constexpr const char* kCsvFilter = "CSVファイル|*.csv|All|*.*";
inline constexpr const char* kExportWord = "CSVエクスポート";
inline constexpr const char* kImportWord = "CSVインポート";
inline constexpr const char* kBookMissing = "アドレス帳が見つかりません";
inline constexpr const char* kCancelled = "ユーザーの意志によりキャンセルされました";
inline constexpr const char* kCancelWord = "キャンセル";
inline constexpr const char* kExportFailed = "エクスポートに失敗しました";
inline constexpr const char* kExportDone = "エクスポートが完了しました";
inline constexpr const char* kImportFailed = "インポートに失敗しました";
inline constexpr const char* kImportDone = "インポートが完了しました";
inline constexpr const char* kImportQuestion =
    "インポートを行うと、今までのTavi(Q)のアドレス帳の内容が失われます\r\n"
    "それでもよろしいですか？";
inline constexpr const char* kFailWord = "失敗";
inline constexpr const char* kSuccessWord = "成功";
}  // namespace addressbook_text
