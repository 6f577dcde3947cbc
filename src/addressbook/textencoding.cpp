// Encoding detection of imported files by byte-order mark and strict UTF-8.
#include "addressbook/textencoding.h"

#include <algorithm>
#include <array>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace {

// Works out which encoding imported bytes are in and turns them into UTF-8. One constant table
// serves both steps: detection walks it for a byte-order mark, then falls back to a strict UTF-8
// test, and decoding takes the charset name from it. The mark length that detection returns
// belongs with the same bytes, since decoding cuts that many off the front.
struct EncodingRow {
  TextEncoding encoding;
  std::string_view bom;      // empty: no mark
  std::string_view charset;  // for DecodeCharset
  std::string_view displayName;
};

// Marks are tried in this order; none is a prefix of a later one.
constexpr std::array<EncodingRow, 7> kEncodings = {{
    {TextEncoding::Utf8WithBom, "\xEF\xBB\xBF", "UTF-8", "UTF-8 (BOM)"},
    {TextEncoding::Utf16Le, "\xFF\xFE", "UTF-16LE", "UTF-16 LE"},
    {TextEncoding::Utf16Be, "\xFE\xFF", "UTF-16BE", "UTF-16 BE"},
    {TextEncoding::Utf8, "", "UTF-8", "UTF-8"},
    {TextEncoding::Cp1252, "", "windows-1252", "Windows-1252 (CP1252)"},
    {TextEncoding::EucJp, "", "EUC-JP", "EUC-JP"},
    {TextEncoding::Cp932, "", "CP932", "Shift_JIS (CP932)"},
}};

const EncodingRow& Row(TextEncoding encoding) {
  for (auto& row : kEncodings)
    if (row.encoding == encoding) return row;
  return kEncodings.back();
}

}  // namespace

DetectedEncoding DetectTextEncoding(std::string_view bytes) {
  for (auto& row : kEncodings)
    if (!row.bom.empty() && bytes.starts_with(row.bom)) return {row.encoding, row.bom.size()};
  return {IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp932, 0};
}

bool IsValidCp932(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x80 || c == 0xA0 || c >= 0xFD) return false;
    if (!IsCp932LeadByte(c)) continue;
    if (i + 1 >= bytes.size() || !IsCp932TrailByte(static_cast<unsigned char>(bytes[i + 1])))
      return false;
    ++i;
  }
  // Pairs the code page leaves undefined decode to U+FFFD, which CP932 itself cannot hold.
  return FromCp932(bytes).find("\xEF\xBF\xBD") == std::string::npos;
}

DetectedEncoding DetectImportEncoding(std::string_view bytes, bool cut) {
  const DetectedEncoding marked = DetectTextEncoding(bytes);
  if (marked.bomLength != 0) return marked;
  // ASCII in UTF-16 has a NUL in every other byte; text in no other of these encodings holds
  // NULs at all.
  std::size_t evenNuls = 0, oddNuls = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    evenNuls += bytes[i] == '\0';
    oddNuls += bytes[i + 1] == '\0';
  }
  const std::size_t units = bytes.size() / 2;
  if (units != 0 && oddNuls * 4 >= units && evenNuls * 8 <= oddNuls)
    return {TextEncoding::Utf16Le, 0};
  if (units != 0 && evenNuls * 4 >= units && oddNuls * 8 <= evenNuls)
    return {TextEncoding::Utf16Be, 0};
  if (marked.encoding == TextEncoding::Utf8) return marked;
  std::string_view whole = bytes;
  if (cut && !whole.empty()) {
    // The last byte may be the first of a pair the cut parted.
    std::size_t i = 0, last = 0;
    while (i < whole.size()) {
      last = i;
      i += Cp932CharLength(whole, i);
    }
    if (last + 1 == whole.size() && IsCp932LeadByte(static_cast<unsigned char>(whole.back())))
      whole.remove_suffix(1);
  }
  return {IsValidCp932(whole) ? TextEncoding::Cp932 : TextEncoding::Cp1252, 0};
}

std::string_view EncodingDisplayName(TextEncoding encoding) { return Row(encoding).displayName; }

std::string DecodeToUtf8(std::string_view bytes, const DetectedEncoding& detected) {
  bytes.remove_prefix(std::min(detected.bomLength, bytes.size()));
  if (detected.encoding == TextEncoding::Cp932) return FromCp932(bytes);
  // A plain copy is enough while the bytes are valid UTF-8; otherwise DecodeCharset does the work,
  // and no result from it becomes an empty string.
  if (detected.encoding == TextEncoding::Utf8 && IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeCharset(bytes, Row(detected.encoding).charset).value_or(std::string());
}
