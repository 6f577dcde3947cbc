// Own files folder: beside the executable or in the user's configuration folder.
#include "platform/ownfolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool BelowUsr(const std::string& folder) {
  return folder == "/usr" || folder.rfind("/usr/", 0) == 0;
}

// $variable when it is an absolute path, else fallback below the home folder (from $HOME, else
// the password database).
std::string XdgFolder(const char* variable, const char* fallback) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return xdg;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home + "/" + fallback;
}

}  // namespace

void MakeOwnFolders(const std::string& path) {
  for (std::size_t p = path.find('/', 1);; p = path.find('/', p + 1)) {
    const std::string part = path.substr(0, p);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (p == std::string::npos) return;
  }
}

std::string OwnFolderProblem(const std::string& shown, bool exists, unsigned mode, unsigned uid) {
  if (!exists) return shown + " がありません";
  if (!S_ISDIR(mode)) return shown + " はフォルダではありません";
  if (uid != ::geteuid()) return shown + " は他のユーザーのものです";
  if (mode & 022) return shown + " は他のユーザーも書き込めます";
  return {};
}

std::string OwnFolderProblem(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return OwnFolderProblem(path, true, st.st_mode, st.st_uid);
}

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string OwnStateFolder() {
  std::string folder = UserStateFolder() + "/tavicust";
  MakeOwnFolders(folder);
  return folder;
}

std::string OwnFilesFolder(const std::string& exeFolder) {
  if (!BelowUsr(exeFolder) && ::access(exeFolder.c_str(), W_OK) == 0) return exeFolder;
  std::string folder = UserConfigFolder() + "/tavicust";
  // The configuration folder is private to the user, as the base directory rules ask.
  MakeOwnFolders(folder);
  return folder;
}
