// Name parts of a contact and the CJK test that decides their order.
#include "addressbook/contact.h"

#include <array>
#include <utility>

namespace {

// Decodes the code point at s[i] (valid UTF-8 assumed; a stray byte reads as itself).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = c & (0x3F >> extra);
  for (; extra > 0 && i < s.size(); --extra)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

constexpr std::array<std::pair<char32_t, char32_t>, 9> kCjkRanges = {{
    {0x1100, 0x11FF},    // hangul jamo
    {0x2E80, 0x2FDF},    // radicals
    {0x3000, 0x33FF},    // CJK punctuation, kana, compatibility
    {0x3400, 0x4DBF},    // extension A
    {0x4E00, 0x9FFF},    // unified ideographs
    {0xAC00, 0xD7AF},    // hangul syllables
    {0xF900, 0xFAFF},    // compatibility ideographs
    {0xFF00, 0xFFEF},    // half- and full-width forms
    {0x20000, 0x3FFFF},  // supplementary ideographs
}};

}  // namespace

bool IsCjkCodePoint(char32_t c) {
  for (auto [low, high] : kCjkRanges)
    if (c >= low && c <= high) return true;
  return false;
}

bool HasCjk(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();)
    if (IsCjkCodePoint(NextCodePoint(utf8, i))) return true;
  return false;
}

std::string JoinPersonName(std::string_view family, std::string_view given) {
  if (family.empty()) return std::string(given);
  if (given.empty()) return std::string(family);
  if (HasCjk(family) || HasCjk(given)) return std::string(family).append(given);
  return std::string(given).append(" ").append(family);
}

PersonNameParts SplitPersonName(std::string_view name) {
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  std::size_t blank = name.find(' ');
  std::size_t width = 1;
  if (blank == std::string_view::npos) {
    blank = name.find(kIdeographicSpace);
    width = kIdeographicSpace.size();
  }
  if (blank == std::string_view::npos || blank == 0 || blank + width >= name.size())
    return {name, {}};
  std::string_view first = name.substr(0, blank), second = name.substr(blank + width);
  if (second.find(' ') != std::string_view::npos ||
      second.find(kIdeographicSpace) != std::string_view::npos ||
      first.find(kIdeographicSpace) != std::string_view::npos)
    return {name, {}};
  if (first.back() == ',') return {first.substr(0, first.size() - 1), second};
  if (HasCjk(name)) return {first, second};
  return {second, first};
}
