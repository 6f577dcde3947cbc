// Unicode helpers beside the code page layer: strict UTF-8 checks, NFKC, and text in a named
// character set (or UTF-16) turned into UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);
// The text with every byte that does not start or belong to a valid UTF-8 sequence written
// as U+FFFD; valid text comes back unchanged.
std::string RepairUtf8(std::string_view s);
// Unicode normalization form KC of UTF-8 text (invalid sequences repaired first).
std::string NormalizeNfkc(std::string_view utf8);
// The form under which texts are compared when searching: NFKC with case folding (full-width
// and half-width forms, letter case and compatibility characters fall together), katakana
// written as hiragana. Invalid sequences are repaired first.
std::string FoldForSearch(std::string_view utf8);
// Bytes in the character set called charset (an IANA or common alias, any letter case:
// "Shift_JIS", "UTF-8", "ISO-8859-1", "UTF-16LE", ...) as UTF-8; invalid input becomes U+FFFD.
// The Shift_JIS family reads as CP932, the way Japanese Windows writes it. nullopt when the
// character set is unknown.
std::optional<std::string> DecodeCharset(std::string_view bytes, std::string_view charset);
