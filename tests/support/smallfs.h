// A file system that runs out of room: a small tmpfs mounted on a fresh folder (root only),
// filled on demand so that the next write of a byte fails with ENOSPC.
#pragma once
#include <string>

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
