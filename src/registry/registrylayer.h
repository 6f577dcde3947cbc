// The registry layer: one-call operations over the registry store, each opening and closing its own
// key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "registry/registrystore.h"

// Key paths, value names and texts are UTF-8 here and CP932 in the store. Value data are
// raw bytes; an empty string is "none", a value of length zero.

// True when root\path can be opened with full access.
bool KeyExists(RegistryReader& reg, HKEY root, const std::string& path);
// The value's bytes (at most 4096) and its type; none and type -1 when the key or the
// value is missing, unreadable or longer than 4096 bytes.
std::string ReadValue(RegistryReader& reg, HKEY root, const std::string& path,
                      const std::string& name, std::int32_t& type);
// Creates root\path with every missing key above it and sets the value. A REG_SZ text is
// stored with its terminating zero (one is added when the data lack it), so that readers
// which take the last character for the terminator see it whole; none stays a value of
// length zero. True when the value was set and the key closed without error.
bool WriteValue(RegistryStore& reg, HKEY root, const std::string& path, const std::string& name,
                const std::string& data, std::int32_t type);
// WriteValue as on the given family: on the 95/98/Me family (windowsNT false) REG_SZ data
// are stored as a zero-terminated text ending at their first zero byte.
bool WriteValueOnFamily(RegistryStore& reg, HKEY root, const std::string& path,
                        const std::string& name, const std::string& data, std::int32_t type,
                        bool windowsNT);
// Copies one value with its type and its bytes exactly as read (a text keeps or lacks its
// terminator as the source did), creating the target key when needed; returns the type read
// from the source, -1 (and nothing written) when the source is missing.
std::int32_t CopyValue(RegistryStore& reg, HKEY root, const std::string& sourcePath,
                       const std::string& sourceName, const std::string& targetPath,
                       const std::string& targetName);
// The direct subkey names (names of 80 bytes or more end the list); returns the index of
// the last name, -1 when there is none or the key cannot be opened.
int EnumSubKeys(RegistryReader& reg, HKEY root, const std::string& path,
                std::vector<std::string>& names);
// Deletes the named value of root\path. True when it was deleted and the key closed.
bool DeleteValue(RegistryStore& reg, HKEY root, const std::string& path, const std::string& name);
// True when root\path exists and holds neither values nor subkeys.
bool KeyIsEmpty(RegistryReader& reg, HKEY root, const std::string& path);
// Deletes root\path itself (refused while it has subkeys). True when deleted and closed.
bool DeleteKey(RegistryStore& reg, HKEY root, const std::string& path);
// Deletes root\path with everything below it, as far as it can; always true.
bool DeleteKeyTree(RegistryStore& reg, HKEY root, const std::string& path);
// The text in CP932 without a terminating zero; none for the empty text.
std::string TextToBytes(const std::string& text);
// Always true here: the store keeps texts as given.
bool IsWindowsNT();
