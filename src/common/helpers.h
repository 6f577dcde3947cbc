// Message titles, escape expansion, the numeric test and the small path helpers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/dialogs.h"

inline constexpr const char* kAppTitle = "Tavi カスタマイザ";

// "Tavi カスタマイザ [" + word + "]"
std::string MakeTitle(const std::string& word);
// Error icon, OK, title MakeTitle("Error").
void ShowError(Dialogs& dialogs, const std::string& prompt);
// \\ -> \, \n -> CR LF, \t -> TAB, \c -> ", in that order of replacement.
std::string ExpandEscapes(const std::string& text);
// The conversion every number read from a file goes through: blanks, sign, digits, an
// optional fraction rounded half to even, within the signed 32-bit range.
std::optional<std::int32_t> ToNumber(const std::string& text);
inline bool IsNumber(const std::string& text) { return ToNumber(text).has_value(); }
// Appends the path separator '/' when the last character is not one ("" gives "/").
std::string AddBackslash(const std::string& path);
// A file or folder exists at the path; false for "" and for paths CP932 cannot hold.
bool FileExists(const std::string& path);
