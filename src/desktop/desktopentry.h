// What Linux programs see of the client's registrations: freedesktop desktop entries and the
// x-scheme-handler/mailto default of mimeapps.list.
#pragma once
#include <optional>
#include <string>

// The folders of the desktop's per-user files: $XDG_DATA_HOME/applications (else
// ~/.local/share/applications) and $XDG_CONFIG_HOME/mimeapps.list (else ~/.config/...).
std::string DesktopApplicationsFolder();
std::string MimeAppsListPath();

// The value of key in the [Default Applications] section of a mimeapps.list, none when the
// key is not there.
std::optional<std::string> MimeAppsDefault(const std::string& fileBytes, const std::string& key);
// The file with that value set (none: the key line removed). Every other line keeps its
// bytes; a new key goes after the section's last key line, a missing section at the end.
std::string WithMimeAppsDefault(const std::string& fileBytes, const std::string& key,
                                const std::optional<std::string>& value);

// An Exec argument quoted by the desktop entry rules, as it is written in the file.
std::string DesktopExecArgument(const std::string& argument);

// The client started through wine in its prefix with a Japanese locale: a small shell script
// (so that no launcher's word splitting meets the blanks of a path) and the desktop entries
// that run it.
struct ClientLaunch {
  std::string name;     // "Tavi" or "TaviQ"
  std::string prefix;   // the Wine prefix
  std::string program;  // the executable as wine is to be given it (its Windows form)
};

// The mailto handler entry "tavicust-mailto.desktop" and its script; the previous default of
// x-scheme-handler/mailto is read before it is replaced. False when a file could not be
// written (the previous state of mimeapps.list then stays).
bool SetDesktopMailHandler(const ClientLaunch& client, std::optional<std::string>* previous);
// Puts the previous default back (none: no default line) while the default is still ours,
// and removes the entry and its script.
bool RestoreDesktopMailHandler(const std::optional<std::string>& previous);
// The launcher entry "tavicust-<name>.desktop" named after the client, and its script.
bool AddDesktopLauncher(const ClientLaunch& client);
bool RemoveDesktopLauncher(const std::string& name);

inline constexpr const char* kMailtoMime = "x-scheme-handler/mailto";
inline constexpr const char* kMailHandlerEntry = "tavicust-mailto.desktop";
