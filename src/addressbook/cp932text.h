// Character-aware searches and edits on CP932 bytes, where a trail byte can equal an ASCII code.
#pragma once
#include <string>
#include <string_view>

#include "platform/codepage.h"  // Cp932CharLength, Cp932Chars, FindCp932Char

// The text without its last character ("" stays "").
std::string_view DropLastCp932Char(std::string_view s);
// Every "," written as the full-width comma "，" (CP932 81 43).
void AppendWithFullWidthCommas(std::string& out, std::string_view s);
