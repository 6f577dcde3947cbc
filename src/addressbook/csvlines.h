// The lines of a CSV file as the import reads them, a piece at a time, so that a file of any
// size is never held whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/readfile.h"

// A CSV that starts with a UTF-8 byte-order mark, or that is valid UTF-8 with non-ASCII text
// and not valid CP932, is converted from UTF-8 (the mark dropped); any other file keeps its
// bytes. CR LF and a lone CR end a line and a lone LF stays inside it, except in a file
// without any CR, whose LFs end the lines. A line end at the very end of the file gives no
// further line. Lines come without their line ends, as CP932 bytes.
class CsvLines {
 public:
  // pieceSize: bytes asked of the source per read.
  explicit CsvLines(ByteSource& source, std::size_t pieceSize = std::size_t{1} << 20);
  // Reads the whole file once for its encoding and its line ends, and starts at the first
  // line. False on a read error.
  bool Prepare();
  // Starts again at the first line (the file is read again).
  void Rewind();
  // The next line; false after the last line or on a read error (then Failed()).
  bool Next(std::string& line);
  bool Failed() const { return failed_; }
  // How Prepare read the file: converted from UTF-8 (after a byte-order mark or not), or kept.
  bool Utf8() const { return utf8_; }
  bool HadByteOrderMark() const { return start_ > 0; }

 private:
  // The next piece of the file at offset_ into piece_; false at the end or on an error.
  bool ReadPiece();
  // Appends a part of one line's bytes to line, converted when the file is UTF-8; lineEnds
  // when the part is the last one of its line.
  void AddRaw(std::string& line, std::string_view raw, bool lineEnds);

  ByteSource& source_;
  std::size_t pieceSize_;
  std::string piece_;
  std::size_t pieceLength_ = 0, pieceAt_ = 0;  // bytes in piece_, next one to look at
  std::uint64_t offset_ = 0, start_ = 0, size_ = 0;
  std::uint64_t lineBytes_ = 0;  // bytes of the file in the current line
  bool utf8_ = false, crEnds_ = false;
  bool failed_ = false, atEnd_ = false;
  bool skipLf_ = false;      // the last line ended with a CR: a LF right after belongs to it
  bool sawLineEnd_ = false;  // some line before has ended
  std::string carry_;        // UTF-8 bytes of the current line not yet converted
};
