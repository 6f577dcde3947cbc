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

// While a batch is open for a file, reads and writes of that file work on a copy in memory
// and the file is replaced once, atomically, by Commit: a save of many keys then costs one
// write instead of one per key, and a failure or a crash leaves the whole old file. Batches
// are for one thread (the window's) and one file each; a batch left without Commit discards
// its writes.
class ProfileWriteBatch {
 public:
  explicit ProfileWriteBatch(const std::string& filePath);
  ~ProfileWriteBatch();
  ProfileWriteBatch(const ProfileWriteBatch&) = delete;
  ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
  // Writes the changed file; true when nothing changed or the write succeeded.
  bool Commit();

 private:
  std::string path_;
};
