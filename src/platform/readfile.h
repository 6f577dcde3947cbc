// Reading files that the user or another program may have replaced by something that is not a
// plain file: a FIFO, a device, a folder or a socket is refused at once, never waited on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether the file's own name may be a symbolic link (links in the folders above it are always
// followed).
enum class FinalLink { Follow, Refuse };

// Opens path for reading: a descriptor (blocking, close-on-exec) of a regular file, or -1 with
// errno set. The open itself does not wait (a FIFO without a writer would block it), and
// anything but a regular file is closed again and refused; with FinalLink::Refuse a link is
// refused too (ELOOP). What is checked is what was opened, so a file swapped between a look at
// it and the open cannot get past.
int OpenRegularFileForReading(const std::string& path, FinalLink link = FinalLink::Follow);
// The same for a name in the folder open as dirFd (AT_FDCWD: the current folder).
int OpenRegularFileForReadingAt(int dirFd, const char* name, FinalLink link = FinalLink::Follow);

// Bytes read by pieces at any offset, so that a reader can go over a large file more than
// once without holding it.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes from offset into buffer: the count read, 0 at the end, -1 on an error.
  virtual std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// A regular file opened by OpenRegularFileForReading.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(const std::string& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  int fd_ = -1;
};

// Bytes already in memory; the reader sees at most pieceLimit bytes per read.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes, std::size_t pieceLimit = SIZE_MAX)
      : bytes_(bytes), pieceLimit_(pieceLimit == 0 ? 1 : pieceLimit) {}
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t pieceLimit_;
};
