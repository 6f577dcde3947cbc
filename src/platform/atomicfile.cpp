// Whole-file replacement and whole-file reads.
#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/readfile.h"

namespace {

constexpr std::string_view kTempPrefix = ".tavicust-";
constexpr std::size_t kTempRandomLength = 6;  // mkstemp's XXXXXX

bool WriteAll(int fd, std::string_view data, off_t offset = -1) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = offset < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (true) {
    if (got == out.size()) out.resize(out.size() + 4096);  // the file grew meanwhile
    ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

std::string Folder(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// --- Temporary files removed when a signal ends the process during a write ------------------
//
// A write registers its temporary file here for the moment it exists. A signal whose
// previous handling is the default action, which for these signals ends the process, removes
// the registered files first (unlink is async-signal-safe) and is then delivered again with
// that default action. A signal that a handler installed before ours takes is passed on to
// that handler with its details, and the files stay: the process may well go on (a timer's
// SIGALRM), and a write in progress needs its file for the rename. A handler of that kind
// that ends the process leaves the file behind, as SIGKILL and a power cut do; such a file is
// removed by the next write beside it or the next start.

struct TempSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a path
  char path[PATH_MAX];
};
std::array<TempSlot, 8> tempSlots;

constexpr std::array<int, 8> kCleanedSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                                SIGABRT, SIGXFSZ, SIGXCPU, SIGALRM};
struct sigaction previousActions[NSIG];

void RemoveRegisteredTempFiles(int sig, siginfo_t* info, void* context) {
  const struct sigaction& previous = previousActions[sig];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
    return;
  }
  if (previous.sa_handler == SIG_DFL) {
    for (auto& slot : tempSlots)
      if (slot.state.load() == 2) ::unlink(slot.path);
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered with its default action once this handler returns
    return;
  }
  if (previous.sa_handler != SIG_IGN) previous.sa_handler(sig);
}

void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : kCleanedSignals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
      previousActions[sig] = old;
      struct sigaction ours {};
      ours.sa_sigaction = RemoveRegisteredTempFiles;
      sigemptyset(&ours.sa_mask);
      ours.sa_flags = SA_SIGINFO | SA_RESTART;
      ::sigaction(sig, &ours, nullptr);
    }
  });
}

// Holds the cleaned signals back for its lifetime, so that none ends the process between the
// creation of a temporary file and its registration and leaves the file behind.
class HoldCleanedSignals {
 public:
  HoldCleanedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanedSignals) sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~HoldCleanedSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HoldCleanedSignals(const HoldCleanedSignals&) = delete;
  HoldCleanedSignals& operator=(const HoldCleanedSignals&) = delete;

 private:
  sigset_t old_;
};

// Holds one temporary file for the duration of a write: registered for the signal cleanup,
// locked so that other instances leave it alone, removed unless it was renamed into place.
class TempFile {
 public:
  ~TempFile() { Discard(); }
  // Creates the file beside target; errno tells why when it fails.
  bool Create(const std::string& folder) {
    InstallSignalCleanup();
    for (int attempt = 0; attempt < 4; ++attempt) {
      std::string name = folder + "/" + std::string(kTempPrefix) + "XXXXXX";
      if (name.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
      }
      int fd = -1;
      {
        HoldCleanedSignals hold;
        Claim();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
          int err = errno;
          Release();
          errno = err;
          return false;
        }
        if (slot_) {
          std::memcpy(slot_->path, name.c_str(), name.size() + 1);
          slot_->state.store(2);
        }
      }
      path_ = name;
      fd_ = fd;
      // Another instance's clean-up may have taken the file between its creation and the
      // lock: then the name no longer leads to this file, and a new one is made.
      struct stat mine {
      }, named{};
      if (::flock(fd_, LOCK_EX) == 0 && ::fstat(fd_, &mine) == 0 &&
          ::lstat(path_.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
          mine.st_dev == named.st_dev)
        return true;
      ::close(fd_);
      fd_ = -1;
      path_.clear();
      Release();
    }
    errno = EEXIST;
    return false;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  // The file now lives under the target's name.
  void Renamed() {
    path_.clear();
    Release();
  }
  void Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    Release();
  }

 private:
  // More concurrent writes than slots: the extra one is not cleaned after a signal, only by
  // the next write beside it or the next start.
  void Claim() {
    for (auto& slot : tempSlots) {
      int expected = 0;
      if (slot.state.compare_exchange_strong(expected, 1)) {
        slot_ = &slot;
        return;
      }
    }
  }
  void Release() {
    if (slot_) slot_->state.store(0);
    slot_ = nullptr;
  }
  TempSlot* slot_ = nullptr;
  std::string path_;
  int fd_ = -1;
};

// Where the file's attributes come from: the file replaced, or the source of a copy.
struct Attributes {
  bool known = false;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

Attributes AttributesOf(const struct stat& st) {
  return {true, st.st_mode & 07777, st.st_uid, st.st_gid};
}

// Owner and group first, since a change of owner clears the set-id bits that the mode sets.
void ApplyAttributes(int fd, const Attributes& want) {
  if (!want.known) return;
  if (want.uid != ::geteuid() || want.gid != ::getegid()) {
    // Only a privileged process may give a file away; any owner may still pick a group of
    // its own. Where neither is allowed the file stays this process's.
    if (::fchown(fd, want.uid, want.gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), want.gid);
  }
}

bool SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return true;  // nothing more can be done for the rename's durability
  // Some file systems refuse to sync a folder (EINVAL); only an I/O error says the rename
  // may not last.
  bool ok = ::fsync(dfd) == 0 || errno != EIO;
  ::close(dfd);
  return ok;
}

// The folder took no temporary file: rewrite the file itself. The previous bytes are kept in
// memory so that a failed write can put them back.
bool WriteInPlace(const std::string& target, std::string_view data, const Attributes& want,
                  bool modeFromSource) {
  bool readable = true;
  int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) return false;
  std::string previous;
  bool havePrevious = readable && ReadAll(fd, previous);
  bool ok = WriteAll(fd, data, 0) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
            ::fsync(fd) == 0;
  if (!ok && havePrevious) {
    (void)(WriteAll(fd, previous, 0) && ::ftruncate(fd, static_cast<off_t>(previous.size())) == 0 &&
           ::fsync(fd) == 0);
  }
  if (ok && modeFromSource) {
    ApplyAttributes(fd, want);
    ::fchmod(fd, want.mode);
  }
  ok = (::close(fd) == 0) && ok;
  return ok;
}

bool WriteFile(const std::string& path, std::string_view data, const Attributes* from) {
  if (path.empty()) return false;
  // Write through a symlink to its target, so the link itself stays a link.
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (!::realpath(path.c_str(), resolved)) return false;
    target = resolved;
  }
  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  // A read-only file is not replaced: the rename would succeed where Windows refuses.
  // The mode bits are looked at too, so that the rule also holds for root.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) return false;

  Attributes want;
  if (from) {
    want = *from;
  } else if (exists) {
    want = AttributesOf(st);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    want.mode = 0666 & ~mask;
  }

  std::string folder = Folder(target);
  RemoveStaleTemporaryFiles(folder);
  TempFile temp;
  if (!temp.Create(folder)) {
    if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
      return WriteInPlace(target, data, want, from != nullptr);
    return false;
  }
  if (want.known) ApplyAttributes(temp.fd(), want);
  bool ok =
      ::fchmod(temp.fd(), want.mode) == 0 && WriteAll(temp.fd(), data) && ::fsync(temp.fd()) == 0;
  ok = temp.Close() && ok;
  if (!ok || ::rename(temp.path().c_str(), target.c_str()) != 0) return false;  // temp removed
  temp.Renamed();
  return SyncFolder(folder);
}

}  // namespace

bool IsOwnTemporaryFileName(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kTempRandomLength ||
      name.substr(0, kTempPrefix.size()) != kTempPrefix)
    return false;
  for (char c : name.substr(kTempPrefix.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsOwnTemporaryFileName(entry->d_name)) continue;
    int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // A running write holds its file locked; a lock taken here means nobody writes it. The
    // name must still lead to the locked file, or it is someone's new temporary file.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dfd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev &&
        ::unlinkat(dfd, entry->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  return WriteFile(path, data, nullptr);
}

bool CopyFileAtomic(const std::string& source, const std::string& target) {
  int fd = OpenRegularFileForReading(source);
  if (fd < 0) return false;
  std::string bytes;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && ReadAll(fd, bytes);
  ::close(fd);
  if (!ok) return false;
  Attributes from = AttributesOf(st);
  return WriteFile(target, bytes, &from);
}

bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxBytes) {
  out.clear();
  int fd = OpenRegularFileForReading(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) <= maxBytes &&
            ReadAll(fd, out);
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}
