// The client's two address book formats (Address.lst, Address.dat), the reading rule for lines,
// AddressBookPath and SplitAddress.
//
// Entry texts stay the CP932 bytes they are in the files: every character the exchange looks
// for is ASCII, so working on the bytes (double-byte aware where a trail byte can look like
// ASCII) keeps bytes that are not valid CP932, and CP932's duplicate codes, exactly as the user
// had them. Only texts from the definition file are converted, at the callers.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"  // SplitCrLf

// Reads bytes as lines (CR LF or a lone CR ends a line, a lone LF stays inside the line) and
// joins them again with CR LF, without a CR LF after the last line.
std::string JoinReadLines(std::string_view bytes);
// Reads a whole file by the rule above. False when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

struct AddressEntry {
  std::string addressText;
  std::string comment;
  bool operator==(const AddressEntry&) const = default;
};

// One line of Address.lst: a TAB at its second character or later separates the comment.
AddressEntry ParseNewFormatLine(std::string_view line);
// The same as two views into the line: address text, comment.
std::pair<std::string_view, std::string_view> SplitNewFormatLine(std::string_view line);
std::vector<AddressEntry> ReadNewFormat(std::string_view text);

// One piece of Address.dat between full stops that end a line: every "To:" text in order and
// the last "Subject: " text.
struct OldFormatPiece {
  std::vector<std::string> toTexts;
  std::string comment;
  bool operator==(const OldFormatPiece&) const = default;
};
std::vector<OldFormatPiece> ReadOldFormat(std::string_view text);
// The same piece as views into the text, for readers of large books: the piece starting at
// pos goes into piece (its vector reused) and pos moves past it. False when no piece is left.
struct OldFormatPieceView {
  std::vector<std::string_view> toTexts;
  std::string_view comment;
};
bool NextOldFormatPiece(std::string_view text, std::size_t& pos, OldFormatPieceView& piece);
// The entries of either format as (address text, comment), a later "To:" or "Subject: " line
// of a piece overriding an earlier one; a piece without a "To:" line gives an empty address.
std::vector<AddressEntry> ReadBookEntries(std::string_view text, bool newFormat);

// The exact bytes of one record in either format, CR LF included.
void AppendNewFormatRecord(std::string& out, std::string_view addressText,
                           std::string_view comment);
void AppendOldFormatRecord(std::string& out, std::string_view addressText,
                           std::string_view comment);

struct BookLocation {
  std::string path;
  bool newFormat = true;
};
// clientFolder ends in '/'. Address.lst unless it is missing or the old book is asked for;
// then Address.dat, whether or not that file exists.
BookLocation AddressBookPath(const std::string& clientFolder, bool oldAddressChecked);

// What SplitAddress found, each kind yielding less than the one before it: a name and an
// address split at "<", or at "(", a bare address with "@" alone, or nothing.
enum class SplitFound { AtAngleBracket, AtParenthesis, BareAddress, Nothing };
// Name and address are views into the text passed to SplitAddress.
struct SplitResult {
  std::string_view name;
  std::string_view address;
  SplitFound found = SplitFound::Nothing;
};
// A first "<" or "(" with nothing after it gives an empty address, so the entry counts as one
// without an address; a lone double-quote character is kept as it is.
SplitResult SplitAddress(std::string_view text);
