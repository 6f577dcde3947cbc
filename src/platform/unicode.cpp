// Unicode helpers through ICU (normalization, character sets) and the CP932 layer.
#include "platform/unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "platform/codepage.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bytes of the valid UTF-8 sequence at s[i], or 0.
std::size_t ValidUtf8Length(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte fixes the length. 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1 would
  // only start overlong forms of ASCII, and 0xF5 upwards would lie past U+10FFFF, so these all
  // give 0.
  std::size_t n = c < 0x80                 ? 1
                  : c >= 0xC2 && c <= 0xDF ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  // A sequence cut off by the end of the text is invalid; testing this first also keeps the reads
  // of s[i + k] below inside the view.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n >= 3) {
    auto c1 = static_cast<unsigned char>(s[i + 1]);
    // Four lead bytes allow only part of the continuation range as second byte: after E0 and F0
    // the low values would be overlong, after ED the high ones are surrogates (ED A0 80 would be
    // U+D800), and after F4 the high ones pass U+10FFFF.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
      return 0;
  }
  return n;
}

bool SameName(std::string_view a, std::string_view b) {
  // With both ends given, names of different length compare unequal. The casts matter because
  // tolower is undefined for a negative char.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Names under which Japanese Windows' Shift_JIS, and UTF-8, are met in the wild.
constexpr std::array<std::string_view, 9> kCp932Names = {"Shift_JIS", "Shift-JIS",   "SJIS",
                                                         "CP932",     "Windows-31J", "MS_Kanji",
                                                         "x-sjis",    "MS932",       "csShiftJIS"};
constexpr std::array<std::string_view, 2> kUtf8Names = {"UTF-8", "UTF8"};

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view n) { return SameName(n, name); });
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = ValidUtf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string RepairUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = ValidUtf8Length(s, i);
    // Only one byte is given up before the next try, so a valid character right after a broken
    // sequence survives: E3 81 41 gives U+FFFD twice and then "A".
    if (n == 0) {
      out.append(kReplacement);
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string NormalizeNfkc(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  // Repaired before status is looked at, so that the fallback returns are valid UTF-8 too, just
  // not normalized.
  const std::string repaired = RepairUtf8(utf8);
  if (U_FAILURE(status)) return repaired;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(repaired);
  icu::UnicodeString normal = nfkc->normalize(text, status);
  if (U_FAILURE(status)) return repaired;
  std::string out;
  normal.toUTF8String(out);
  return out;
}

std::string FoldForSearch(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  const std::string repaired = RepairUtf8(utf8);
  if (U_FAILURE(status)) return repaired;
  icu::UnicodeString text = fold->normalize(icu::UnicodeString::fromUTF8(repaired), status);
  if (U_FAILURE(status)) return repaired;
  // Katakana U+30A1 ... U+30F6 have their hiragana 0x60 code points below; the few without
  // one (ヷ ... ヺ, the long vowel mark) stay. Half-width katakana are full-width after NFKC.
  for (int32_t i = 0; i < text.length(); ++i) {
    // Looking at single UTF-16 units is enough: the katakana are one unit each, and surrogates lie
    // far above the range. U+30A2 (ア) becomes U+3042 (あ), and the length never changes.
    const char16_t c = text.charAt(i);
    if (c >= 0x30A1 && c <= 0x30F6) text.setCharAt(i, static_cast<char16_t>(c - 0x60));
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<std::string> DecodeCharset(std::string_view bytes, std::string_view charset) {
  // Both alias tables come before ICU, so these names are decoded by the program's own functions
  // and never by an ICU converter.
  if (OneOf(charset, kCp932Names)) return FromCp932(bytes);
  if (OneOf(charset, kUtf8Names)) return RepairUtf8(bytes);
  // ICU takes the length as int32_t, so a larger size would be changed by the cast below.
  if (charset.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // ucnv_open needs a terminating NUL, which a string_view does not promise.
  const std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || conv == nullptr) return std::nullopt;
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), conv, status);
  // The UnicodeString only borrows the converter; closing it before the status check covers the
  // failure return as well.
  ucnv_close(conv);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  text.toUTF8String(out);
  return out;
}
