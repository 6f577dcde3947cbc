// NFKC, then "?", for the characters CP932 lacks.
#include "addressbook/cp932fit.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace {

// Bytes of the UTF-8 sequence at s[i] (1 for a stray byte).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - i);
}

}  // namespace

Cp932Fit FitToCp932(std::string_view utf8) {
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
    out.append(ToCp932(utf8.substr(pieceStart, baseEnd - pieceStart)));
    out.append(ToCp932(NormalizeNfkc(utf8.substr(baseEnd, end - baseEnd))));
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
