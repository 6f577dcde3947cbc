// Which encoding an imported file is in, and its text as UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding { Utf8WithBom, Utf16Le, Utf16Be, Utf8, Cp932, Cp1252, EucJp };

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

// DetectTextEncoding, and what other programs' CSV also come in: UTF-16 without a mark where
// the NUL bytes of its ASCII show it, and Windows code page 1252 where the bytes are neither
// UTF-8 nor valid CP932 text. A last byte that may start a CP932 character is not held
// against it when more may follow (cut).
DetectedEncoding DetectImportEncoding(std::string_view bytes, bool cut = false);
// Whether every byte belongs to a character CP932 defines.
bool IsValidCp932(std::string_view bytes);
// The encodings a user may choose from in the import's preview, in the order it offers them,
// and the one of a shown name.
inline constexpr TextEncoding kChoosableEncodings[] = {TextEncoding::Utf8,    TextEncoding::Cp932,
                                                       TextEncoding::Cp1252,  TextEncoding::Utf16Le,
                                                       TextEncoding::Utf16Be, TextEncoding::EucJp};
