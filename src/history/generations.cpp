// Generations of the client's files in the state folder.
#include "history/generations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>

#include "platform/atomicfile.h"
#include "platform/ownfolder.h"
#include "platform/readfile.h"
#include "platform/unicode.h"
#include "profile/privateprofile.h"

namespace {

constexpr const char* kClientNoteName = "client.txt";
constexpr const char* kClientLockName = "lock";  // held by the instance editing the client
constexpr std::size_t kTailLimit = 32;           // bytes of the readable part of a folder name

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The real path of the folder that holds filePath, or the folder as given when it has none.
std::string RealFolderOf(const std::string& filePath) {
  const auto slash = filePath.rfind('/');
  // A bare file name means the current folder, and a file directly under "/" leaves an empty
  // string that has to become "/" again.
  std::string folder = slash == std::string::npos ? "." : filePath.substr(0, slash);
  if (folder.empty()) folder = "/";
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved)) return resolved;
  return WithoutTrailingSlash(folder);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The opened folder name of parent (a descriptor, or AT_FDCWD for a path), created with mode
// 0700 when missing and create is set: -1 with problem set when it is not a folder of this
// user's that only this user may write. -1 with problem empty when it does not exist and
// create is not set.
int OpenOwnFolderAt(int parent, const std::string& name, const std::string& shown, bool create,
                    std::string& problem) {
  if (create && ::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = shown + " を作れません: " + std::strerror(errno);
    return -1;
  }
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      problem = err == ENOENT && !create ? "" : shown + " を開けません: " + std::strerror(err);
    else
      problem = OwnFolderProblem(shown, true, st.st_mode, st.st_uid);
    if (problem.empty() && (create || err != ENOENT))
      problem = shown + " を開けません: " + std::strerror(err);
    return -1;
  }
  struct stat st {};
  problem = ::fstat(fd, &st) == 0 ? OwnFolderProblem(shown, true, st.st_mode, st.st_uid)
                                  : shown + " を開けません: " + std::strerror(errno);
  if (!problem.empty()) {
    ::close(fd);
    return -1;
  }
  // A folder of ours that others may read (made by an older version, or by hand): the kept
  // copies hold the client's account settings, so it is closed to them.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0700);
  return fd;
}

// A descriptor that closes itself.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Random letters and digits, as many as the temporary names of atomic writes have.
std::string RandomLetters(std::size_t count) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char raw[16] = {};
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    // No random source: the process id and the clock make names that differ just the same.
    const auto seed = static_cast<std::uint64_t>(::getpid()) * 1000003u ^
                      static_cast<std::uint64_t>(std::time(nullptr)) ^
                      reinterpret_cast<std::uintptr_t>(&raw);
    for (std::size_t i = 0; i < sizeof raw; ++i)
      raw[i] = static_cast<unsigned char>(seed >> (i % 8 * 8)) + static_cast<unsigned char>(i * 37);
  }
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += kLetters[raw[i % sizeof raw] % 62];
  return out;
}

// Writes bytes as the file name in the folder dfd: a new temporary file created exclusively,
// never through a link, synced, given mode, then renamed to name. An existing name is replaced
// only when replace is set (a link there is then replaced itself, never written through).
// False with problem set on any failure; nothing is left behind then.
bool WriteNewFileAt(int dfd, const std::string& name, std::string_view bytes, unsigned mode,
                    bool replace, std::string& problem) {
  std::string temp;
  int fd = -1;
  // The folder is held shared until the new file is locked: the clean-up of leftovers needs it
  // exclusively, so it never takes a file that is made but not locked yet.
  for (int i = 0; i < 1000 && ::flock(dfd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++i)
    ::usleep(1000);
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = ".tavicust-" + RandomLetters(6);  // the name the clean-up of leftovers knows
    fd = ::openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    problem = std::strerror(errno);
    ::flock(dfd, LOCK_UN);
    return false;
  }
  // Held locked until it has its name, so that the clean-up of other processes leaves it alone.
  ::flock(fd, LOCK_EX);
  ::flock(dfd, LOCK_UN);
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<std::size_t>(n);
  }
  ok = ok && ::fchmod(fd, static_cast<mode_t>(mode & 0777)) == 0 && ::fsync(fd) == 0;
  if (ok) {
    if (replace) {
      ok = ::renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0;
    } else {
      ok = ::renameat2(dfd, temp.c_str(), dfd, name.c_str(), RENAME_NOREPLACE) == 0;
      if (!ok && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a hard link refuses an existing name the same way.
        ok = ::linkat(dfd, temp.c_str(), dfd, name.c_str(), 0) == 0;
        if (ok) ::unlinkat(dfd, temp.c_str(), 0);
      }
    }
  }
  if (!ok) {
    problem = errno == 0 ? "書き込めません" : std::strerror(errno);
    ::unlinkat(dfd, temp.c_str(), 0);
  }
  ::close(fd);
  if (ok) ::fsync(dfd);
  return ok;
}

constexpr struct {
  GenerationAction action;
  const char* word;     // in the generation's name
  const char* caption;  // in the restore list
} kActions[] = {
    {GenerationAction::Save, "save", "保存"},
    {GenerationAction::Reset, "reset", "標準に戻す"},
    {GenerationAction::Repair, "repair", "カラム修復"},
    {GenerationAction::Import, "import", "インポート"},
    {GenerationAction::Restore, "restore", "復元"},
};

constexpr std::size_t kUniqueLength = 8;  // letters that keep names of one second apart

// "000017-20250314T101500Z-k3Xq9aBc-save": the sequence number, when the generation was kept
// (UTC), letters that make the name differ from one another process takes in the same second,
// and the action. Generations kept before the letters and the action were added are named
// by the first two parts alone.
std::string GenerationName(std::uint64_t sequence, std::time_t when, GenerationAction action) {
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  char name[64];
  std::snprintf(name, sizeof name, "%06llu-%s", static_cast<unsigned long long>(sequence), stamp);
  std::string out = std::string(name) + "-" + RandomLetters(kUniqueLength);
  for (const auto& a : kActions)
    if (a.action == action) out += std::string("-") + a.word;
  return out;
}

bool ParseGenerationName(const char* name, Generation& out) {
  // The sequence: digits only, few enough that it never reaches the limit by a parse's overflow.
  std::uint64_t sequence = 0;
  std::size_t digits = 0;
  for (; name[digits] >= '0' && name[digits] <= '9'; ++digits) {
    if (digits >= 12) return false;
    sequence = sequence * 10 + static_cast<std::uint64_t>(name[digits] - '0');
  }
  if (digits == 0 || name[digits] != '-') return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
  const char* stamp = name + digits + 1;
  if (std::sscanf(stamp, "%4d%2d%2dT%2d%2d%2dZ%n", &year, &month, &day, &hour, &minute, &second,
                  &length) != 6 ||
      length != 16)
    return false;
  std::string_view rest(stamp + length);
  GenerationAction action = GenerationAction::None;
  if (!rest.empty()) {
    if (rest.size() < 1 + kUniqueLength || rest[0] != '-') return false;
    for (char c : rest.substr(1, kUniqueLength))
      if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    rest.remove_prefix(1 + kUniqueLength);
    if (!rest.empty()) {
      const auto* found =
          std::find_if(std::begin(kActions), std::end(kActions),
                       [&](const auto& a) { return rest == std::string("-") + a.word; });
      if (found == std::end(kActions)) return false;
      action = found->action;
    }
  }
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  out.sequence = sequence;
  out.time = ::timegm(&utc);
  out.action = action;
  return true;
}

bool Newer(const Generation& a, const Generation& b) {
  return std::tie(a.sequence, a.keptNs, a.path) > std::tie(b.sequence, b.keptNs, b.path);
}

// The generations in the folder dfd (named folder), newest first: of the names, only the
// kGenerationListLimit with the highest numbers are looked at, and of those only plain files
// with one name are taken.
std::vector<Generation> ListFolderAt(int dfd, const std::string& folder) {
  std::vector<Generation> named;
  const int listed = ::openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return named;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return named;
  }
  auto bySequence = [](const Generation& a, const Generation& b) {
    return std::tie(a.sequence, a.path) > std::tie(b.sequence, b.path);
  };
  // A heap of the newest names seen, its oldest on top.
  while (const dirent* entry = ::readdir(dir)) {
    Generation g;
    if (!ParseGenerationName(entry->d_name, g)) continue;
    g.path = entry->d_name;
    if (named.size() == kGenerationListLimit) {
      if (!bySequence(g, named.front())) continue;
      std::pop_heap(named.begin(), named.end(), bySequence);
      named.back() = std::move(g);
    } else {
      named.push_back(std::move(g));
    }
    std::push_heap(named.begin(), named.end(), bySequence);
  }
  ::closedir(dir);
  std::vector<Generation> out;
  for (Generation& g : named) {
    struct stat st {};
    if (::fstatat(dfd, g.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_nlink != 1)
      continue;
    g.path = folder + "/" + g.path;
    g.size = static_cast<std::uint64_t>(st.st_size);
    g.mode = st.st_mode & 0777;
    g.keptNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.push_back(std::move(g));
  }
  std::sort(out.begin(), out.end(), Newer);
  return out;
}

// The generations in folder, newest first (nothing when it is no folder of this user's).
std::vector<Generation> ListFolder(const std::string& folder) {
  std::string problem;
  const Fd dfd(OpenOwnFolderAt(AT_FDCWD, folder, folder, false, problem));
  if (dfd.fd < 0) return {};
  return ListFolderAt(dfd.fd, folder);
}

void Prune(const std::string& folder) {
  const std::vector<Generation> all = ListFolder(folder);
  for (std::size_t i = kGenerationLimit; i < all.size(); ++i) ::unlink(all[i].path.c_str());
}

// A generation or note opened for reading: never through a link, never a FIFO or device, and
// only with one name (a second one could be a file of someone else's linked in).
int OpenOwnFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != ::geteuid()) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

bool ReadOwnFile(const std::string& path, std::string& out, std::size_t limit) {
  out.clear();
  const int fd = OpenOwnFile(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) <= limit;
  if (ok) out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t at = 0;
  while (ok && at < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + at, out.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

// Whether the file holds exactly bytes; read by pieces, so a large file is never held whole
// beside them.
bool FileHolds(const std::string& path, std::string_view bytes) {
  const int fd = OpenOwnFile(path);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == bytes.size();
  std::vector<char> piece(std::size_t{1} << 16);
  std::size_t at = 0;
  while (same) {
    const ssize_t n = ::pread(fd, piece.data(), piece.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && at == bytes.size();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    same = at + got <= bytes.size() && std::memcmp(piece.data(), bytes.data() + at, got) == 0;
    at += got;
  }
  ::close(fd);
  return same;
}

}  // namespace

std::string ClientStateFolderName(const std::string& realClientFolder) {
  // The first 16 hex digits of the hash keep apart clients whose folders share the same last part.
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(realClientFolder),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
  // The folder's last part, for a reader of the state folder: letters, digits, "._-" and,
  // in a name that is UTF-8, every character beyond ASCII; anything else becomes '_'.
  const std::string last = NameOf(realClientFolder);
  const bool utf8 = IsValidUtf8(last);
  std::string tail;
  for (char c : last) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (u >= 0x80 && utf8) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    tail += keep ? c : '_';
  }
  if (tail.size() > kTailLimit) {
    // Moves the cut back to the start of a UTF-8 character. Eleven three-byte characters make 33
    // bytes; bytes 32 and 31 are continuation bytes, so the cut lands at 30 and ten whole
    // characters stay.
    std::size_t cut = kTailLimit;
    while (cut > 0 && (static_cast<unsigned char>(tail[cut]) & 0xC0) == 0x80) --cut;
    tail.resize(cut);
  }
  // The client folder "/" has no last part.
  if (tail.empty()) tail = "root";
  return digest.toStdString() + "-" + tail;
}

const char* GenerationActionCaption(GenerationAction action) {
  for (const auto& a : kActions)
    if (a.action == action) return a.caption;
  return "";
}

bool ReadGeneration(const Generation& generation, std::string& out) {
  return ReadOwnFile(generation.path, out, SIZE_MAX);
}

PendingGeneration::~PendingGeneration() { Drop(); }

PendingGeneration::PendingGeneration(PendingGeneration&& other) noexcept
    : path_(std::move(other.path_)),
      folder_(std::move(other.folder_)),
      problem_(std::move(other.problem_)) {
  other.path_.clear();
}

PendingGeneration& PendingGeneration::operator=(PendingGeneration&& other) noexcept {
  if (this != &other) {
    Drop();
    path_ = std::move(other.path_);
    folder_ = std::move(other.folder_);
    problem_ = std::move(other.problem_);
    other.path_.clear();
  }
  return *this;
}

void PendingGeneration::Drop() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void PendingGeneration::Keep(std::string_view written) {
  if (path_.empty()) return;
  // A copy equal to what was just written holds no earlier state, so it is removed instead of
  // using up a place.
  if (FileHolds(path_, written)) {
    Drop();
    return;
  }
  // Forgetting the path is what confirms the copy: Drop, run by the destructor, then has nothing
  // to delete.
  path_.clear();
  Prune(folder_);
}

FileGenerations::FileGenerations(std::string filePath)
    : filePath_(std::move(filePath)),
      fileName_(NameOf(filePath_)),
      clientPath_(RealFolderOf(filePath_)),
      clientFolder_(UserStateFolder() + "/tavicust/" + ClientStateFolderName(clientPath_)) {}

std::string FileGenerations::Folder() const { return clientFolder_ + "/" + fileName_; }

std::string FileGenerations::ClientLockPath() const {
  std::string problem;
  const Fd client(OpenClientFolder(true, problem));
  return client.fd < 0 ? std::string() : clientFolder_ + "/" + kClientLockName;
}

int FileGenerations::OpenFolder(bool create, std::string& problem) const {
  problem.clear();
  if (fileName_.empty()) return -1;
  const Fd clientFd(OpenClientFolder(create, problem));
  if (clientFd.fd < 0) return -1;
  return OpenOwnFolderAt(clientFd.fd, fileName_, Folder(), create, problem);
}

int FileGenerations::OpenClientFolder(bool create, std::string& problem) const {
  problem.clear();
  const std::string root = UserStateFolder() + "/tavicust";
  if (create) MakeOwnFolders(UserStateFolder());
  const Fd rootFd(OpenOwnFolderAt(AT_FDCWD, root, root, create, problem));
  if (rootFd.fd < 0) return -1;
  Fd clientFd(OpenOwnFolderAt(rootFd.fd, ClientStateFolderName(clientPath_), clientFolder_, create,
                              problem));
  if (clientFd.fd < 0) return -1;
  if (create) {
    // The note that names the client folder, for a reader of the state folder.
    const std::string note = clientPath_ + "\n";
    std::string noted;
    if (!ReadOwnFile(clientFolder_ + "/" + kClientNoteName, noted, PATH_MAX * 2) || noted != note) {
      std::string ignored;
      WriteNewFileAt(clientFd.fd, kClientNoteName, note, 0600, true, ignored);
    }
  }
  const int fd = clientFd.fd;
  clientFd.fd = -1;
  return fd;
}

std::vector<Generation> FileGenerations::List() const {
  std::string problem;
  const Fd dfd(OpenFolder(false, problem));
  if (dfd.fd < 0) return {};
  return ListFolderAt(dfd.fd, Folder());
}

std::string FileGenerations::Problem() const {
  std::string problem;
  const Fd dfd(OpenFolder(false, problem));
  return problem;
}

PendingGeneration FileGenerations::Take(GenerationAction action) const {
  struct stat st {};
  std::string bytes;
  if (::stat(filePath_.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode) || !ReadFileBytes(filePath_, bytes))
    return PendingGeneration::Failed(fileName_ + " を読めません");
  return Keep(bytes, st.st_mode, action);
}

PendingGeneration FileGenerations::Take(std::string_view next, GenerationAction action) const {
  struct stat st {};
  std::string bytes;
  if (::stat(filePath_.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode) || !ReadFileBytes(filePath_, bytes))
    return PendingGeneration::Failed(fileName_ + " を読めません");
  if (bytes == next) return {};
  return Keep(bytes, st.st_mode, action);
}

PendingGeneration FileGenerations::Keep(const std::string& bytes, unsigned mode,
                                        GenerationAction action) const {
  // Every folder on the way must be this user's and closed to others, so that nobody else can
  // read the kept bytes or put a link where the next generation goes.
  std::string problem;
  const Fd dfd(OpenFolder(true, problem));
  if (dfd.fd < 0)
    return PendingGeneration::Failed(problem.empty() ? "保存先がありません" : problem);
  const std::string folder = Folder();
  RemoveStaleTemporaryFiles(folder);
  const std::vector<Generation> present = ListFolderAt(dfd.fd, folder);
  const std::uint64_t newest = present.empty() ? 0 : present.front().sequence;
  if (newest >= kGenerationSequenceLimit)
    return PendingGeneration::Failed(folder + " の世代の番号が上限に達しました");
  // Another process may take the same number meanwhile; the name's letters keep both.
  const std::string name = GenerationName(newest + 1, std::time(nullptr), action);
  // Only the permission bits: a set-id or sticky bit of the client's file is never kept.
  if (!WriteNewFileAt(dfd.fd, name, bytes, mode & 0777, false, problem))
    return PendingGeneration::Failed(problem);
  return PendingGeneration(folder + "/" + name, folder);
}

bool FileGenerations::Restore(const Generation& generation, std::string* problem,
                              WriteError* error) const {
  auto fail = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  std::string bytes;
  if (!ReadGeneration(generation, bytes)) return fail("この世代を読めません");
  PendingGeneration replaced = Take(bytes, GenerationAction::Restore);
  // The present bytes are kept first, or nothing is done: a restore never loses them.
  if (!replaced.Holds() && !replaced.Problem().empty())
    return fail(kNotKeptText + replaced.Problem());
  struct stat st {};
  const bool exists = ::stat(filePath_.c_str(), &st) == 0;
  bool written = false;
  if (exists) {
    written = WriteFileAtomic(filePath_, bytes, error);
  } else {
    // A file that is gone comes back with at most the mode it had, within the umask; one that
    // was not executable never gets more than a new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    unsigned mode = generation.mode & 0777 & ~static_cast<unsigned>(mask);
    if ((generation.mode & 0111) == 0) mode &= 0666;
    written = WriteFileAtomicWithMode(filePath_, bytes, mode, error);
  }
  if (!written) return fail(fileName_ + " に書き込めません");
  replaced.Keep(bytes);
  return true;
}

bool CommitKeepingGeneration(ProfileDocument& document, const std::string& filePath,
                             GenerationAction action, std::string* notKept, WriteError* error) {
  const std::string next = document.Bytes();
  PendingGeneration previous = FileGenerations(filePath).Take(next, action);
  if (notKept) *notKept = previous.Problem();
  if (!document.Commit(error)) return false;
  previous.Keep(next);
  return true;
}
