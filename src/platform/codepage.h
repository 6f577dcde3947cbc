// Code page 932 (Shift_JIS as Windows writes it): the only encoding that reaches files, the
// registry store and the network.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 to CP932; a character CP932 cannot hold becomes '?'.
std::string ToCp932(std::string_view utf8);
// CP932 to UTF-8; bytes that are not valid CP932 become U+FFFD.
std::string FromCp932(std::string_view bytes);
// Length in bytes of the text once written in CP932.
std::size_t Cp932Length(std::string_view utf8);
// True when every character of the text has a CP932 form.
bool Cp932CanHold(std::string_view utf8);
// True for a byte that starts a double-byte CP932 character.
bool IsCp932LeadByte(unsigned char b);
