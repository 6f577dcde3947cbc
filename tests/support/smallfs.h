// A file system that runs out of room: a small tmpfs mounted on a fresh folder (root only),
// filled on demand so that the next write of a byte fails with ENOSPC.
#pragma once
#include <string>

// A test folder that may be a tmpfs mounted on it: remounted read-only, or, not mounted, its
// mode bits and its files' closed (mode bits alone would leave the files writable in place).
bool MakeFolderReadOnly(const std::string& path, bool mounted);
// Unmounts it when mounted, opens it again and removes it with all it holds.
void RemoveTestFolder(const std::string& path, bool mounted);

class SmallFileSystem {
 public:
  SmallFileSystem();
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  // False when it could not be mounted (not root): the folder is then a plain one.
  bool Mounted() const { return mounted_; }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Takes every free block with a filler file; true once a write has failed with ENOSPC.
  bool Fill();
  // Remounts it read-only; not mounted, closes the mode bits of the folder and its files.
  bool MakeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
};
