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
constexpr std::array<EncodingRow, 5> kEncodings = {{
    {TextEncoding::Utf8WithBom, "\xEF\xBB\xBF", "UTF-8", "UTF-8 (BOM)"},
    {TextEncoding::Utf16Le, "\xFF\xFE", "UTF-16LE", "UTF-16 LE"},
    {TextEncoding::Utf16Be, "\xFE\xFF", "UTF-16BE", "UTF-16 BE"},
    {TextEncoding::Utf8, "", "UTF-8", "UTF-8"},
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

std::string_view EncodingDisplayName(TextEncoding encoding) { return Row(encoding).displayName; }

std::string DecodeToUtf8(std::string_view bytes, const DetectedEncoding& detected) {
  bytes.remove_prefix(std::min(detected.bomLength, bytes.size()));
  if (detected.encoding == TextEncoding::Cp932) return FromCp932(bytes);
  // A plain copy is enough while the bytes are valid UTF-8; otherwise DecodeCharset does the work,
  // and no result from it becomes an empty string.
  if (detected.encoding == TextEncoding::Utf8 && IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeCharset(bytes, Row(detected.encoding).charset).value_or(std::string());
}
