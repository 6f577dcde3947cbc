// Temporary folders and byte-exact file helpers for tests.
#pragma once
#include <string>

class TempDir {
 public:
  TempDir();
  // A folder made in parent instead of the system's temporary folder.
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadBytes(const std::string& path);
// Text given as UTF-8 with "\n" line ends, returned as CP932 with CR LF.
std::string Cp932Lines(const std::string& utf8);
