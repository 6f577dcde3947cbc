// Single-instance lock with flock: released by the kernel when the process ends, so a
// crashed instance never blocks the next start.
#include "platform/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

InstanceLockFile::InstanceLockFile(const std::string& ownIniPath) {
  std::string primary = ownIniPath + ".lock";
  fd_ = ::open(primary.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime && *runtime ? runtime : "/tmp";
    std::string fallback = dir + "/tavicust-" + std::to_string(::getuid()) + "-" +
                           std::to_string(std::hash<std::string>{}(ownIniPath)) + ".lock";
    fd_ = ::open(fallback.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  }
  // Without any lock file at all the tool still runs: refusing to start would be worse.
  acquired_ = fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

InstanceLockFile::~InstanceLockFile() {
  if (fd_ >= 0) ::close(fd_);
}
