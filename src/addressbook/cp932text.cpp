// Character-aware searches and edits on CP932 bytes.
#include "addressbook/cp932text.h"

#include "platform/codepage.h"

namespace {

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

std::size_t Cp932CharLength(std::string_view s, std::size_t i) {
  if (i + 1 < s.size() && IsCp932LeadByte(static_cast<unsigned char>(s[i])) &&
      IsTrailByte(static_cast<unsigned char>(s[i + 1])))
    return 2;
  return 1;
}

std::size_t FindCp932Char(std::string_view s, char c) {
  // Below 0x40 no trail byte can match, and the plain search is much faster.
  if (static_cast<unsigned char>(c) < 0x40) return s.find(c);
  for (std::size_t i = 0; i < s.size(); i += Cp932CharLength(s, i))
    if (s[i] == c) return i;
  return std::string_view::npos;
}

std::string_view DropLastCp932Char(std::string_view s) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < s.size(); i += Cp932CharLength(s, i)) last = i;
  return s.substr(0, last);
}

void AppendWithFullWidthCommas(std::string& out, std::string_view s) {
  // "," is below the trail-byte range: every comma byte is a comma character.
  std::size_t start = 0;
  for (;;) {
    auto comma = s.find(',', start);
    if (comma == std::string_view::npos) {
      out.append(s.substr(start));
      return;
    }
    out.append(s.substr(start, comma - start));
    out.append("\x81\x43");
    start = comma + 1;
  }
}
