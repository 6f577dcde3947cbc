// fsync of the whole test program goes through here: this definition takes the place of the C
// library's for every caller in the process, the write layer included. Built on its own as a
// module for LD_PRELOAD (TAVI_LOSE_FROM_START), it takes every temporary file of the tool.
#include "support/losttemporary.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>

namespace {

#ifdef TAVI_LOSE_FROM_START
std::atomic<int> armed{1};
#else
std::atomic<int> armed{0};
#endif
std::atomic<int> taken{0};

bool IsToolTemporaryFile(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return std::strncmp(slash ? slash + 1 : path, ".tavicust-", 10) == 0;
}

}  // namespace

extern "C" int fsync(int fd) {
  if (armed.load() > 0) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    if (n > 0) {
      path[n] = '\0';
      if (IsToolTemporaryFile(path) && ::unlink(path) == 0) ++taken;
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

LoseTemporaryFiles::LoseTemporaryFiles() { ++armed; }
LoseTemporaryFiles::~LoseTemporaryFiles() { --armed; }
int LoseTemporaryFiles::Taken() { return taken.load(); }
