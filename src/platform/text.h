// The small byte-string helpers every library shares. They work on bytes and look only for
// ASCII blanks and separators below 0x40, which no CP932 trail byte can be, so they are safe
// on CP932 as on UTF-8; searches for other bytes in CP932 text go through Cp932Chars.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the spaces (' ' only) at either end.
inline std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The text without the blanks (' ' and TAB) at either end.
inline std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Comparisons that fold ASCII letters only (for names of UTF-8 formats: vCard properties,
// file extensions, CSV headings).
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline bool StartsWithAsciiNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiUpper(s[i]) != AsciiUpper(prefix[i])) return false;
  return true;
}
inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithAsciiNoCase(a, b);
}

// The pieces between separators, empty ones included: "a||b" gives "a", "", "b"; "" gives "".
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// The lines of a text whose lines end in CR LF: "" has none, "a\r\n" gives "a" and "".
std::vector<std::string_view> SplitCrLf(std::string_view text);

// Every occurrence of from, left to right and never inside a replacement, becomes to.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
