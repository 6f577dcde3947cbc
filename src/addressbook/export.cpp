// comAddtoCsv: the address book written as CSV that Outlook Express can import.
#include <filesystem>

#include "addressbook/bookformat.h"
#include "addressbook/cp932text.h"
#include "addressbook/exchange.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "profile/ini.h"

namespace {

using namespace addressbook_text;

void AppendCsvLine(std::string& csv, std::string_view name, std::string_view address,
                   std::string_view comment) {
  if (address.empty()) return;
  AppendWithFullWidthCommas(csv, name);
  csv.push_back(',');
  csv.append(address);
  csv.push_back(',');
  AppendWithFullWidthCommas(csv, comment);
  csv.append("\r\n");
}

// Steps 1 and 2 give name and address, step 3 the address alone, step 4 nothing: a later
// "To:" line of a piece only overrides what it yields.
void ApplyToLine(std::string_view toText, std::string_view& name, std::string_view& address) {
  SplitResult split = SplitAddress(toText);
  if (split.step <= 2) name = split.name;
  if (split.step <= 3) address = split.address;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

void Fail(Dialogs& dialogs) {
  dialogs.Message(kExportFailed, MakeTitle(kFailWord), MsgIcon::Error, MsgButtons::Ok);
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
  // Views into the book text throughout: a book of many thousand entries is not copied
  // entry by entry.
  if (newFormat) {
    for (auto line : SplitCrLf(bookText)) {
      auto [addressText, comment] = SplitNewFormatLine(line);
      SplitResult split = SplitAddress(addressText);
      AppendCsvLine(csv, split.name, split.address, comment);
    }
  } else {
    OldFormatPieceView piece;
    for (std::size_t pos = 0; NextOldFormatPiece(bookText, pos, piece);) {
      std::string_view name, address;
      for (auto to : piece.toTexts) ApplyToLine(to, name, address);
      AppendCsvLine(csv, name, address, piece.comment);
    }
  }
  if (csv.size() == headingSize) return std::nullopt;
  return csv;
}

bool ExportAddressBook(const AddressExchange& exchange) {
  Dialogs& dialogs = *exchange.dialogs;
  BookLocation book = AddressBookPath(exchange.clientFolder, exchange.oldAddressChecked);
  if (!FileExists(book.path)) {
    dialogs.Message(kBookMissing, MakeTitle(kExportWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  std::string target = ShowFileDialog(dialogs, MakeTitle(kExportWord), kCsvFilter, "", false);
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
  std::optional<std::string> csv = BuildCsv(bookText, book.newFormat, headings);
  // Written whole or not at all: a failed write leaves no partly written CSV.
  if (!csv || !WriteFileAtomic(target, *csv)) {
    Fail(dialogs);
    return false;
  }
  dialogs.Message(kExportDone, MakeTitle(kSuccessWord), MsgIcon::Information, MsgButtons::Ok);
  return true;
}
