// CP932 conversions through glibc iconv.
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

// iconv descriptors are not safe to share between threads. Pool threads convert text too (the
// start-up read of the registration buttons goes through the registry layer), so each
// converter is used under its lock.
struct Converter {
  iconv_t cd;
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

Converter& ToCp() {
  static Converter c("CP932", "UTF-8");
  return c;
}
Converter& FromCp() {
  static Converter c("UTF-8", "CP932");
  return c;
}

// Length of the UTF-8 sequence starting at p (1 for an invalid byte).
std::size_t Utf8SeqLen(const unsigned char* p, std::size_t avail) {
  unsigned char c = p[0];
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (n > avail) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return n;
}

// Converts in runs; on a character the target cannot hold (or a malformed input sequence)
// emits the replacement and skips one source unit of skip() bytes.
template <class Skip>
std::string Convert(Converter& conv, std::string_view in, std::string_view replacement, Skip skip,
                    bool* lossless) {
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  if (lossless) *lossless = true;
  std::lock_guard<std::mutex> guard(conv.lock);
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    std::size_t r = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, sizeof buf - dstLeft);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end): replace one unit and go on.
      if (lossless) *lossless = false;
      std::size_t n = skip(reinterpret_cast<const unsigned char*>(src), srcLeft);
      src += n;
      srcLeft -= n;
      out.append(replacement);
      iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::size_t Cp932SeqLen(const unsigned char* p, std::size_t avail) {
  return Cp932CharLength(std::string_view(reinterpret_cast<const char*>(p), avail), 0);
}

}  // namespace

std::string ToCp932(std::string_view utf8) {
  return Convert(ToCp(), utf8, "?", Utf8SeqLen, nullptr);
}

std::string FromCp932(std::string_view bytes) {
  return Convert(FromCp(), bytes, "\xEF\xBF\xBD", Cp932SeqLen, nullptr);
}

std::size_t Cp932Length(std::string_view utf8) { return ToCp932(utf8).size(); }

bool Cp932CanHold(std::string_view utf8) {
  bool lossless = true;
  Convert(ToCp(), utf8, "?", Utf8SeqLen, &lossless);
  return lossless;
}
