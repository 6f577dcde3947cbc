// Whole-file atomic replacement: temporary file in the same folder, fsync, rename.
#pragma once
#include <string>
#include <string_view>

// Writes data to path atomically. An existing file keeps its mode; a symlink is written
// through to its target. False on any failure, leaving the previous file untouched.
bool WriteFileAtomic(const std::string& path, std::string_view data);
// Reads a whole file as bytes. False when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out);
