// Reading a CSV file line by line: one pass for its encoding and line ends, then the lines.
#include "addressbook/csvlines.h"

#include <algorithm>
#include <string_view>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr bool IsUtf8Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Where UTF-8 bytes may be cut so that both parts are read (checked or converted) as the
// whole would be: before the last byte that is not a continuation byte, unless that byte's
// sequence is already complete with four continuation bytes after it, or there is no such
// byte (then every byte stands alone and all of it may go). Sequences are at most four bytes
// and every reader here treats a broken one byte by byte.
std::size_t Utf8Cut(std::string_view s) {
  std::size_t i = s.size();
  while (i > 0 && IsUtf8Continuation(static_cast<unsigned char>(s[i - 1]))) --i;
  if (i == 0 || s.size() - (i - 1) > 4) return s.size();
  return i - 1;
}

// Where CP932 bytes may be cut so that both parts convert as the whole would: before the last
// byte below 0x40 (neither a lead nor a trail byte), or, in a long run without one, after the
// last whole character.
std::size_t Cp932Cut(std::string_view s) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (static_cast<unsigned char>(s[i - 1]) < 0x40) return i - 1;
  constexpr std::size_t kLongRun = 1 << 16;
  if (s.size() < kLongRun) return 0;
  std::size_t last = 0;
  const Cp932Chars chars(s);
  for (auto it = chars.begin(); it != chars.end(); ++it) last = it.offset();
  return last;
}

bool HasInvalidCp932(std::string_view s) {
  return FromCp932(s).find("\xEF\xBF\xBD") != std::string::npos;
}

}  // namespace

CsvLines::CsvLines(ByteSource& source, std::size_t pieceSize)
    : source_(source), pieceSize_(std::max<std::size_t>(pieceSize, 1)) {}

bool CsvLines::ReadPiece() {
  if (piece_.size() != pieceSize_) piece_.resize(pieceSize_);
  const std::ptrdiff_t n = source_.ReadAt(offset_, piece_.data(), pieceSize_);
  pieceAt_ = 0;
  pieceLength_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (n < 0) failed_ = true;
  offset_ += pieceLength_;
  return n > 0;
}

bool CsvLines::Prepare() {
  failed_ = false;
  offset_ = 0;
  std::string head, carry;
  bool nonAscii = false, validUtf8 = true, cr = false;
  while (ReadPiece()) {
    const std::string_view piece(piece_.data(), pieceLength_);
    if (head.size() < kUtf8Bom.size()) head.append(piece.substr(0, kUtf8Bom.size() - head.size()));
    cr = cr || piece.find('\r') != std::string_view::npos;
    nonAscii = nonAscii || std::any_of(piece.begin(), piece.end(), [](char c) {
                 return static_cast<unsigned char>(c) >= 0x80;
               });
    if (validUtf8) {
      carry.append(piece);
      const std::size_t cut = Utf8Cut(carry);
      validUtf8 = IsValidUtf8(std::string_view(carry).substr(0, cut));
      carry.erase(0, cut);
    }
  }
  if (failed_) return false;
  size_ = offset_;
  validUtf8 = validUtf8 && IsValidUtf8(carry);
  const bool bom = head == kUtf8Bom;
  // Linux programs write CSV as UTF-8; Japanese CP932 text is hardly ever valid UTF-8, and a
  // text that is valid CP932 too stays CP932, so the client's own files keep their bytes.
  utf8_ = bom;
  if (!bom && nonAscii && validUtf8) {
    offset_ = 0;
    carry.clear();
    bool invalid = false;
    while (!invalid && ReadPiece()) {
      carry.append(piece_.data(), pieceLength_);
      const std::size_t cut = Cp932Cut(carry);
      invalid = HasInvalidCp932(std::string_view(carry).substr(0, cut));
      carry.erase(0, cut);
    }
    if (failed_) return false;
    utf8_ = invalid || HasInvalidCp932(carry);
  }
  // The client's CSVs end their lines with CR LF, and a lone LF stays inside a line there.
  // A file with no CR at all comes from a Linux program: its LFs end the lines. No CP932
  // trail byte is a CR or an LF, and neither is part of a UTF-8 sequence.
  crEnds_ = cr;
  start_ = bom ? kUtf8Bom.size() : 0;
  Rewind();
  return true;
}

void CsvLines::Rewind() {
  offset_ = start_;
  pieceLength_ = pieceAt_ = 0;
  atEnd_ = failed_ = skipLf_ = sawLineEnd_ = false;
  lineBytes_ = 0;
  carry_.clear();
}

void CsvLines::AddRaw(std::string& line, std::string_view raw, bool lineEnds) {
  lineBytes_ += raw.size();
  std::string_view ready = raw;
  if (utf8_) {
    if (!carry_.empty()) {
      carry_.append(raw);
      ready = carry_;
    }
    const std::size_t cut = lineEnds ? ready.size() : Utf8Cut(ready);
    std::string converted = ToCp932(ready.substr(0, cut));
    std::string rest(ready.substr(cut));
    carry_ = std::move(rest);
    raw = {};
    ready = {};
    // A long line is given room for the rest of the file at once (no line is longer), so
    // that it never sits in memory twice while its buffer grows.
    if (line.size() + converted.size() > line.capacity() && line.capacity() >= (1 << 16))
      line.reserve(static_cast<std::size_t>(size_ - start_));
    line.append(converted);
    return;
  }
  if (line.size() + ready.size() > line.capacity() && line.capacity() >= (1 << 16))
    line.reserve(static_cast<std::size_t>(size_ - start_));
  line.append(ready);
}

bool CsvLines::Next(std::string& line) {
  line.clear();
  if (atEnd_ || failed_) return false;
  lineBytes_ = 0;
  const char end = crEnds_ ? '\r' : '\n';
  for (;;) {
    if (pieceAt_ == pieceLength_ && !ReadPiece()) {
      if (failed_) return false;
      AddRaw(line, {}, true);
      atEnd_ = true;
      // A line end at the very end of the file starts no further line.
      return lineBytes_ > 0 || !sawLineEnd_;
    }
    if (skipLf_) {
      skipLf_ = false;
      if (piece_[pieceAt_] == '\n') {
        ++pieceAt_;
        continue;
      }
    }
    const std::string_view rest(piece_.data() + pieceAt_, pieceLength_ - pieceAt_);
    const std::size_t found = rest.find(end);
    if (found == std::string_view::npos) {
      AddRaw(line, rest, false);
      pieceAt_ = pieceLength_;
      continue;
    }
    AddRaw(line, rest.substr(0, found), true);
    pieceAt_ += found + 1;
    skipLf_ = crEnds_;
    sawLineEnd_ = true;
    return true;
  }
}
