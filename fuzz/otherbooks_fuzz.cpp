// Other programs' books (vCard files, the CSV of Thunderbird, Google and Outlook) on any bytes,
// read by pieces of any size: a decision taken on the first bytes (cut anywhere after the first
// line) is the one taken on the whole file, and the preview shows at most 512 characters of a
// field.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "addressbook/otherbooks.h"
#include "fuzz_check.h"
#include "platform/readfile.h"

namespace {

std::size_t Characters(const std::string& utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Where a sample must reach for the first line to be in it: past the line end that follows
// the first byte that is not blank. A file with a UTF-16 mark is sampled whole (a byte of a
// line end may be half of another character there).
std::size_t FirstLineEnd(const std::string& bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return bytes.size();
  const std::size_t text = bytes.find_first_not_of(std::string(" \t\r\n\0", 5));
  if (text == std::string::npos) return bytes.size();
  const std::size_t end = bytes.find_first_of("\r\n", text);
  return end == std::string::npos ? bytes.size() : std::min(bytes.size(), end + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool newFormat = in.ConsumeBool();
  const std::size_t pieceLimit = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::size_t sampleChoice = in.ConsumeIntegral<std::size_t>();
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  MemoryByteSource whole(bytes);
  const OtherBook reference = ReadOtherBook(whole, newFormat, nullptr, bytes.size() + 1);
  const std::size_t from = FirstLineEnd(bytes);
  const std::size_t sample = from + sampleChoice % (bytes.size() - from + 1);
  MemoryByteSource pieces(bytes, pieceLimit);
  const OtherBook book =
      ReadOtherBook(pieces, newFormat, nullptr, std::max<std::size_t>(sample, 1));
  FUZZ_CHECK(book.kind == reference.kind && book.format == reference.format &&
                 book.records == reference.records &&
                 book.summary.entries == reference.summary.entries &&
                 book.summary.encoding == reference.summary.encoding,
             std::to_string(sample) + ": " + FuzzHex(bytes));
  if (book.kind != OtherBook::Book) return 0;
  const ImportPreview preview = MakeImportPreview(book.summary, book.format, "/book");
  for (const ImportPreviewEntry& e : preview.first)
    for (const std::string* field : {&e.addressText, &e.comment})
      FUZZ_CHECK(Characters(*field) <= kPreviewCharacters + Characters(kPreviewCut),
                 FuzzHex(bytes));
  return 0;
}
