// Byte-level access to profile ("ini") files with the rules of the Windows profile functions.
#pragma once
#include <cstddef>
#include <string>

// Returns the value of key in section (bytes, cut to bufferSize - 1), or the default
// (trailing spaces removed, cut the same way) when the file, section or key is missing.
std::string GetPrivateProfileBytes(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, std::size_t bufferSize,
                                   const std::string& filePath);
// Sets key in section to value, creating file, section or key as needed. Only the one
// line touched changes; the file is replaced atomically. False on any failure, with the
// original file untouched.
bool WritePrivateProfileBytes(const std::string& section, const std::string& key,
                              const std::string& value, const std::string& filePath);
