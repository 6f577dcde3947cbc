// What Linux programs see of the client's registrations: freedesktop desktop entries and the
// x-scheme-handler/mailto default of mimeapps.list.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct WriteError;  // platform/writeerror.h

// The folders of the desktop's per-user files: $XDG_DATA_HOME/applications (else
// ~/.local/share/applications) and $XDG_CONFIG_HOME/mimeapps.list (else ~/.config/...).
std::string DesktopApplicationsFolder();
std::string MimeAppsListPath();

// The value of key in a section ("[Default Applications]") of a mimeapps.list as GLib reads
// it: a section given twice is one section, and of a key given twice the last line counts.
// None when the key is not there.
std::optional<std::string> MimeAppsValue(const std::string& fileBytes, const std::string& section,
                                         const std::string& key);
// The file with that value set on the line GLib reads (none: that line removed). Every other
// byte stays, the blanks around the value and the line's end included; a new key goes after
// the last key line of the section's first header, a missing section at the end. A line added
// to a file without a last line end gets the line end before it, and loses it with the line.
std::string WithMimeAppsValue(const std::string& fileBytes, const std::string& section,
                              const std::string& key, const std::optional<std::string>& value);
// The two above for [Default Applications].
std::optional<std::string> MimeAppsDefault(const std::string& fileBytes, const std::string& key);
std::string WithMimeAppsDefault(const std::string& fileBytes, const std::string& key,
                                const std::optional<std::string>& value);

// What the mail handler's registration added to mimeapps.list besides its values, so that the
// undo takes exactly that away again.
struct MimeAppsAdditions {
  bool file = false;             // there was no file
  bool defaultsSection = false;  // [Default Applications] appended
  bool removedSection = false;   // [Removed Associations] put before the first section
  bool removedKey = false;       // its mailto line added
  bool operator==(const MimeAppsAdditions&) const = default;
};
// The file with our entry as the mailto default and Wine's listed under [Removed
// Associations] (hidWine: it was not before). The registration and its undo, as pure edits:
// WithMailHandlerRestored(WithMailHandlerRegistered(b, &a, &h), MimeAppsDefault(b), a, h)
// gives b back byte for byte.
std::string WithMailHandlerRegistered(const std::string& fileBytes, MimeAppsAdditions* added,
                                      bool* hidWine);
std::string WithMailHandlerRestored(const std::string& fileBytes,
                                    const std::optional<std::string>& previous,
                                    const MimeAppsAdditions& added, bool showWine);
// Why mimeapps.list cannot be read, none when it can or is not there: a registration then
// stops before it changes anything.
std::optional<std::string> MimeAppsUnreadable();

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
// x-scheme-handler/mailto is read before it is replaced. Wine writes an entry of its own for
// the prefix's mailto class once that names a program (kWineMailtoEntry): it is listed under
// [Removed Associations], so that the desktop does not offer it beside ours. False when a file
// could not be written or mimeapps.list is there but cannot be read (the previous state of
// mimeapps.list then stays); error, when given, then says which file could not be written and
// why (it stays as it was when mimeapps.list could not be read).
bool SetDesktopMailHandler(const ClientLaunch& client, std::optional<std::string>* previous,
                           WriteError* error = nullptr);
// Puts the previous default back (none: no default line) while the default is still ours,
// takes Wine's entry out of [Removed Associations] again when our registration hid it (a
// user's own line stays), takes away what the registration added, so that the user's bytes
// come back as they were, and removes our entry and its script. mimeapps.list is written
// through a link and never removed unless the registration made it.
bool RestoreDesktopMailHandler(const std::optional<std::string>& previous);
// The launcher entry "tavicust-<name>.desktop" named after the client, and its script; error,
// when given, says why one could not be written.
bool AddDesktopLauncher(const ClientLaunch& client, WriteError* error = nullptr);
bool RemoveDesktopLauncher(const std::string& name);
// "tavicust-<name in lower case>.desktop"
std::string DesktopLauncherFile(const std::string& name);

// The entries the functions above write, each with the script it runs; whether they exist is
// not looked at.
struct OwnDesktopEntry {
  std::string file;    // its name in DesktopApplicationsFolder()
  std::string script;  // the script's path
  bool mailHandler = false;
};
std::vector<OwnDesktopEntry> OwnDesktopEntries();
// True when the entry's Exec line runs the script given (as the functions above write it).
bool DesktopEntryRuns(const std::string& entryBytes, const std::string& script);
// The client a script of ours starts; none when the bytes are not in the form we write.
std::optional<ClientLaunch> ParseLaunchScript(const std::string& bytes);
// Removes one of our entries and its script; the mail handler's also takes away a mailto
// default that names it (no default is put back: the previous one is the registry's record).
bool RemoveOwnDesktopEntry(const OwnDesktopEntry& entry);

inline constexpr const char* kMailtoMime = "x-scheme-handler/mailto";
inline constexpr const char* kMailHandlerEntry = "tavicust-mailto.desktop";
inline constexpr const char* kWineMailtoEntry = "wine-protocol-mailto.desktop";
