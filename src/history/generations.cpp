// Generations of the client's files in the state folder.
#include "history/generations.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/ownfolder.h"
#include "platform/readfile.h"
#include "platform/unicode.h"
#include "profile/privateprofile.h"

namespace {

// Keeps earlier copies of a client's file under the user's state folder, so that a write can be
// taken back. FileGenerations stores the current bytes before a write and hands out a
// PendingGeneration, whose destructor deletes the copy again unless Keep has confirmed it. The
// order is therefore take, write, keep, and both Restore and CommitKeepingGeneration follow it.
// Copies lie in one folder per client with a subfolder per file name, numbered by sequence, and
// old ones are pruned only when a pending copy is confirmed.
constexpr const char* kClientNoteName = "client.txt";
constexpr std::size_t kTailLimit = 32;  // bytes of the readable part of a folder name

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

// A folder of this user's, created with mode 0700 when missing; false for anything else.
bool OwnFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder is refused even if its target
  // belongs to this user.
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// "000017-20250314T101500Z": the sequence number, then when the generation was kept (UTC).
std::string GenerationName(std::uint64_t sequence, std::time_t when) {
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  char name[64];
  // Six digits are a minimum width. Larger numbers simply grow longer, and since sorting uses the
  // parsed number, the order still holds.
  std::snprintf(name, sizeof name, "%06llu-%s", static_cast<unsigned long long>(sequence), stamp);
  return name;
}

bool ParseGenerationName(const char* name, Generation& out) {
  unsigned long long sequence = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
  // %n is not counted in sscanf's result, so a full match gives 7, and length then shows whether
  // anything follows the "Z". The first character is tested separately because %llu would also
  // accept leading blanks or a sign.
  if (std::sscanf(name, "%llu-%4d%2d%2dT%2d%2d%2dZ%n", &sequence, &year, &month, &day, &hour,
                  &minute, &second, &length) != 7 ||
      name[length] != '\0' || name[0] < '0' || name[0] > '9')
    return false;
  std::tm utc{};
  // tm counts years from 1900 and months from 0, so 20250314 becomes tm_year 125, tm_mon 2 and
  // tm_mday 14.
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  out.sequence = sequence;
  // The stamp is UTC; mktime would read it as local time and shift it by the zone's offset.
  out.time = ::timegm(&utc);
  return true;
}

// The generations in folder, newest first.
std::vector<Generation> ListFolder(const std::string& folder) {
  std::vector<Generation> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (const dirent* entry = ::readdir(dir)) {
    Generation g;
    struct stat st {};
    if (!ParseGenerationName(entry->d_name, g)) continue;
    g.path = folder + "/" + entry->d_name;
    // Links, folders and entries that vanished since readdir are skipped, so later steps see only
    // regular files.
    if (::lstat(g.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    g.size = static_cast<std::uint64_t>(st.st_size);
    g.mode = st.st_mode & 07777;
    g.keptNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.push_back(std::move(g));
  }
  ::closedir(dir);
  // Sorted by sequence and not by time, so a clock that was set back cannot reorder the
  // generations. Prune and the numbering in FileGenerations::Keep depend on the newest being
  // first.
  std::sort(out.begin(), out.end(),
            [](const Generation& a, const Generation& b) { return a.sequence > b.sequence; });
  return out;
}

void Prune(const std::string& folder) {
  const std::vector<Generation> all = ListFolder(folder);
  for (std::size_t i = kGenerationLimit; i < all.size(); ++i) ::unlink(all[i].path.c_str());
}

// Whether the file holds exactly bytes; read by pieces, so a large file is never held whole
// beside them.
bool FileHolds(const std::string& path, std::string_view bytes) {
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return false;
  struct stat st {};
  // A different size settles the question without reading anything.
  bool same = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == bytes.size();
  std::vector<char> piece(std::size_t{1} << 16);
  std::size_t at = 0;
  while (same) {
    const ssize_t n = ::pread(fd, piece.data(), piece.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file counts as equal only when all the expected bytes have been compared; an empty
      // file therefore matches empty bytes.
      same = n == 0 && at == bytes.size();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    // The length test must come first: a file that grew since fstat would otherwise make memcmp
    // read past the end of bytes.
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

PendingGeneration::~PendingGeneration() { Drop(); }

PendingGeneration::PendingGeneration(PendingGeneration&& other) noexcept
    : path_(std::move(other.path_)), folder_(std::move(other.folder_)) {
  // A moved-from string may still hold text, and then the other object's destructor would delete
  // the file that now belongs to this one.
  other.path_.clear();
}

PendingGeneration& PendingGeneration::operator=(PendingGeneration&& other) noexcept {
  // Without this test a self-assignment would delete the object's own file in Drop.
  if (this != &other) {
    Drop();
    path_ = std::move(other.path_);
    folder_ = std::move(other.folder_);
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

std::vector<Generation> FileGenerations::List() const { return ListFolder(Folder()); }

PendingGeneration FileGenerations::Take() const {
  // stat follows links, so for a linked file the target's bytes and mode are kept. A missing,
  // unreadable or non-regular file gives an empty handle, on which Keep and Drop do nothing.
  struct stat st {};
  std::string bytes;
  if (::stat(filePath_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !ReadFileBytes(filePath_, bytes))
    return {};
  return Keep(bytes, st.st_mode & 07777);
}

PendingGeneration FileGenerations::Take(std::string_view next) const {
  struct stat st {};
  std::string bytes;
  if (::stat(filePath_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !ReadFileBytes(filePath_, bytes) || bytes == next)
    return {};
  return Keep(bytes, st.st_mode & 07777);
}

PendingGeneration FileGenerations::Keep(const std::string& bytes, unsigned mode) const {
  // The state folder itself is made by the platform layer; it and every folder below must be
  // this user's, so that nobody else can read or swap the kept bytes.
  const std::string root = OwnStateFolder();
  // Checked from the outside in, because mkdir creates one level at a time.
  if (fileName_.empty() || !OwnFolder(root) || !OwnFolder(clientFolder_)) return {};
  // The folder name holds only a hash and a shortened name; the note records the full client path.
  // It is rewritten only when missing or different, and a failed write does not stop the
  // generation from being kept.
  const std::string note = clientFolder_ + "/" + kClientNoteName;
  std::string noted;
  if (!ReadFileBytes(note, noted) || noted != clientPath_ + "\n")
    WriteFileAtomicWithMode(note, clientPath_ + "\n", 0600);
  const std::string folder = Folder();
  if (!OwnFolder(folder)) return {};
  const std::vector<Generation> present = ListFolder(folder);
  // With 5, 4 and 3 present the next number is 6; an empty folder starts at 1.
  const std::uint64_t sequence = present.empty() ? 1 : present.front().sequence + 1;
  const std::string path = folder + "/" + GenerationName(sequence, std::time(nullptr));
  if (!WriteFileAtomicWithMode(path, bytes, mode)) return {};
  return PendingGeneration(path, folder);
}

bool FileGenerations::Restore(const Generation& generation) const {
  std::string bytes;
  if (!ReadFileBytes(generation.path, bytes)) return false;
  // The bytes are already in memory here, which matters because confirming the new copy may prune
  // the very generation being restored. If the write fails, the destructor removes the copy.
  PendingGeneration replaced = Take(bytes);
  struct stat st {};
  const bool exists = ::stat(filePath_.c_str(), &st) == 0;
  // A file that is gone comes back with the mode it had when the generation was kept.
  const bool written = exists ? WriteFileAtomic(filePath_, bytes)
                              : WriteFileAtomicWithMode(filePath_, bytes, generation.mode);
  if (!written) return false;
  replaced.Keep(bytes);
  return true;
}

bool CommitKeepingGeneration(ProfileDocument& document, const std::string& filePath) {
  // Taken before Commit so the file on disk can be compared with what is about to replace it; when
  // they are equal no copy is made.
  const std::string next = document.Bytes();
  PendingGeneration previous = FileGenerations(filePath).Take(next);
  if (!document.Commit()) return false;
  previous.Keep(next);
  return true;
}
