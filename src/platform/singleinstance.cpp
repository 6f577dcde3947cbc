// Single-instance lock with flock: released by the kernel when the process ends, so a
// crashed instance never blocks the next start.
#include "platform/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

InstanceLockFile::InstanceLockFile(const std::string& ownIniPath) {
  std::string primary = ownIniPath + ".lock";
  fd_ = ::open(primary.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    // Only the user's own runtime folder: a predictable name in a shared folder such as
    // /tmp could be created and held by another user to keep the tool from starting.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
      std::string fallback = std::string(runtime) + "/tavicust-" +
                             std::to_string(std::hash<std::string>{}(ownIniPath)) + ".lock";
      fd_ = ::open(fallback.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
  }
  Lock();
}

std::unique_ptr<InstanceLockFile> InstanceLockFile::AtPath(const std::string& lockPath) {
  std::unique_ptr<InstanceLockFile> lock(new InstanceLockFile);
  if (!lockPath.empty())
    lock->fd_ =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat st {};
  if (lock->fd_ >= 0 && (::fstat(lock->fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
                         st.st_uid != ::geteuid())) {
    // Someone else's file, or one with a second name: neither held nor written.
    ::close(lock->fd_);
    lock->fd_ = -1;
  }
  lock->Lock();
  return lock;
}

void InstanceLockFile::Lock() {
  // Without any lock file at all the tool still runs: refusing to start would be worse.
  acquired_ = fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  // The holder's process id, so that a second start can find the running window.
  if (acquired_ && fd_ >= 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
      // The id is a convenience: the lock holds without it.
    }
  }
}

int InstanceLockFile::HolderProcessId() const {
  if (acquired_ || fd_ < 0) return 0;
  char text[32] = {};
  const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 && pid <= INT_MAX && (*end == '\n' || *end == '\0') ? static_cast<int>(pid) : 0;
}

InstanceLockFile::~InstanceLockFile() {
  if (fd_ >= 0) ::close(fd_);
}
