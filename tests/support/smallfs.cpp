/*
 * Provides a folder that can be filled up or made read-only, and removes it at the end. The
 * constructor mounts a 256k tmpfs on it when run as root; the resulting flag decides whether
 * read-only means a remount or mode bits, and whether removal unmounts first.
 */
#include "support/smallfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

SmallFileSystem::SmallFileSystem() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavifull-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return;
  path_ = tmpl;
  mounted_ =
      ::geteuid() == 0 && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
}

bool MakeFolderReadOnly(const std::string& path, bool mounted) {
  if (mounted) return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(path, ec))
    if (::chmod(e.path().c_str(), 0444) != 0) return false;
  return ::chmod(path.c_str(), 0555) == 0;
}

void RemoveTestFolder(const std::string& path, bool mounted) {
  if (path.empty()) return;
  // MNT_DETACH works even while files there are still open; a folder that is still a mount point
  // could not be removed.
  if (mounted) ::umount2(path.c_str(), MNT_DETACH);
  ::chmod(path.c_str(), 0755);
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool SmallFileSystem::MakeReadOnly() { return MakeFolderReadOnly(path_, mounted_); }

SmallFileSystem::~SmallFileSystem() { RemoveTestFolder(path_, mounted_); }

bool SmallFileSystem::Fill() {
  const int fd = ::open(File(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  bool full = false;
  // The bound of 1048576 blocks of 4096 bytes (4 GiB) ends the loop on a large unmounted disk, and
  // the result is then false.
  for (int i = 0; i < 1 << 20 && !full; ++i) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n < 0) full = errno == ENOSPC;
    if (n < 0 && !full) break;
  }
  // A partly filled last block may still take a few bytes: fill it byte by byte.
  while (full && ::write(fd, "f", 1) == 1) {
  }
  ::close(fd);
  return full;
}
