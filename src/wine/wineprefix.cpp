// Wine prefixes: which one a folder belongs to and how its drive links name a path.
#include "wine/wineprefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDebianWineLoader = "/usr/lib/wine/wine64";

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The path with every link resolved as far as it exists, without "." and "..".
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p.lexically_normal() : r;
}

// The rest of path below base, or none when path does not lie in base.
std::optional<fs::path> Below(const fs::path& path, const fs::path& base) {
  auto b = base.begin(), p = path.begin();
  for (; b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // the empty last element of a base with a trailing '/'
    if (p == path.end() || *p != *b) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}

}  // namespace

std::string DefaultWinePrefix() {
  if (const char* env = std::getenv("WINEPREFIX"); env && *env) {
    std::string prefix = env;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    return prefix;
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.wine";
}

std::string WinePrefixOf(const std::string& folder) {
  fs::path dir = fs::path(folder).lexically_normal();
  if (!dir.empty() && !dir.has_filename()) dir = dir.parent_path();
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    if (p != dir && IsDirectory(p / "dosdevices")) return p.string();
    if (p == p.parent_path()) break;
  }
  return DefaultWinePrefix();
}

bool WinePrefixUsable(const std::string& prefix) {
  struct stat st {};
  return !prefix.empty() && ::stat((prefix + "/system.reg").c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

std::vector<WineDrive> WineDrives(const std::string& prefix) {
  fs::path devices = fs::path(prefix) / "dosdevices";
  std::vector<WineDrive> drives;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(devices, ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() != 2 || name[1] != ':' || name[0] < 'a' || name[0] > 'z') continue;
    std::error_code linkError;
    fs::path link = fs::read_symlink(entry.path(), linkError);
    if (linkError) continue;
    drives.push_back({name[0], Resolved(link.is_absolute() ? link : devices / link).string()});
  }
  std::sort(drives.begin(), drives.end(),
            [](const WineDrive& a, const WineDrive& b) { return a.letter < b.letter; });
  return drives;
}

std::optional<std::string> WindowsPathIn(const std::string& prefix, const std::string& path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  fs::path target = Resolved(path);
  std::optional<std::string> best;
  std::size_t bestDepth = 0;
  for (const WineDrive& drive : WineDrives(prefix)) {
    const fs::path root = drive.root;
    auto rest = Below(target, root);
    if (!rest) continue;
    std::size_t depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    // The drive nearest the path wins; of two drives on one folder, the first letter.
    if (best && depth <= bestDepth) continue;
    std::string form(1, static_cast<char>(drive.letter - 'a' + 'A'));
    form += ":";
    for (const auto& part : *rest) {
      if (part.empty()) continue;
      form += '\\';
      form += part.string();
    }
    if (form.size() == 2) form += '\\';
    best = form;
    bestDepth = depth;
  }
  if (best && path.back() == '/' && best->back() != '\\') *best += '\\';
  return best;
}

std::string WineLoader() {
  std::string wine = FindOnPath("wine");
  if (!wine.empty()) return wine;
  // TAVICUST_WINE_LOADER names another loader in place of Debian's; set empty, none.
  const char* other = std::getenv("TAVICUST_WINE_LOADER");
  const std::string loader = other ? other : kDebianWineLoader;
  return !loader.empty() && ::access(loader.c_str(), X_OK) == 0 ? loader : std::string();
}

std::vector<std::pair<std::string, std::string>> WineEnvironment(const std::string& prefix) {
  return {{"WINEPREFIX", prefix},
          {"WINEDEBUG", "-all"},
          {"LANG", "ja_JP.UTF-8"},
          {"LC_ALL", "ja_JP.UTF-8"}};
}
