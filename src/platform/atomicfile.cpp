// Whole-file replacement and whole-file reads.
#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ownfolder.h"
#include "platform/readfile.h"

namespace {

// Records where a write failed, with the errno of the failing call (read before anything else
// can change it), and returns false.
bool Fail(WriteError* error, WriteStep step, int code) {
  if (error) {
    error->step = step;
    error->code = code;
  }
  return false;
}
bool Fail(WriteError* error, WriteStep step) { return Fail(error, step, errno); }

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

// Writers hold a folder's lock shared from the creation of a temporary file until they have
// locked it; a clean-up takes it exclusively before it removes a file, so it never takes a file
// that a running write has made but not yet locked. A clean-up holds it for one removal only,
// so a writer waits at most a moment; should some other program hold the folder locked, the
// write goes on after a second without it.
class FolderCreationLock {
 public:
  explicit FolderCreationLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A folder that cannot be opened cannot be listed either, so nobody cleans it.
    if (fd_ < 0) return;
    for (int tries = 0; tries < 1000; ++tries) {
      if (::flock(fd_, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
      ::usleep(1000);
    }
  }
  ~FolderCreationLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderCreationLock(const FolderCreationLock&) = delete;
  FolderCreationLock& operator=(const FolderCreationLock&) = delete;

 private:
  int fd_;
};

// Opens name in the folder dfd and locks it when it is a leftover: a regular file that no
// running write holds locked and that no write is just creating (see FolderCreationLock).
// Returns the locked descriptor, or -1. The name is checked to lead to the locked file still,
// so a name that another write has taken meanwhile is left alone.
int ClaimLeftover(int dfd, const char* name, struct stat& held) {
  int fd = ::openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat named {};
  bool claimed = false;
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::flock(dfd, LOCK_EX | LOCK_NB) == 0) {
    claimed = ::fstatat(dfd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
              held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    ::flock(dfd, LOCK_UN);
  }
  if (claimed) return fd;
  ::close(fd);
  return -1;
}

// True for prefix followed by mkstemp's six letters and digits.
bool IsNameOf(std::string_view prefix, std::string_view name) {
  if (name.size() != prefix.size() + kTempRandomLength || name.substr(0, prefix.size()) != prefix)
    return false;
  for (char c : name.substr(prefix.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Holds one file made for a write: locked from its creation until it is renamed into place or
// removed, so that the clean-up of other processes leaves it alone. A temporary file is also
// registered for the signal cleanup and removed unless it was kept.
class TempFile {
 public:
  ~TempFile() { Discard(); }
  // Creates the file in folder, named prefix and six random letters; errno tells why when it
  // fails. A file that must outlive a signal is not registered for the signal cleanup.
  bool Create(const std::string& folder, std::string_view prefix = kTempPrefix,
              bool removeOnSignal = true) {
    InstallSignalCleanup();
    FolderCreationLock creating(folder);
    for (int attempt = 0; attempt < 4; ++attempt) {
      std::string name = folder + "/" + std::string(prefix) + "XXXXXX";
      if (name.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
      }
      int fd = -1;
      {
        HoldCleanedSignals hold;
        if (removeOnSignal) Claim();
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
      // The clean-up of a program that does not take the folder's lock may have taken the
      // file between its creation and the lock: then the name no longer leads to this file,
      // and a new one is made.
      struct stat mine {
      }, named{};
      int locked;
      while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
      }
      if (locked == 0 && ::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
          mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
        return true;
      ::close(fd_);
      fd_ = -1;
      path_.clear();
      Release();
    }
    lost_ = true;
    errno = EEXIST;
    return false;
  }
  // Whether the last Create failed because other programs took each new file at once.
  bool Lost() const { return lost_; }
  // Whether the file's name still leads to this file: a program that ignores the lock may
  // have removed it, or put another file in its place.
  bool StillNamed() const {
    struct stat mine {
    }, named{};
    return ::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
           mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The file stays under its name: renamed into place, or a journal left for the next start.
  // Closing it then releases the lock.
  void Keep() {
    path_.clear();
    Release();
  }
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  // Removed before it is closed, so that the lock lasts as long as the name.
  void Discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
  bool lost_ = false;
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

// --- The journal of an in-place rewrite -----------------------------------------------------
//
// Before an in-place rewrite touches its file, the previous and the new bytes are written and
// synced to a journal in the state folder: the magic line, a line "<device> <inode> <path size>
// <previous size> <new size>", then the path, the previous and the new bytes. The writer holds
// the journal locked and removes it once the file is written and synced; a journal that
// nobody holds is one of a write that was killed, and RecoverInterruptedRewrites puts the
// previous bytes back.

constexpr std::string_view kJournalPrefix = "inplace-";
constexpr std::string_view kJournalMagic = "TaviCust in-place rewrite 1\n";

struct Journal {
  dev_t device = 0;
  ino_t inode = 0;
  std::string_view path, previous, next;
};

bool ParseJournal(std::string_view bytes, Journal& out) {
  if (bytes.substr(0, kJournalMagic.size()) != kJournalMagic) return false;
  bytes.remove_prefix(kJournalMagic.size());
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return false;
  unsigned long long numbers[5];
  const char* p = bytes.data();
  for (unsigned long long& n : numbers) {
    if (p < bytes.data() + end && *p == ' ') ++p;
    auto [next, ec] = std::from_chars(p, bytes.data() + end, n);
    if (ec != std::errc()) return false;
    p = next;
  }
  if (p != bytes.data() + end) return false;
  bytes.remove_prefix(end + 1);
  const auto [device, inode, pathSize, previousSize, newSize] = numbers;
  if (pathSize == 0 || pathSize > bytes.size() || previousSize > bytes.size() - pathSize ||
      newSize != bytes.size() - pathSize - previousSize)
    return false;  // cut short: the write ended before it touched its file
  out.device = static_cast<dev_t>(device);
  out.inode = static_cast<ino_t>(inode);
  out.path = bytes.substr(0, pathSize);
  out.previous = bytes.substr(pathSize, previousSize);
  out.next = bytes.substr(pathSize + previousSize);
  return true;
}

// The state folder when it is a folder of this user's that nobody else may write; empty
// otherwise: a journal there could be read, swapped or linked to another file by others.
std::string UsableStateFolder(bool create) {
  const std::string folder = create ? OwnStateFolder() : UserStateFolder() + "/tavicust";
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 ||
      !OwnFolderProblem(folder, true, st.st_mode, st.st_uid).empty())
    return {};
  return folder;
}

// The most a journal's two contents may hold together: a client's files are far smaller, and a
// journal that claims more is not read.
constexpr unsigned long long kJournalContentLimit = 1ULL << 30;

// The head of a journal ("<magic><device> <inode> <path size> <previous size> <new size>\n"):
// false when it is not one.
struct JournalHead {
  std::size_t length = 0;  // bytes of the magic and the line
  unsigned long long device = 0, inode = 0, pathSize = 0, previousSize = 0, newSize = 0;
};

bool ParseJournalHead(std::string_view bytes, JournalHead& out) {
  if (bytes.substr(0, kJournalMagic.size()) != kJournalMagic) return false;
  const std::size_t end = bytes.find('\n', kJournalMagic.size());
  if (end == std::string_view::npos) return false;
  unsigned long long* numbers[] = {&out.device, &out.inode, &out.pathSize, &out.previousSize,
                                   &out.newSize};
  const char* p = bytes.data() + kJournalMagic.size();
  for (unsigned long long* n : numbers) {
    if (p < bytes.data() + end && *p == ' ') ++p;
    auto [next, ec] = std::from_chars(p, bytes.data() + end, *n);
    if (ec != std::errc()) return false;
    p = next;
  }
  out.length = end + 1;
  return p == bytes.data() + end;
}

// Whether bytes are what the file could hold when a rewrite from previous to next stopped
// part way: each byte either one of the two at its offset (or a hole the longer new bytes
// left), the size between the two. Anything else is not the file the journal was written for.
bool CouldBeHalfRewritten(std::string_view bytes, std::string_view previous,
                          std::string_view next) {
  const std::size_t size = bytes.size();
  if (size != next.size() &&
      (size < previous.size() || size > std::max(previous.size(), next.size())))
    return false;
  for (std::size_t i = 0; i < size; ++i) {
    const bool isNext = i < next.size() && bytes[i] == next[i];
    const bool isPrevious = i < previous.size() ? bytes[i] == previous[i] : bytes[i] == '\0';
    if (!isNext && !isPrevious) return false;
  }
  return true;
}

enum class Recovery { Nothing, Restored, KeepJournal };

// Brings the file of a journal back to its previous bytes, unless the file is gone, is
// another file now or holds bytes the rewrite did not write.
Recovery Recover(const Journal& j) {
  const std::string path(j.path);
  struct stat st {};
  auto same = [&] { return S_ISREG(st.st_mode) && st.st_dev == j.device && st.st_ino == j.inode; };
  if (::lstat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Recovery::Nothing : Recovery::KeepJournal;
  if (!same()) return Recovery::Nothing;
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Recovery::KeepJournal;
  Recovery result = Recovery::Nothing;
  std::string bytes;
  if (::fstat(fd, &st) == 0 && same() && ReadAll(fd, bytes) && bytes != j.previous) {
    if (bytes == j.next) {
      // The rewrite was done; only its sync may be missing.
      if (::fsync(fd) != 0) result = Recovery::KeepJournal;
    } else if (CouldBeHalfRewritten(bytes, j.previous, j.next)) {
      result = WriteAll(fd, j.previous, 0) &&
                       ::ftruncate(fd, static_cast<off_t>(j.previous.size())) == 0 &&
                       ::fsync(fd) == 0
                   ? Recovery::Restored
                   : Recovery::KeepJournal;
    }
  }
  ::close(fd);
  return result;
}

// The journal of one in-place rewrite, held for its duration.
class RewriteJournal {
 public:
  // Writes and syncs the journal for rewriting target (st its status) from previous to next.
  bool Begin(const std::string& target, const struct stat& st, std::string_view previous,
             std::string_view next, WriteError* error) {
    const std::string folder = UsableStateFolder(true);
    if (folder.empty()) return Fail(error, WriteStep::Journal, 0);
    if (!file_.Create(folder, kJournalPrefix, false))
      return Fail(error, file_.Lost() ? WriteStep::Lock : WriteStep::Journal);
    const std::string head = std::string(kJournalMagic) + std::to_string(st.st_dev) + " " +
                             std::to_string(st.st_ino) + " " + std::to_string(target.size()) + " " +
                             std::to_string(previous.size()) + " " + std::to_string(next.size()) +
                             "\n";
    const int fd = file_.fd();
    if (WriteAll(fd, head) && WriteAll(fd, target) && WriteAll(fd, previous) &&
        WriteAll(fd, next) && ::fsync(fd) == 0 && SyncFolder(folder))
      return true;
    const int code = errno;
    file_.Discard();
    return Fail(error, WriteStep::Journal, code);
  }
  // The file is whole again: the journal goes.
  void Done() { file_.Discard(); }
  // The file may be torn: the journal stays for the next start to put the previous bytes back.
  void LeaveForRecovery() {
    file_.Keep();
    file_.Close();
  }

 private:
  TempFile file_;
};

// The folder took no temporary file: rewrite the file itself, with the previous bytes kept in
// a journal until the new ones are synced. A failed write puts them back at once; a killed one
// leaves the journal for the next start.
bool WriteInPlace(const std::string& path, std::string_view data, const Attributes& want,
                  bool modeFromSource, WriteError* error) {
  // The journal names the file by a path that still holds after a change of folder.
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return Fail(error, WriteStep::Path);
  const std::string target = resolved;
  // A file that cannot be read cannot be rewritten in place: its bytes could not be put back.
  int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Fail(error, WriteStep::ReadOnlyFile);
  std::string previous;
  struct stat st {};
  RewriteJournal journal;
  if (::fstat(fd, &st) != 0 || !ReadAll(fd, previous)) {
    const int code = errno;
    ::close(fd);
    return Fail(error, WriteStep::Read, code);
  }
  if (!journal.Begin(target, st, previous, data, error)) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  if (!WriteAll(fd, data, 0) || ::ftruncate(fd, static_cast<off_t>(data.size())) != 0)
    ok = Fail(error, WriteStep::Write);
  else if (::fsync(fd) != 0)
    ok = Fail(error, WriteStep::Sync);
  if (ok || (WriteAll(fd, previous, 0) &&
             ::ftruncate(fd, static_cast<off_t>(previous.size())) == 0 && ::fsync(fd) == 0))
    journal.Done();
  else
    journal.LeaveForRecovery();
  if (ok && modeFromSource) {
    ApplyAttributes(fd, want);
    ::fchmod(fd, want.mode);
  }
  if (::close(fd) != 0 && ok) ok = Fail(error, WriteStep::Write);
  return ok;
}

bool WriteFile(const std::string& path, std::string_view data, const Attributes* from,
               WriteError* error) {
  if (error) *error = WriteError{WriteStep::None, 0, path};
  if (path.empty()) return Fail(error, WriteStep::Path, ENOENT);
  // Write through a symlink to its target, so the link itself stays a link.
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (!::realpath(path.c_str(), resolved)) return Fail(error, WriteStep::Path);
    target = resolved;
  }
  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return Fail(error, WriteStep::NotAFile, 0);
  // A read-only file is not replaced: the rename would succeed where Windows refuses.
  // The mode bits are looked at too, so that the rule also holds for root.
  if (exists && (st.st_mode & 0222) == 0) return Fail(error, WriteStep::ReadOnlyFile, 0);
  if (exists && ::access(target.c_str(), W_OK) != 0) return Fail(error, WriteStep::ReadOnlyFile);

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
    const int code = errno;
    if (temp.Lost()) return Fail(error, WriteStep::Lock, 0);
    if (exists && (code == EACCES || code == EPERM || code == EROFS))
      return WriteInPlace(target, data, want, from != nullptr, error);
    return Fail(error, WriteStep::TemporaryFile, code);
  }
  if (want.known) ApplyAttributes(temp.fd(), want);
  // The file stays open, and so locked, until it has its final name: a clean-up elsewhere
  // would take it otherwise. On any failure the temporary file is removed.
  if (::fchmod(temp.fd(), want.mode) != 0) return Fail(error, WriteStep::TemporaryFile);
  if (!WriteAll(temp.fd(), data)) return Fail(error, WriteStep::Write);
  if (::fsync(temp.fd()) != 0) return Fail(error, WriteStep::Sync);
  // A program that ignores the lock may have removed the file meanwhile, or put another in its
  // place, which the rename would then put in place of the file.
  if (!temp.StillNamed()) return Fail(error, WriteStep::Lock, 0);
  if (::rename(temp.path().c_str(), target.c_str()) != 0) return Fail(error, WriteStep::Rename);
  temp.Keep();
  const int closed = temp.Close() ? 0 : errno;
  if (!SyncFolder(folder)) return Fail(error, WriteStep::Sync);
  return closed == 0 || Fail(error, WriteStep::Write, closed);
}

}  // namespace

bool IsOwnTemporaryFileName(std::string_view name) { return IsNameOf(kTempPrefix, name); }

namespace {

// What becomes of a leftover that take looked at.
enum class Leftover { Keep, Remove, SetAside };

// Calls take(fd, status, name) for each entry of folder whose name passes isCandidate and
// that is a leftover (see ClaimLeftover), with the leftover locked; take says whether it stays,
// goes, or is set aside under its name and ".bad". Returns how many were removed.
template <typename Take>
int ForEachLeftover(const std::string& folder, bool (*isCandidate)(std::string_view),
                    const Take& take) {
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isCandidate(entry->d_name)) continue;
    struct stat held {};
    const int fd = ClaimLeftover(dfd, entry->d_name, held);
    if (fd < 0) continue;
    const Leftover done = take(fd, held, entry->d_name);
    if (done == Leftover::Remove && ::unlinkat(dfd, entry->d_name, 0) == 0) ++removed;
    if (done == Leftover::SetAside)
      ::renameat(dfd, entry->d_name, dfd, (std::string(entry->d_name) + ".bad").c_str());
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

bool IsJournalName(std::string_view name) { return IsNameOf(kJournalPrefix, name); }

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& folder) {
  return ForEachLeftover(folder, IsOwnTemporaryFileName,
                         [](int, const struct stat&, const char*) { return Leftover::Remove; });
}

namespace {

// Reads the journal fd (st its status) whole, but only when its head and the file it names
// agree on its size; why not, otherwise. Nothing is read, and nothing said, for a journal cut
// short or one whose file is gone or another file now: it only goes.
std::string ReadJournal(int fd, const struct stat& st, std::string& bytes) {
  char head[256];
  ssize_t n;
  while ((n = ::pread(fd, head, sizeof head, 0)) < 0 && errno == EINTR) {
  }
  if (n < 0) return std::string("読めません: ") + std::strerror(errno);
  const std::string_view read(head, static_cast<std::size_t>(n));
  JournalHead h;
  if (!ParseJournalHead(read, h)) {
    // A write killed before its head was whole: it had not touched its file yet.
    const std::size_t common = std::min(read.size(), kJournalMagic.size());
    if (static_cast<std::size_t>(n) < sizeof head &&
        read.substr(0, common) == kJournalMagic.substr(0, common))
      return {};
    return "記録の形ではありません";
  }
  const auto size = static_cast<unsigned long long>(st.st_size);
  if (h.pathSize == 0 || h.pathSize >= PATH_MAX || h.previousSize > kJournalContentLimit ||
      h.newSize > kJournalContentLimit - h.previousSize)
    return "大きすぎます";
  const unsigned long long whole = h.length + h.pathSize + h.previousSize + h.newSize;
  if (size < whole) return {};  // cut short: the write ended before it touched its file
  if (size > whole) return "大きさが記録と合いません";
  // The file it names: a rewrite leaves it at the new size, or between the previous size and
  // the larger of the two.
  std::string path(static_cast<std::size_t>(h.pathSize), '\0');
  if (::pread(fd, path.data(), path.size(), static_cast<off_t>(h.length)) !=
      static_cast<ssize_t>(path.size()))
    return "読めません";
  struct stat target {};
  if (::lstat(path.c_str(), &target) != 0 && (errno == ENOENT || errno == ENOTDIR))
    return {};  // the file is gone: nothing to put back
  if (S_ISREG(target.st_mode)) {
    const auto now = static_cast<unsigned long long>(target.st_size);
    if (now != h.newSize && (now < h.previousSize || now > std::max(h.previousSize, h.newSize)))
      return {};  // another file now, which Recover would leave alone
  }
  if (!ReadAll(fd, bytes)) return "読めません";
  return {};
}

}  // namespace

int RecoverInterruptedRewrites() {
  int restored = 0;
  // No journal may keep the tool from starting: whatever goes wrong here leaves it for later.
  try {
    const std::string folder = UsableStateFolder(false);
    if (folder.empty()) return 0;
    ForEachLeftover(folder, IsJournalName, [&](int fd, const struct stat& st, const char* name) {
      // Not this user's, or with a second name that may be another user's file: left alone.
      if (st.st_uid != ::geteuid() || st.st_nlink != 1) return Leftover::Keep;
      std::string bytes;
      Journal journal;
      const std::string problem = ReadJournal(fd, st, bytes);
      if (!problem.empty() || (!bytes.empty() && !ParseJournal(bytes, journal))) {
        const std::string why = problem.empty() ? "中身が記録と合いません" : problem;
        std::fprintf(stderr, "tavicust: %s/%s: %s。%s.bad として残します\n", folder.c_str(), name,
                     why.c_str(), name);
        return Leftover::SetAside;
      }
      if (bytes.empty()) return Leftover::Remove;  // its file is another one now
      const Recovery done = Recover(journal);
      if (done == Recovery::Restored) ++restored;
      return done == Recovery::KeepJournal ? Leftover::Keep : Leftover::Remove;
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavicust: 書き込みの記録を戻せませんでした: %s\n", e.what());
  }
  return restored;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, WriteError* error) {
  return WriteFile(path, data, nullptr, error);
}

bool WriteFileAtomicWithMode(const std::string& path, std::string_view data, unsigned mode,
                             WriteError* error) {
  const Attributes want{true, static_cast<mode_t>(mode & 07777), ::geteuid(), ::getegid()};
  return WriteFile(path, data, &want, error);
}

bool CopyFileAtomic(const std::string& source, const std::string& target, WriteError* error) {
  auto unreadable = [&](int code) {
    if (error) *error = WriteError{WriteStep::Read, code, source};
    return false;
  };
  int fd = OpenRegularFileForReading(source);
  if (fd < 0) return unreadable(errno);
  std::string bytes;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && ReadAll(fd, bytes);
  const int code = errno;
  ::close(fd);
  if (!ok) return unreadable(code);
  // A copy is a kept version, not the file itself: no set-id or sticky bit goes with it.
  Attributes from = AttributesOf(st);
  from.mode &= 0777;
  return WriteFile(target, bytes, &from, error);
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
