// The search for client installations: the places prefixes live in and a walk of drive_c
// that opens each folder relative to its parent and never follows a link.
#include "wine/discovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPromise>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include "platform/background.h"
#include "platform/readfile.h"
#include "wine/wineprefix.h"

namespace fs = std::filesystem;

namespace {

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 'a' - 'A') : c; }

// True when name equals lower (an ASCII name in lower case) in any letter case.
bool EqualsFolded(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() &&
         std::equal(name.begin(), name.end(), lower.begin(),
                    [](char a, char b) { return FoldedAscii(a) == b; });
}

// The path with every link resolved; none when it does not exist.
std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a folder that are folders (links to folders included), in name order.
std::vector<std::string> SubfoldersOf(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_directory(ec)) found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

std::string_view TrimmedRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A YAML scalar as written after "key:" on one line: double-quoted (with backslash escapes),
// single-quoted ('' for a quote) or plain (up to a " #" comment). None for a null ("~",
// "null"), an empty value or a comment alone.
std::optional<std::string> ScalarValue(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.empty() || text.front() == '#') return std::nullopt;
  std::string value;
  if (text.front() == '"') {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] == '"') return value;
      if (text[i] == '\\' && i + 1 < text.size()) {
        const char escaped = text[++i];
        value += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped;
      } else {
        value += text[i];
      }
    }
    return std::nullopt;  // no closing quote
  }
  if (text.front() == '\'') {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] != '\'') {
        value += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '\'') {
        value += '\'';
        ++i;
      } else {
        return value;
      }
    }
    return std::nullopt;
  }
  if (const std::size_t comment = text.find(" #"); comment != text.npos)
    text = text.substr(0, comment);
  text = TrimmedRight(text);
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL")
    return std::nullopt;
  return std::string(text);
}

// The key of a "key: value" line and what follows the colon; none for other lines.
std::optional<std::pair<std::string_view, std::string_view>> KeyAndRest(std::string_view line) {
  std::size_t colon = 0;
  while ((colon = line.find(':', colon)) != line.npos) {
    if (colon + 1 == line.size() || line[colon + 1] == ' ' || line[colon + 1] == '\t') break;
    ++colon;
  }
  if (colon == line.npos) return std::nullopt;
  std::string_view key = TrimmedRight(line.substr(0, colon));
  if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'') && key.back() == key.front())
    key = key.substr(1, key.size() - 2);
  return std::pair{key, line.substr(colon + 1)};
}

// The first MiB of a file (a game file is a few hundred bytes); "" for anything but a regular
// file, checked on what was opened, so a file swapped for a FIFO meanwhile cannot block.
std::string FileText(const std::string& path) {
  constexpr std::size_t kLargest = 1 << 20;
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return {};
  std::string text(kLargest, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(filled);
  return text;
}

// One prefix's drive_c walked folder by folder. Each folder is opened relative to the one above
// with O_NOFOLLOW, so no link is followed even if one replaces a folder during the walk, and
// the depth bound keeps the number of open folders small.
class DriveWalk {
 public:
  DriveWalk(const std::string& prefix, const SearchCanceled& canceled,
            std::vector<ClientInstallation>& found)
      : prefix_(prefix), setUp_(WinePrefixUsable(prefix)), canceled_(canceled), found_(found) {}

  void Run(const std::string& driveC) {
    const int fd = ::open(driveC.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    std::string path = driveC;
    Walk(fd, path, 0);
  }

 private:
  // Looks into the folder open as fd (which it closes) at path, depth levels below drive_c.
  // The entries are read with getdents64 into a buffer on the stack: a DIR stream would cost
  // a buffer allocation, an fstat and two fcntl calls per folder, nearly doubling the walk.
  void Walk(int fd, std::string& path, int depth) {
    if (canceled_ && canceled_()) {
      ::close(fd);
      return;
    }
    bool ini = false, tavi = false, taviQ = false;
    alignas(dirent64) char buffer[8192];
    ssize_t filled = 0;
    while ((filled = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < filled;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) type = TypeAt(fd, entry->d_name);
        if (type == DT_DIR) {
          if (depth >= kInstallationSearchDepth || (depth == 0 && EqualsFolded(name, "windows")))
            continue;
          const int sub =
              ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub < 0) continue;  // unreadable, or replaced by a link meanwhile
          const std::size_t length = path.size();
          path += '/';
          path += name;
          Walk(sub, path, depth + 1);
          path.resize(length);
          continue;
        }
        if (type != DT_REG && type != DT_LNK) continue;
        bool* flag = EqualsFolded(name, "tavi.ini")    ? &ini
                     : EqualsFolded(name, "tavi.exe")  ? &tavi
                     : EqualsFolded(name, "taviq.exe") ? &taviQ
                                                       : nullptr;
        // A linked file counts when it leads to a file.
        if (flag && (type == DT_REG || IsFileAt(fd, entry->d_name))) *flag = true;
      }
    }
    ::close(fd);
    if (ini && (tavi || taviQ)) found_.push_back({path, prefix_, tavi, taviQ, setUp_});
  }

  static unsigned char TypeAt(int dirFd, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return S_ISDIR(st.st_mode)   ? DT_DIR
           : S_ISREG(st.st_mode) ? DT_REG
           : S_ISLNK(st.st_mode) ? DT_LNK
                                 : DT_UNKNOWN;
  }

  static bool IsFileAt(int dirFd, const char* name) {
    struct stat st {};
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
  }

  const std::string& prefix_;
  const bool setUp_;
  const SearchCanceled& canceled_;
  std::vector<ClientInstallation>& found_;
};

bool ByFolder(const ClientInstallation& a, const ClientInstallation& b) {
  // Of one folder reached from two prefixes (one inside the other's drive_c), the nearer
  // prefix, the longer path, comes first and stays.
  if (a.folder != b.folder) return a.folder < b.folder;
  return a.prefix.size() > b.prefix.size();
}

}  // namespace

DiscoveryPlaces DiscoveryPlaces::FromEnvironment() {
  const auto variable = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  DiscoveryPlaces places;
  places.home = variable("HOME");
  places.winePrefix = variable("WINEPREFIX");
  places.xdgDataHome = variable("XDG_DATA_HOME");
  if (places.xdgDataHome.empty() || places.xdgDataHome.front() != '/')
    places.xdgDataHome = places.home.empty() ? "" : places.home + "/.local/share";
  places.xdgConfigHome = variable("XDG_CONFIG_HOME");
  if (places.xdgConfigHome.empty() || places.xdgConfigHome.front() != '/')
    places.xdgConfigHome = places.home.empty() ? "" : places.home + "/.config";
  return places;
}

std::optional<std::string> LutrisGamePrefix(std::string_view yaml, const std::string& home) {
  bool inGame = false;
  std::size_t blockIndent = 0;
  while (!yaml.empty()) {
    const std::size_t end = yaml.find('\n');
    std::string_view line = yaml.substr(0, end);
    yaml = end == yaml.npos ? std::string_view() : yaml.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::string_view content = line.substr(indent);
    if (content.empty() || content.front() == '#') continue;
    const auto keyed = KeyAndRest(content);
    if (indent == 0) {
      // "game:" opens a block of its own; any other key at the left margin closes it.
      inGame = keyed && keyed->first == "game" && !ScalarValue(keyed->second);
      blockIndent = 0;
      continue;
    }
    if (!inGame) continue;
    if (blockIndent == 0) blockIndent = indent;
    if (indent != blockIndent || !keyed || keyed->first != "prefix") continue;
    std::optional<std::string> value = ScalarValue(keyed->second);
    if (!value) return std::nullopt;
    if (*value == "~" || value->starts_with("~/")) {
      if (home.empty()) return std::nullopt;
      *value = home + value->substr(1);
    }
    if (value->empty() || value->front() != '/') return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::vector<std::string> UserWinePrefixes(const DiscoveryPlaces& places) {
  std::vector<std::string> candidates;
  const auto children = [&candidates](const std::string& folder) {
    if (folder.empty()) return;
    for (std::string& child : SubfoldersOf(folder)) candidates.push_back(std::move(child));
  };
  const std::string& home = places.home;
  if (!places.winePrefix.empty()) candidates.push_back(places.winePrefix);
  if (!home.empty()) candidates.push_back(home + "/.wine");
  if (!places.xdgDataHome.empty()) {
    children(places.xdgDataHome + "/wineprefixes");
    children(places.xdgDataHome + "/bottles/bottles");
  }
  if (!home.empty()) children(home + "/.var/app/com.usebottles.bottles/data/bottles/bottles");
  for (const std::string& games :
       {places.xdgConfigHome.empty() ? "" : places.xdgConfigHome + "/lutris/games",
        places.xdgDataHome.empty() ? "" : places.xdgDataHome + "/lutris/games"}) {
    if (games.empty()) continue;
    std::vector<std::string> files;
    std::error_code ec;
    // What each name is, is judged when it is opened.
    for (const auto& entry : fs::directory_iterator(games, ec))
      if (entry.path().extension() == ".yml") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
      if (auto prefix = LutrisGamePrefix(FileText(file), home)) candidates.push_back(*prefix);
  }
  if (!home.empty()) {
    children(home + "/Games");
    children(home + "/.PlayOnLinux/wineprefix");
    children(home + "/.cxoffice");
  }
  std::vector<std::string> prefixes;
  std::set<std::string> seen;
  for (const std::string& candidate : candidates) {
    std::optional<std::string> real = RealPath(candidate);
    if (!real || !IsFolder(*real + "/drive_c") || !seen.insert(*real).second) continue;
    prefixes.push_back(std::move(*real));
  }
  return prefixes;
}

std::vector<ClientInstallation> FindInstallationsInPrefix(const std::string& prefix,
                                                          const SearchCanceled& canceled) {
  std::vector<ClientInstallation> found;
  std::optional<std::string> real = RealPath(prefix);
  std::optional<std::string> driveC = real ? RealPath(*real + "/drive_c") : std::nullopt;
  if (!driveC) return found;
  DriveWalk(*real, canceled, found).Run(*driveC);
  std::sort(found.begin(), found.end(), ByFolder);
  return found;
}

std::vector<ClientInstallation> FindClientInstallations(const DiscoveryPlaces& places,
                                                        const SearchCanceled& canceled) {
  // The time goes into the kernel's reading of folders, so prefixes are walked on a few
  // threads at once, each taking the next prefix not yet taken.
  constexpr unsigned kMostThreads = 4;
  const std::vector<std::string> prefixes = UserWinePrefixes(places);
  std::vector<std::vector<ClientInstallation>> perPrefix(prefixes.size());
  std::atomic<std::size_t> next{0};
  const auto walk = [&] {
    for (std::size_t i = next++; i < prefixes.size(); i = next++) {
      if (canceled && canceled()) return;
      // Memory running out in one prefix's walk costs that prefix's answer only; an
      // exception must not leave a thread.
      try {
        perPrefix[i] = FindInstallationsInPrefix(prefixes[i], canceled);
      } catch (const std::exception&) {
        perPrefix[i].clear();
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(
      {kMostThreads, std::max(1u, std::thread::hardware_concurrency()), prefixes.size()});
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < helpers; ++t) threads.emplace_back(walk);
    walk();
  }
  std::vector<ClientInstallation> found;
  for (auto& one : perPrefix) std::move(one.begin(), one.end(), std::back_inserter(found));
  std::sort(found.begin(), found.end(), ByFolder);
  found.erase(std::unique(found.begin(), found.end(),
                          [](const ClientInstallation& a, const ClientInstallation& b) {
                            return a.folder == b.folder;
                          }),
              found.end());
  // The prefix the environment names comes first, then the default one, then the rest by the
  // prefix's name; within a prefix by folder.
  const auto real = [](const std::string& path) {
    return path.empty() ? std::string() : RealPath(path).value_or(std::string());
  };
  const std::string environment = real(places.winePrefix);
  const std::string standard = places.home.empty() ? "" : real(places.home + "/.wine");
  const auto rank = [&](const ClientInstallation& i) {
    return !environment.empty() && i.prefix == environment ? 0
           : !standard.empty() && i.prefix == standard     ? 1
                                                           : 2;
  };
  const auto name = [](const std::string& prefix) {
    std::string last = fs::path(prefix).filename().string();
    std::transform(last.begin(), last.end(), last.begin(), FoldedAscii);
    return last;
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const ClientInstallation& a, const ClientInstallation& b) {
                     const int ra = rank(a), rb = rank(b);
                     if (ra != rb) return ra < rb;
                     if (ra < 2 || a.prefix == b.prefix) return false;
                     const std::string na = name(a.prefix), nb = name(b.prefix);
                     return na != nb ? na < nb : a.prefix < b.prefix;
                   });
  return found;
}

QFuture<std::vector<ClientInstallation>> FindClientInstallationsInBackground(
    DiscoveryPlaces places) {
  // The pool thread holds the promise, so the caller may drop the future at any time.
  auto promise = std::make_shared<QPromise<std::vector<ClientInstallation>>>();
  QFuture<std::vector<ClientInstallation>> future = promise->future();
  promise->start();
  // On the tool's own threads, which the end of the program does not wait for.
  RunInBackground([promise, places = std::move(places)] {
    std::vector<ClientInstallation> found;
    try {
      found = FindClientInstallations(places, [&promise] { return promise->isCanceled(); });
    } catch (const std::exception& e) {
      // Memory or threads running out: the dialog offers nothing, the rest goes on.
      std::fprintf(stderr, "tavicust: the search for client installations failed: %s\n", e.what());
      found.clear();
    }
    promise->addResult(std::move(found));
    promise->finish();
  });
  return future;
}
