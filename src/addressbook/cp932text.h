// Character-aware searches and edits on CP932 bytes, where a trail byte can equal an ASCII code.
#pragma once
#include <string>
#include <string_view>

// Bytes of the character starting at i: 2 for a lead byte followed by a valid trail byte,
// else 1 (a stray lead byte counts as a character of its own).
std::size_t Cp932CharLength(std::string_view s, std::size_t i);
// Position of the first character equal to the ASCII character c, or npos.
std::size_t FindCp932Char(std::string_view s, char c);
// The text without its last character ("" stays "").
std::string_view DropLastCp932Char(std::string_view s);
// Every "," written as the full-width comma "，" (CP932 81 43).
void AppendWithFullWidthCommas(std::string& out, std::string_view s);
