// Which encoding an imported file is in, and its text as UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding { Utf8WithBom, Utf16Le, Utf16Be, Utf8, Cp932 };

struct DetectedEncoding {
  TextEncoding encoding = TextEncoding::Utf8;
  std::size_t bomLength = 0;  // bytes of the byte-order mark at the start
  bool operator==(const DetectedEncoding&) const = default;
};

// A byte-order mark (UTF-8, UTF-16 LE or BE) decides; without one, text that is strict UTF-8
// is UTF-8 (ASCII included) and anything else is CP932.
DetectedEncoding DetectTextEncoding(std::string_view bytes);
// The name the preview shows for an encoding, e.g. "UTF-8 (BOM)" or "Shift_JIS (CP932)".
std::string_view EncodingDisplayName(TextEncoding encoding);
// The bytes after the mark as UTF-8; what is invalid in the encoding becomes U+FFFD.
std::string DecodeToUtf8(std::string_view bytes, const DetectedEncoding& detected);
