// Typed folders to Linux paths: home folders, Windows paths through a prefix's drive links.
#include "wine/typedpath.h"

#include <pwd.h>
#include <unistd.h>

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "wine/wineprefix.h"

namespace fs = std::filesystem;

namespace {

// An empty path is what marks a failure: CheckTypedFolder tests path.empty(), so each failing
// branch returns through here with both phrases set.
TypedPath Fails(std::string reason, std::string reasonJa) {
  return {{}, std::move(reason), std::move(reasonJa)};
}

TypedPath Found(const fs::path& path) {
  // Normalising works on the text alone, so "/a/b/../c/" becomes "/a/c/" even when b is a link or
  // missing. The loop then drops the trailing '/', but its size test keeps "/" itself.
  std::string p = path.lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return {p, {}, {}};
}

// The home folder of the account that lookup (getpwnam_r or getpwuid_r with its key bound)
// finds, none when there is no such account.
template <typename Lookup>
std::optional<std::string> AccountHome(Lookup lookup) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Lookup returns 0 with found still null when there is no such account, so both have to be
  // tested.
  if (lookup(&entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  // pw_dir points into buffer, so the text is copied out before buffer goes away.
  return std::string(found->pw_dir);
}

TypedPath FromHome(std::string_view typed, const TypedPathBase& base) {
  const std::size_t slash = typed.find('/');
  // typed starts with '~'. For "~bob/x" the slash is at 4, which gives the name "bob" and the rest
  // "/x"; for "~/x" the name is empty and base.home stays in use.
  const std::string name(typed.substr(1, slash == std::string_view::npos ? typed.npos : slash - 1));
  const std::string rest(slash == std::string_view::npos ? std::string_view()
                                                         : typed.substr(slash));
  std::string home = base.home;
  if (!name.empty()) {
    std::optional<std::string> account =
        AccountHome([&name](auto... out) { return ::getpwnam_r(name.c_str(), out...); });
    if (!account)
      return Fails("there is no user named " + name, "ユーザー " + name + " はいません");
    home = *account;
  }
  // This covers base.home and an account's folder alike; a relative home would break the promise
  // of an absolute result.
  if (home.empty() || home.front() != '/')
    return Fails("the home folder is not known", "ホームフォルダが分かりません");
  // Joined as strings because rest starts with '/': the path operator / would take it as absolute
  // and drop home.
  return Found(fs::path(home + rest));
}

// The entry of a folder that names a file as Windows would: the exact name, else the smallest
// of the names equal to it in any letter case. None when the folder holds no such entry.
std::optional<std::string> EntryNamed(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // symlink_status does not follow the entry, so a link whose target is gone still counts as an
  // exact match.
  if (fs::exists(fs::symlink_status(folder / name, ec))) return name;
  const QString wanted = QString::fromStdString(name);
  std::optional<std::string> best;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string candidate = entry.path().filename().string();
    if (QString::fromStdString(candidate).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    // Folder order is unspecified, so taking the smallest name keeps the answer stable: for
    // "tavi", "TAVI" wins over "Tavi".
    if (!best || candidate < *best) best = std::move(candidate);
  }
  return best;
}

TypedPath FromDrive(std::string_view typed, const TypedPathBase& base) {
  // Setting bit 0x20 lowers an ASCII letter ('C' 0x43 becomes 'c' 0x63), the form WineDrive uses.
  // The caller has already checked that typed[0] is such a letter.
  const char letter = static_cast<char>(typed[0] | 0x20);
  std::optional<std::string> root;
  for (const WineDrive& drive : WineDrives(base.winePrefix))
    if (drive.letter == letter) root = drive.root;
  const std::string driveName = std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":";
  std::error_code ec;
  // A missing prefix has no drives either, so it is tested first to give the more exact reason.
  if (!root && !fs::is_directory(base.winePrefix, ec))
    return Fails("the Wine prefix " + base.winePrefix + " does not exist",
                 "Wine のプレフィックス " + base.winePrefix + " がありません");
  if (!root)
    return Fails(
        "the Wine prefix " + base.winePrefix + " has no drive " + driveName,
        "Wine のプレフィックス " + base.winePrefix + " にドライブ " + driveName + " がありません");
  // The names below the drive, with "." and ".." applied: ".." at the drive's root stays there.
  std::vector<std::string> names;
  std::string_view rest = typed.substr(2);
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (name.empty() || name == ".") continue;
    // ".." is applied before anything is looked up on disk, so "C:\none\..\Tavi" leaves just
    // "Tavi" and "none" need not exist.
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.emplace_back(name);
  }
  fs::path path = *root;
  bool exists = true;
  for (const std::string& name : names) {
    std::optional<std::string> real;
    // After the first missing name the lookups stop. With only "Program Files" on the drive,
    // "c:\program files\new\sub" ends in "Program Files/new/sub".
    if (exists) real = EntryNamed(path, name);
    exists = real.has_value();
    path /= real ? *real : name;
  }
  return Found(path);
}

}  // namespace

TypedPathBase TypedPathBase::FromEnvironment() {
  TypedPathBase base;
  if (const char* home = std::getenv("HOME"); home && *home) {
    base.home = home;
  } else {
    // Without an account home this stays empty, and only "~" paths then fail, in FromHome.
    base.home = AccountHome([](auto... out) {
                  return ::getpwuid_r(::getuid(), out...);
                }).value_or(std::string());
  }
  base.winePrefix = DefaultWinePrefix();
  std::error_code ec;
  // On an error this is empty, which ResolveTypedPath reports for relative paths only.
  base.currentFolder = fs::current_path(ec).string();
  return base;
}

TypedPath ResolveTypedPath(std::string_view typed, const TypedPathBase& base) {
  if (typed.empty()) return Fails("no folder was given", "フォルダが指定されていません");
  if (typed.front() == '~') return FromHome(typed, base);
  const bool letter = (typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z');
  if (typed.size() >= 2 && letter && typed[1] == ':') return FromDrive(typed, base);
  // Two backslashes are tested before one, or a network path would be told that it lacks a drive
  // letter.
  if (typed.starts_with("\\\\"))
    return Fails("a network path has no folder on this computer",
                 "ネットワークパスはこのコンピュータのフォルダではありません");
  if (typed.front() == '\\')
    return Fails("a Windows path needs its drive letter",
                 "Windows のパスにはドライブ文字が必要です");
  if (typed.front() == '/') return Found(fs::path(typed));
  if (base.currentFolder.empty())
    return Fails("the current folder is not known", "カレントフォルダが分かりません");
  return Found(fs::path(base.currentFolder) / typed);
}

TypedFolder ReadTypedFolder(const std::string& typed, const std::string& baseFolder,
                            const std::string& requiredFile) {
  TypedPathBase base = TypedPathBase::FromEnvironment();
  // Replaces the process's folder, so a relative name depends on baseFolder alone.
  base.currentFolder = baseFolder;
  const FolderCheck check = CheckTypedFolder(typed, base, requiredFile);
  return {check.path, check.problem == FolderCheck::Problem::None, check.reasonJa};
}

FolderCheck CheckTypedFolder(std::string_view typed, const TypedPathBase& base,
                             const std::string& requiredFile) {
  const TypedPath resolved = ResolveTypedPath(typed, base);
  using Problem = FolderCheck::Problem;
  if (resolved.path.empty()) return {{}, Problem::NoPath, resolved.reason, resolved.reasonJa};
  const std::string& path = resolved.path;
  std::error_code ec;
  // Links are followed: a link to a folder passes as one, and a dangling link ends as NoFolder.
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status))
    return {path, Problem::NoFolder, "there is no folder " + path,
            "フォルダ " + path + " がありません"};
  if (!fs::is_directory(status))
    return {path, Problem::NotAFolder, path + " is not a folder",
            path + " はフォルダではありません"};
  if (!requiredFile.empty() && !fs::is_regular_file(fs::path(path) / requiredFile, ec))
    return {path, Problem::NoRequiredFile, path + " holds no " + requiredFile,
            path + " に " + requiredFile + " がありません"};
  return {path, Problem::None, {}, {}};
}
