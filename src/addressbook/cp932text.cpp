// Character-aware searches and edits on CP932 bytes.
#include "addressbook/cp932text.h"

#include "platform/codepage.h"

std::string_view DropLastCp932Char(std::string_view s) {
  std::size_t last = 0;
  const Cp932Chars chars(s);
  for (auto it = chars.begin(); it != chars.end(); ++it) last = it.offset();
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
