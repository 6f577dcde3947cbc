// Reading and writing Address.lst and Address.dat, AddressBookPath and SplitAddress.
#include "addressbook/bookformat.h"

#include "addressbook/cp932text.h"
#include "common/helpers.h"
#include "platform/atomicfile.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// A text of two or more characters between double quotes loses them. A double quote is a
// single byte that no CP932 trail byte can be, so the byte tests are character tests.
std::string_view DropQuotes(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// A split at a bracket: the name before the opening bracket, the address after it less its
// last character (normally the closing bracket).
SplitResult SplitAt(std::string_view text, std::size_t open, SplitFound found) {
  SplitResult r;
  r.found = found;
  r.name = DropQuotes(TrimSpaces(text.substr(0, open)));
  r.address = DropLastCp932Char(text.substr(open + 1));
  return r;
}

}  // namespace

std::string JoinReadLines(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32);
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto cr = bytes.find('\r', i);
    if (cr == std::string_view::npos) {
      text.append(bytes.substr(i));
      break;
    }
    text.append(bytes.substr(i, cr - i));
    text.append(kCrLf);
    i = cr + 1;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
  }
  // Only a line end produces a CR LF at the very end, and the last one is not joined.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0)
    text.resize(text.size() - 2);
  return text;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  text = JoinReadLines(bytes);
  return true;
}

std::pair<std::string_view, std::string_view> SplitNewFormatLine(std::string_view line) {
  auto tab = line.find('\t');
  if (tab == std::string_view::npos || tab == 0) return {line, {}};
  return {line.substr(0, tab), line.substr(tab + 1)};
}

AddressEntry ParseNewFormatLine(std::string_view line) {
  auto [addressText, comment] = SplitNewFormatLine(line);
  return {std::string(addressText), std::string(comment)};
}

std::vector<AddressEntry> ReadNewFormat(std::string_view text) {
  std::vector<AddressEntry> entries;
  for (auto line : SplitCrLf(text)) entries.push_back(ParseNewFormatLine(line));
  return entries;
}

bool NextOldFormatPiece(std::string_view text, std::size_t& pos, OldFormatPieceView& piece) {
  // An empty text has no piece; otherwise there is one more piece than cuts.
  if (text.empty() || pos > text.size()) return false;
  constexpr std::string_view kCut = ".\r\n";
  auto end = text.find(kCut, pos);
  std::string_view rest = text.substr(pos, end == std::string_view::npos ? end : end - pos);
  pos = end == std::string_view::npos ? text.size() + 1 : end + kCut.size();
  piece.toTexts.clear();
  piece.comment = {};
  for (;;) {
    auto lineEnd = rest.find(kCrLf);
    std::string_view line = rest.substr(0, lineEnd);
    if (line.starts_with("To:"))
      piece.toTexts.push_back(line.substr(3));
    else if (line.starts_with("Subject: "))
      piece.comment = line.substr(9);
    if (lineEnd == std::string_view::npos) return true;
    rest.remove_prefix(lineEnd + 2);
  }
}

std::vector<OldFormatPiece> ReadOldFormat(std::string_view text) {
  std::vector<OldFormatPiece> pieces;
  OldFormatPieceView view;
  for (std::size_t pos = 0; NextOldFormatPiece(text, pos, view);) {
    OldFormatPiece piece;
    piece.toTexts.assign(view.toTexts.begin(), view.toTexts.end());
    piece.comment = std::string(view.comment);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<AddressEntry> ReadBookEntries(std::string_view text, bool newFormat) {
  if (newFormat) return ReadNewFormat(text);
  std::vector<AddressEntry> entries;
  for (auto& piece : ReadOldFormat(text))
    entries.push_back(
        {piece.toTexts.empty() ? std::string() : piece.toTexts.back(), piece.comment});
  return entries;
}

void AppendNewFormatRecord(std::string& out, std::string_view addressText,
                           std::string_view comment) {
  out.append(addressText);
  if (!comment.empty()) {
    out.push_back('\t');
    out.append(comment);
  }
  out.append(kCrLf);
}

void AppendOldFormatRecord(std::string& out, std::string_view addressText,
                           std::string_view comment) {
  out.append("To: ");
  out.append(addressText);
  out.append("\r\nSubject: ");
  out.append(comment);
  out.append("\r\nX-MailNo: 0\r\nX-MailStatus: 0\r\nX-MailDownload: 0\r\n\r\n\r\n.\r\n");
}

BookLocation AddressBookPath(const std::string& clientFolder, bool oldAddressChecked) {
  BookLocation location{clientFolder + "Address.lst", true};
  if (!FileExists(location.path) || oldAddressChecked)
    location = {clientFolder + "Address.dat", false};
  return location;
}

SplitResult SplitAddress(std::string_view text) {
  // "<" and "(" are below the trail-byte range, so a plain search finds only real ones.
  if (auto lt = text.find('<'); lt != std::string_view::npos)
    return SplitAt(text, lt, SplitFound::AtAngleBracket);
  if (auto paren = text.find('('); paren != std::string_view::npos)
    return SplitAt(text, paren, SplitFound::AtParenthesis);
  SplitResult r;
  if (FindCp932Char(text, '@') != std::string_view::npos) {
    r.found = SplitFound::BareAddress;
    r.address = DropQuotes(TrimSpaces(text));
  }
  return r;
}
