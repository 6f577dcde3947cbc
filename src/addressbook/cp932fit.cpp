// NFKC, then ICU's transliteration, then "?", for the characters CP932 lacks.
#include "addressbook/cp932fit.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace {

// Bytes of the UTF-8 sequence at s[i] (1 for a stray byte).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - i);
}

// Latin, Greek and Cyrillic letters lose their accents (not kana: a voiced mark is a
// combining mark too), the quotes and dashes CP932 lacks become the ones it has, and what is left
// of Latin goes to ASCII ("ß" to "ss", "Ø" to "O"), sparing the quotes and dashes just made.
constexpr const char16_t* kFitRules =
    u"::[[:Latin:][:Greek:][:Cyrillic:]] NFD; ::[:Nonspacing Mark:] Remove; ::NFC;"
    u"\u201E > \u201C; \u201A > \u2018; \u00AB > \u226A; \u00BB > \u226B;"
    u"\u2039 > \u3008; \u203A > \u3009; \u2013 > \u2010; \u2011 > \u2010;"
    u"\u2012 > \u2010; \u2014 > \u2015; \u2212 > \uFF0D;"
    u"::[^\u2010\u2015\u2018\u201C\u226A\u226B\u3008\u3009\uFF0D] Latin-ASCII;";

// ICU builds the rules once; a transliterator is not safe for use from two threads at once.
std::string Transliterated(std::string_view utf8) {
  static std::mutex lock;
  static std::unique_ptr<icu::Transliterator> fit = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createFromRules(
        "TaviCp932Fit", icu::UnicodeString(kFitRules), UTRANS_FORWARD, parse, status));
    return U_SUCCESS(status) ? std::move(t) : nullptr;
  }();
  if (!fit || utf8.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(utf8);
  // The pieces are a letter or two, and a book repeats the same few ("ü" after "M", "J",
  // ...) thousands of times: their results are kept, a bounded number of them.
  constexpr std::size_t kKept = 4096;
  static std::unordered_map<std::string, std::string> kept;
  std::lock_guard<std::mutex> guard(lock);
  if (const auto it = kept.find(std::string(utf8)); it != kept.end()) return it->second;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  fit->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  if (utf8.size() <= 64) {
    if (kept.size() >= kKept) kept.clear();
    kept.emplace(utf8, out);
  }
  return out;
}

// The closest CP932 text of a piece that NFKC could not fit.
std::string FittedPiece(std::string_view piece) {
  const std::string normal = NormalizeNfkc(piece);
  return ToCp932(Transliterated(normal));
}

}  // namespace

Cp932Fit FitToCp932(std::string_view utf8) {
  // Most names, addresses and comments of other programs are ASCII, which CP932 holds as its
  // own bytes: no conversion is needed for them.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; }))
    return {std::string(utf8), false};
  if (Cp932CanHold(utf8)) return {ToCp932(utf8), false};
  // A piece is a character CP932 holds (or the start) with the run of characters it lacks
  // after it; only pieces with such a run are normalised.
  std::string out;
  std::size_t pieceStart = 0, baseEnd = 0;
  bool lacking = false;
  const auto flush = [&](std::size_t end) {
    std::string_view piece = utf8.substr(pieceStart, end - pieceStart);
    if (!lacking) {
      out.append(ToCp932(piece));
      return;
    }
    std::string normal = NormalizeNfkc(piece);
    if (Cp932CanHold(normal)) {
      out.append(ToCp932(normal));
      return;
    }
    const std::string transliterated = Transliterated(normal);
    if (Cp932CanHold(transliterated)) {
      out.append(ToCp932(transliterated));
      return;
    }
    out.append(ToCp932(utf8.substr(pieceStart, baseEnd - pieceStart)));
    out.append(FittedPiece(utf8.substr(baseEnd, end - baseEnd)));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = SequenceLength(utf8, i);
    const bool holds = Cp932CanHold(utf8.substr(i, n));
    if (holds) {
      flush(i);
      pieceStart = i;
      baseEnd = i + n;
      lacking = false;
    } else {
      lacking = true;
    }
    i += n;
  }
  flush(utf8.size());
  return {std::move(out), true};
}
