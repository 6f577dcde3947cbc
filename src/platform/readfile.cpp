// Opening files for reading without waiting on FIFOs and devices.
#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

int OpenRegularFileForReading(const std::string& path, FinalLink link) {
  return OpenRegularFileForReadingAt(AT_FDCWD, path.c_str(), link);
}

int OpenRegularFileForReadingAt(int dirFd, const char* name, FinalLink link) {
  // O_NONBLOCK lets the open of a FIFO return at once; O_NOCTTY keeps a terminal from
  // becoming the process's controlling one.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (link == FinalLink::Refuse) flags |= O_NOFOLLOW;
  int fd = ::openat(dirFd, name, flags);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  // A regular file never blocks a read; the flag goes so that callers see an ordinary
  // descriptor.
  const int status = err == 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (err == 0 && (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)) err = errno;
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

FileByteSource::FileByteSource(const std::string& path) : fd_(OpenRegularFileForReading(path)) {}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t FileByteSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::ptrdiff_t MemoryByteSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min({size, pieceLimit_, bytes_.size() - offset});
  std::memcpy(buffer, bytes_.data() + offset, n);
  return static_cast<std::ptrdiff_t>(n);
}
