// comAddtoCsv: the address book written as CSV that Outlook Express can import, or as the same
// CSV in UTF-8, or as vCards.
#include <filesystem>

#include "addressbook/bookformat.h"
#include "addressbook/cp932text.h"
#include "addressbook/exchange.h"
#include "addressbook/vcard.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "profile/ini.h"

namespace {

using namespace addressbook_text;

void AppendCsvLine(std::string& csv, std::string_view name, std::string_view address,
                   std::string_view comment) {
  AppendWithFullWidthCommas(csv, name);
  csv.push_back(',');
  csv.append(address);
  csv.push_back(',');
  AppendWithFullWidthCommas(csv, comment);
  csv.append("\r\n");
}

// A split at a bracket gives name and address, a bare address the address alone, nothing
// nothing: a later "To:" line of a piece only overrides what it yields.
void ApplyToLine(std::string_view toText, std::string_view& name, std::string_view& address) {
  SplitResult split = SplitAddress(toText);
  if (split.found <= SplitFound::AtParenthesis) name = split.name;
  if (split.found <= SplitFound::BareAddress) address = split.address;
}

// Every entry of the book that has an address, in book order, as name, address and comment
// (CP932 views into the text): the same entries for every file type of the export.
template <class F>
void ForEachExportedEntry(std::string_view bookText, bool newFormat, F f) {
  const auto take = [&](std::string_view name, std::string_view address, std::string_view comment) {
    if (!address.empty()) f(name, address, comment);
  };
  // Views into the book text throughout: a book of many thousand entries is not copied
  // entry by entry.
  if (newFormat) {
    for (auto line : SplitCrLf(bookText)) {
      auto [addressText, comment] = SplitNewFormatLine(line);
      SplitResult split = SplitAddress(addressText);
      take(split.name, split.address, comment);
    }
  } else {
    OldFormatPieceView piece;
    for (std::size_t pos = 0; NextOldFormatPiece(bookText, pos, piece);) {
      std::string_view name, address;
      for (auto to : piece.toTexts) ApplyToLine(to, name, address);
      take(name, address, piece.comment);
    }
  }
}

bool IsVCardName(const std::string& path) {
  return path.size() >= 4 &&
         EqualsAsciiNoCase(std::string_view(path).substr(path.size() - 4), ".vcf");
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

// A failed write of the file adds the line that names the file and why.
void Fail(Dialogs& dialogs, const WriteError& write = {}) {
  dialogs.Message(WithWriteFailure(kExportFailed, write), MakeTitle(kFailWord), MsgIcon::Error,
                  MsgButtons::Ok);
}

}  // namespace

CsvHeadings ReadCsvHeadings(const std::string& definitionFilePath) {
  return {ReadIni(definitionFilePath, "AddtoCsv", "Name", ""),
          ReadIni(definitionFilePath, "AddtoCsv", "Address", ""),
          ReadIni(definitionFilePath, "AddtoCsv", "Subject", "")};
}

std::optional<std::string> BuildCsv(std::string_view bookText, bool newFormat,
                                    const CsvHeadings& headings) {
  std::string csv = ToCp932(headings.name + "," + headings.address + "," + headings.subject);
  csv.append("\r\n");
  const std::size_t headingSize = csv.size();
  csv.reserve(bookText.size() + bookText.size() / 8 + headingSize);
  ForEachExportedEntry(
      bookText, newFormat,
      [&](std::string_view name, std::string_view address, std::string_view comment) {
        AppendCsvLine(csv, name, address, comment);
      });
  if (csv.size() == headingSize) return std::nullopt;
  return csv;
}

std::optional<std::string> BuildVCards(std::string_view bookText, bool newFormat) {
  std::string cards;
  ForEachExportedEntry(
      bookText, newFormat,
      [&](std::string_view name, std::string_view address, std::string_view comment) {
        AppendVCard(cards, {FromCp932(name), FromCp932(address), FromCp932(comment)});
      });
  if (cards.empty()) return std::nullopt;
  return cards;
}

std::string CsvAsUtf8(std::string_view cp932Csv) {
  // Spreadsheets and Google's import take a CSV without the mark for their local code page;
  // programs that read UTF-8 anyway pass over it.
  return "\xEF\xBB\xBF" + FromCp932(cp932Csv);
}

bool ExportAddressBook(const AddressExchange& exchange) {
  Dialogs& dialogs = *exchange.dialogs;
  BookLocation book = AddressBookPath(exchange.clientFolder, exchange.oldAddressChecked);
  if (!FileExists(book.path)) {
    dialogs.Message(kBookMissing, MakeTitle(kExportWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  int fileType = 1;
  std::string target =
      ShowFileDialog(dialogs, MakeTitle(kExportWord), kExportFilter, "", false, false, &fileType);
  if (target.empty()) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  CsvHeadings headings = ReadCsvHeadings(exchange.definitionFilePath);
  std::string bookText;
  // The export only reads the book: a target that is the book itself is refused rather than
  // letting the CSV replace it.
  if (!ReadTextFile(book.path, bookText) || SameFile(book.path, target)) {
    Fail(dialogs);
    return false;
  }
  const bool vCard = fileType == kExportVCard || (fileType == kExportAll && IsVCardName(target));
  std::optional<std::string> csv =
      vCard ? BuildVCards(bookText, book.newFormat) : BuildCsv(bookText, book.newFormat, headings);
  if (csv && fileType == kExportUtf8Csv) *csv = CsvAsUtf8(*csv);
  // Written whole or not at all: a failed write leaves no partly written CSV.
  WriteError write;
  if (!csv || !WriteFileAtomic(target, *csv, &write)) {
    Fail(dialogs, write);
    return false;
  }
  dialogs.Message(kExportDone, MakeTitle(kSuccessWord), MsgIcon::Information, MsgButtons::Ok);
  return true;
}
