// comAddtoCsv: the address book written as CSV that Outlook Express can import, or in the
// formats other programs read: UTF-8 CSV (also in Google's and Thunderbird's layouts), vCards
// in one file or a folder, LDIF, mutt aliases.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <unordered_map>

#include "addressbook/bookformat.h"
#include "addressbook/cp932text.h"
#include "addressbook/csvwriter.h"
#include "addressbook/exchange.h"
#include "addressbook/ldif.h"
#include "addressbook/muttalias.h"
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

bool HasSuffixNoCase(const std::string& path, std::string_view suffix) {
  return path.size() >= suffix.size() &&
         EqualsAsciiNoCase(std::string_view(path).substr(path.size() - suffix.size()), suffix);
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
  ForEachExportedEntry(
      bookText, newFormat,
      [&](std::string_view name, std::string_view address, std::string_view comment) {
        AppendCsvLine(csv, name, address, comment);
      });
  if (csv.size() == headingSize) return std::nullopt;
  return csv;
}

std::vector<ContactEntry> ExportedContacts(std::string_view bookText, bool newFormat) {
  std::vector<ContactEntry> contacts;
  ForEachExportedEntry(
      bookText, newFormat,
      [&](std::string_view name, std::string_view address, std::string_view comment) {
        contacts.push_back({FromCp932(name), FromCp932(address), FromCp932(comment)});
      });
  return contacts;
}

namespace {

// The UID of every contact: CardUid of its address, counting the earlier contacts of the
// same address so that no two cards of one export share a UID.
template <class F>
void ForEachCard(const std::vector<ContactEntry>& contacts, F f) {
  std::unordered_map<std::string, std::size_t> seen;
  for (const ContactEntry& c : contacts) {
    if (c.address.empty()) continue;
    std::string uid = CardUid(c.address);
    std::size_t& earlier = seen[uid];
    if (earlier > 0) uid = CardUid(c.address, earlier);
    ++earlier;
    f(c, uid);
  }
}

}  // namespace

std::optional<std::string> BuildVCards(std::string_view bookText, bool newFormat) {
  std::string cards;
  ForEachCard(ExportedContacts(bookText, newFormat),
              [&](const ContactEntry& c, const std::string& uid) { AppendVCard(cards, c, uid); });
  if (cards.empty()) return std::nullopt;
  return cards;
}

std::vector<CardFile> BuildVCardFiles(const std::vector<ContactEntry>& contacts) {
  std::vector<CardFile> files;
  ForEachCard(contacts, [&](const ContactEntry& c, const std::string& uid) {
    CardFile file{uid + ".vcf", {}};
    AppendVCard(file.bytes, c, uid);
    files.push_back(std::move(file));
  });
  return files;
}

namespace {

enum class ExportType { Csv, Utf8Csv, VCard, VCardFolder, GoogleCsv, ThunderbirdCsv, Ldif, Mutt };

ExportType TypeOf(int fileType, const std::string& target) {
  switch (fileType) {
    case kExportUtf8Csv:
      return ExportType::Utf8Csv;
    case kExportVCard:
      return ExportType::VCard;
    case kExportVCardFolder:
      return ExportType::VCardFolder;
    case kExportGoogleCsv:
      return ExportType::GoogleCsv;
    case kExportThunderbirdCsv:
      return ExportType::ThunderbirdCsv;
    case kExportLdif:
      return ExportType::Ldif;
    case kExportMuttAliases:
      return ExportType::Mutt;
    case kExportAll:
      if (HasSuffixNoCase(target, ".vcf")) return ExportType::VCard;
      if (HasSuffixNoCase(target, ".ldif")) return ExportType::Ldif;
      return ExportType::Csv;
    default:
      return ExportType::Csv;
  }
}

// Writes the cards into the open folder: every card first to a temporary file of its own
// beside its name, the file system synced once, then each renamed over its name and the folder
// synced. A card is thus replaced whole or not at all, as by WriteFileAtomic, without a sync
// per file (100,000 cards would take minutes). On a failure the temporary files are removed;
// the cards renamed by then stay.
bool WriteCardsInto(int dfd, const std::vector<CardFile>& files) {
  std::vector<std::string> temps;
  temps.reserve(files.size());
  const auto removeTemps = [&](std::size_t from) {
    for (std::size_t i = from; i < temps.size(); ++i) ::unlinkat(dfd, temps[i].c_str(), 0);
  };
  const std::string tag = "." + std::to_string(::getpid()) + ".tmp";
  for (const CardFile& file : files) {
    // Hidden and not ending in ".vcf": no reader of the folder takes it for a card.
    std::string temp = "." + file.name + tag;
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
      fd = ::openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST && attempt == 0) ::unlinkat(dfd, temp.c_str(), 0);  // stale
    }
    if (fd < 0) {
      removeTemps(0);
      return false;
    }
    temps.push_back(std::move(temp));
    std::string_view left = file.bytes;
    bool ok = true;
    while (ok && !left.empty()) {
      const ssize_t n = ::write(fd, left.data(), left.size());
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) left.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0 || !ok) {
      removeTemps(0);
      return false;
    }
  }
  if (::syncfs(dfd) != 0) {
    removeTemps(0);
    return false;
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    if (::renameat(dfd, temps[i].c_str(), dfd, files[i].name.c_str()) != 0) {
      removeTemps(i);
      return false;
    }
  return ::fsync(dfd) == 0 || errno != EIO;
}

// The folder of a "vCard フォルダ" export: an existing folder, or a new one (private, as the
// book is) in an existing folder. A card of the same address from an earlier export is
// replaced, other files are left alone.
bool WriteCardFolder(const std::string& folder, const std::vector<ContactEntry>& contacts) {
  std::error_code ec;
  const std::filesystem::path dir(folder);
  if (!std::filesystem::is_directory(dir, ec)) {
    if (std::filesystem::exists(std::filesystem::symlink_status(dir, ec)) ||
        !std::filesystem::create_directory(dir, ec) || ec)
      return false;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    if (ec) return false;
  }
  const std::vector<CardFile> files = BuildVCardFiles(contacts);
  if (files.empty()) return false;
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = WriteCardsInto(dfd, files);
  ::close(dfd);
  return ok;
}

}  // namespace

bool ExportAddressBook(const AddressExchange& exchange) {
  Dialogs& dialogs = *exchange.dialogs;
  BookLocation book = AddressBookPath(exchange.clientFolder, exchange.oldAddressChecked);
  if (!FileExists(book.path)) {
    dialogs.Message(kBookMissing, MakeTitle(kExportWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  FileDialogRequest request;
  request.title = MakeTitle(kExportWord);
  request.filter = kExportFilter;
  request.save = true;
  request.suffixes.assign(std::begin(kExportSuffixes), std::end(kExportSuffixes));
  request.folderEntry = kExportVCardFolder;
  int fileType = 1;
  std::string target = dialogs.SaveFile(request, &fileType);
  if (target.empty()) {
    dialogs.Message(kCancelled, MakeTitle(kCancelWord), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  if (fileType >= 1 && fileType <= static_cast<int>(std::size(kExportSuffixes)))
    target = AddMissingSuffix(target, kExportSuffixes[fileType - 1]);
  const ExportType type = TypeOf(fileType, target);
  CsvHeadings headings = ReadCsvHeadings(exchange.definitionFilePath);
  std::string bookText;
  // The export only reads the book: a target that is the book itself is refused rather than
  // letting the CSV replace it.
  if (!ReadTextFile(book.path, bookText) || SameFile(book.path, target)) {
    Fail(dialogs);
    return false;
  }
  bool written = false;
  if (type == ExportType::Csv) {
    // Written whole or not at all: a failed write leaves no partly written CSV.
    std::optional<std::string> csv = BuildCsv(bookText, book.newFormat, headings);
    written = csv && WriteFileAtomic(target, *csv);
  } else {
    const std::vector<ContactEntry> contacts = ExportedContacts(bookText, book.newFormat);
    if (!contacts.empty()) {
      std::string bytes;
      switch (type) {
        case ExportType::Utf8Csv:
          bytes = BuildUtf8Csv(contacts, headings.name, headings.address, headings.subject);
          break;
        case ExportType::VCard:
          ForEachCard(contacts, [&](const ContactEntry& c, const std::string& uid) {
            AppendVCard(bytes, c, uid);
          });
          break;
        case ExportType::GoogleCsv:
          bytes = BuildGoogleCsv(contacts);
          break;
        case ExportType::ThunderbirdCsv:
          bytes = BuildThunderbirdCsv(contacts);
          break;
        case ExportType::Ldif:
          bytes = BuildLdif(contacts);
          break;
        case ExportType::Mutt:
          bytes = BuildMuttAliases(contacts);
          break;
        case ExportType::Csv:
        case ExportType::VCardFolder:
          break;
      }
      written = type == ExportType::VCardFolder ? WriteCardFolder(target, contacts)
                                                : WriteFileAtomic(target, bytes);
    }
  }
  if (!written) {
    Fail(dialogs);
    return false;
  }
  dialogs.Message(kExportDone, MakeTitle(kSuccessWord), MsgIcon::Information, MsgButtons::Ok);
  return true;
}
