// Desktop entries, launcher scripts and the mimeapps.list default, each replaced atomically.
#include "desktop/desktopentry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/ownfolder.h"

namespace fs = std::filesystem;

namespace {

// Holds the launch scripts and the hidden-entry mark. WriteScript creates the folder, and
// SetDesktopMailHandler writes the mark only after a script has gone in.
std::string ScriptFolder() { return UserDataFolder() + "/tavicust"; }

// The lines of a file with their own line ends.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Pieces are never empty, so callers may use back() on them, and joining them gives the input
  // back: "a\nb" becomes "a\n" and "b", and empty input gives no lines.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    out.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return out;
}

// Line ends are stripped only at the back, blanks and tabs on both sides, so a line from Lines()
// can be compared without regard to "\n" or "\r\n".
std::string Trimmed(std::string s) {
  while (!s.empty() &&
         (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

bool IsSection(const std::string& line) {
  std::string t = Trimmed(line);
  return !t.empty() && t.front() == '[';
}

// The key of a "key=value" line, none for other lines.
std::optional<std::string> KeyOf(const std::string& line) {
  std::string t = Trimmed(line);
  if (t.empty() || t.front() == '#' || t.front() == '[') return std::nullopt;
  auto eq = t.find('=');
  // A line without "=" has no key, while "=x" has an empty one.
  if (eq == std::string::npos) return std::nullopt;
  return Trimmed(t.substr(0, eq));
}

// Single quotes keep the shell from expanding anything in a path. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The script's lines: the comment names the client, the last line runs it.
constexpr const char* kScriptHead = "#!/bin/sh\n# Written by TaviCust: ";
// ParseLaunchScript matches these pieces byte for byte, so a changed wording also means that
// scripts already on disk are no longer recognised.
constexpr const char* kScriptComment =
    " run through Wine in its prefix, with a Japanese locale (code page 932).\n"
    "wine=$(command -v wine || echo /usr/lib/wine/wine64)\n"
    "WINEPREFIX=";
constexpr const char* kScriptRun =
    " WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 exec \"$wine\" ";
// Hands the script's own arguments on to the client, among them the address a desktop puts in
// place of %u.
constexpr const char* kScriptTail = " \"$@\"\n";

bool WriteScript(const std::string& path, const ClientLaunch& client, WriteError* error) {
  std::string text = kScriptHead + client.name + kScriptComment + ShellQuote(client.prefix) +
                     kScriptRun + ShellQuote(client.program) + kScriptTail;
  MakeOwnFolders(fs::path(path).parent_path().string());
  if (!WriteFileAtomic(path, text, error)) return false;
  if (::chmod(path.c_str(), 0755) == 0) return true;
  if (error) *error = WriteError{WriteStep::ReadOnlyFile, errno, path};
  return false;
}

// Reads the text ShellQuote made at bytes[at]; at moves past it.
std::optional<std::string> ShellUnquote(const std::string& bytes, std::size_t& at) {
  if (at >= bytes.size() || bytes[at] != '\'') return std::nullopt;
  std::string out;
  for (;;) {
    // For 'it'\''s' the first pass takes "it" and leaves at on the backslash at 4; the match adds
    // a quote and moves at to 6, where the second pass takes "s" and ends with at at 9.
    std::size_t close = bytes.find('\'', at + 1);
    if (close == std::string::npos) return std::nullopt;
    out += bytes.substr(at + 1, close - at - 1);
    at = close + 1;
    // Anything other than an escaped quote ends the text. At the very end of bytes, compare sees
    // an empty piece and differs, which ends it too.
    if (bytes.compare(at, 3, "\\''") != 0) return out;
    out += '\'';
    at += 2;  // on the quote that opens the next piece
  }
}

// True when bytes[at] starts with text; at moves past it.
bool Skip(const std::string& bytes, std::size_t& at, const std::string& text) {
  // A remainder shorter than text counts as a mismatch, and at then stays where it was. It must
  // not lie beyond the end of bytes, or compare throws.
  if (bytes.compare(at, text.size(), text) != 0) return false;
  at += text.size();
  return true;
}

std::string Entry(const ClientLaunch& client, const std::string& script, bool mailHandler) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + client.name +
                     "\nComment=" + client.name + " (Wine)\nExec=" + DesktopExecArgument(script) +
                     (mailHandler ? " %u" : "") + "\nTerminal=false\nCategories=Network;Email;\n";
  // The handler entry is there to be found by its MIME type; NoDisplay keeps it out of the menus,
  // where the launcher entry is the one to show.
  if (mailHandler) text += "MimeType=x-scheme-handler/mailto;\nNoDisplay=true\n";
  return text;
}

bool WriteEntry(const std::string& file, const std::string& text, WriteError* error) {
  MakeOwnFolders(DesktopApplicationsFolder());
  return WriteFileAtomic(DesktopApplicationsFolder() + "/" + file, text, error);
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  // Removing a file that is not there sets no error, so it counts as success and a removal can be
  // repeated.
  fs::remove(path, ec);
  return !ec;
}

std::string LauncherFile(const std::string& name) {
  std::string lower;
  // Only ASCII letters are lowered, whatever the locale: "TaviQ" gives "tavicust-taviq.desktop".
  // The script's name below keeps its capitals.
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return "tavicust-" + lower + ".desktop";
}

std::string LauncherScript(const std::string& name) {
  return ScriptFolder() + "/" + name + "-client";
}

constexpr const char* kDefaultSection = "[Default Applications]";
constexpr const char* kRemovedSection = "[Removed Associations]";

// The entries of a desktop-file list value ("a.desktop;b.desktop;").
std::vector<std::string> ListItems(const std::string& value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The last item may lack its ";": "a;b" and "a;b;" both give a and b, as empty items are
  // dropped.
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    std::string item = Trimmed(value.substr(start, end - start));
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

bool Lists(const std::optional<std::string>& value, const std::string& item) {
  if (!value) return false;
  // Whole items are compared, so a longer file name that contains this one does not count.
  for (const auto& i : ListItems(*value))
    if (i == item) return true;
  return false;
}

// Beside the mail handler's script while mimeapps.list hides Wine's entry because we hid it.
std::string WineEntryMark() { return ScriptFolder() + "/mailto-wine-hidden"; }
// Beside it from the registration that first changed mimeapps.list until the undo: what that
// registration added besides its values (MimeAppsAdditions, one word a line).
std::string AdditionsMark() { return ScriptFolder() + "/mimeapps-added"; }

constexpr std::pair<const char*, bool MimeAppsAdditions::*> kAdditionWords[] = {
    {"file", &MimeAppsAdditions::file},
    {"defaults-section", &MimeAppsAdditions::defaultsSection},
    {"removed-section", &MimeAppsAdditions::removedSection},
    {"removed-key", &MimeAppsAdditions::removedKey},
};

// A mimeapps.list as GLib's key-file reader sees it, line by line with each line's own end:
// a group named twice is one group, and of a key given twice the last line counts.
class MimeAppsLines {
 public:
  explicit MimeAppsLines(const std::string& bytes) : lines_(Lines(bytes)) {}
  std::string Bytes() const {
    std::string out;
    for (const auto& l : lines_) out += l;
    return out;
  }
  std::size_t Size() const { return lines_.size(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }

  // The line GLib takes the key's value from, none when the group does not hold it.
  std::optional<std::size_t> KeyLine(const std::string& section, const std::string& key) const {
    std::optional<std::size_t> found;
    bool in = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (IsSection(lines_[i]))
        in = Trimmed(lines_[i]) == section;
      else if (in && KeyOf(lines_[i]) == key)
        found = i;
    }
    return found;
  }
  std::optional<std::size_t> Header(const std::string& section, bool last) const {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!IsSection(lines_[i]) || Trimmed(lines_[i]) != section) continue;
      found = i;
      if (!last) break;
    }
    return found;
  }
  // True when nothing but comments and blank lines follow the header up to the next group.
  bool HoldsNoKey(std::size_t header) const {
    for (std::size_t i = header + 1; i < lines_.size() && !IsSection(lines_[i]); ++i)
      if (KeyOf(lines_[i])) return false;
    return true;
  }
  // Where the value of a key line starts and ends: the blanks around it and the line's end stay
  // the user's. The blanks of an empty value count as trailing ones, so that a value put there
  // and taken away again leaves them as they were.
  static std::pair<std::size_t, std::size_t> ValueSpan(const std::string& line) {
    const std::size_t start = line.find('=') + 1;
    std::size_t to = line.size();
    while (to > start && (line[to - 1] == '\n' || line[to - 1] == '\r' || line[to - 1] == ' ' ||
                          line[to - 1] == '\t'))
      --to;
    std::size_t from = start;
    while (from < to && (line[from] == ' ' || line[from] == '\t')) ++from;
    return {from, to};
  }
  std::string Value(std::size_t i) const {
    const auto [from, to] = ValueSpan(lines_[i]);
    return lines_[i].substr(from, to - from);
  }
  void SetValue(std::size_t i, const std::string& value) {
    const auto [from, to] = ValueSpan(lines_[i]);
    lines_[i].replace(from, to - from, value);
  }
  // A line of ours at position at. Where the file ends without a line end, the line end goes
  // before ours and ours has none, so that Remove gives the user's bytes back.
  void Insert(std::size_t at, const std::string& text) {
    if (at == lines_.size() && !lines_.empty() && lines_.back().back() != '\n') {
      lines_.back() += '\n';
      lines_.push_back(text);
    } else {
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), text + "\n");
    }
  }
  // Takes a line of ours out again, with the line end Insert put before it.
  void Remove(std::size_t i) {
    const bool hadEnd = lines_[i].back() == '\n';
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!hadEnd && i == lines_.size() && i > 0 && lines_[i - 1].back() == '\n')
      lines_[i - 1].pop_back();
  }
  // Sets the key in the group; a missing key goes after the last key line of the group's first
  // header, a missing group at the end (appended says so).
  void Set(const std::string& section, const std::string& key, const std::string& value,
           bool* appended = nullptr) {
    if (auto line = KeyLine(section, key)) return SetValue(*line, value);
    if (appended) *appended = false;
    const std::string text = key + "=" + value;
    const std::optional<std::size_t> header = Header(section, false);
    if (!header) {
      if (appended) *appended = true;
      Insert(lines_.size(), section);
      Insert(lines_.size(), text);
      return;
    }
    std::size_t at = *header + 1;
    for (std::size_t i = at; i < lines_.size() && !IsSection(lines_[i]); ++i)
      if (KeyOf(lines_[i])) at = i + 1;
    Insert(at, text);
  }
  // A group of ours before the file's first group (comments above it stay on top).
  void InsertGroupFirst(const std::string& section, const std::string& text) {
    std::size_t at = 0;
    while (at < lines_.size() && !IsSection(lines_[at])) ++at;
    Insert(at, text);
    Insert(at, section);
  }

 private:
  std::vector<std::string> lines_;
};

// Takes item out of a list value as it is written, with the one ';' that goes with it.
std::string WithoutListItem(const std::string& value, const std::string& item) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    if (Trimmed(value.substr(start, end - start)) == item) {
      if (end < value.size()) return value.substr(0, start) + value.substr(end + 1);
      return value.substr(0, start > 0 ? start - 1 : 0);
    }
    start = end + 1;
  }
  return value;
}

enum class MimeAppsState { Missing, Read, Unreadable };

// Reads mimeapps.list; reason gets why a file that is there cannot be read.
MimeAppsState ReadMimeApps(std::string& bytes, std::string* reason = nullptr) {
  const std::string path = MimeAppsListPath();
  if (ReadFileBytes(path, bytes)) return MimeAppsState::Read;
  const int error = errno;
  bytes.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return MimeAppsState::Missing;
  if (reason)
    *reason = st.st_mode != 0 && !S_ISREG(st.st_mode) ? "通常のファイルではありません"
                                                      : std::strerror(error);
  return MimeAppsState::Unreadable;
}

// Reads mimeapps.list, changes it and writes it back when it changed; one that is there but
// cannot be read is left alone. removeWhenEmpty: an undo that leaves nothing of a file the
// registration made removes it, unless it is a link (written through, never removed).
bool EditMimeApps(const std::function<std::string(const std::string&)>& edit,
                  bool removeWhenEmpty = false, WriteError* error = nullptr) {
  std::string path = MimeAppsListPath();
  std::string bytes;
  if (ReadMimeApps(bytes) == MimeAppsState::Unreadable) return false;
  std::string updated = edit(bytes);
  if (updated == bytes) return true;
  struct stat st {};
  if (updated.empty() && removeWhenEmpty && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return RemoveFile(path);
  MakeOwnFolders(fs::path(path).parent_path().string());
  return WriteFileAtomic(path, updated, error);
}

std::optional<MimeAppsAdditions> ReadAdditionsMark() {
  std::string text;
  if (!ReadFileBytes(AdditionsMark(), text, 4096)) return std::nullopt;
  MimeAppsAdditions added;
  for (const auto& line : Lines(text))
    for (const auto& [word, flag] : kAdditionWords)
      if (Trimmed(line) == word) added.*flag = true;
  return added;
}

}  // namespace

std::string DesktopApplicationsFolder() { return UserDataFolder() + "/applications"; }

std::string MimeAppsListPath() { return UserConfigFolder() + "/mimeapps.list"; }

std::optional<std::string> MimeAppsValue(const std::string& fileBytes, const std::string& section,
                                         const std::string& key) {
  const MimeAppsLines lines(fileBytes);
  const std::optional<std::size_t> line = lines.KeyLine(section, key);
  if (!line) return std::nullopt;
  return lines.Value(*line);
}

std::string WithMimeAppsValue(const std::string& fileBytes, const std::string& section,
                              const std::string& key, const std::optional<std::string>& value) {
  MimeAppsLines lines(fileBytes);
  if (value)
    lines.Set(section, key, *value);
  else if (auto line = lines.KeyLine(section, key))
    lines.Remove(*line);
  return lines.Bytes();
}

std::string WithMailHandlerRegistered(const std::string& fileBytes, MimeAppsAdditions* added,
                                      bool* hidWine) {
  MimeAppsLines lines(fileBytes);
  *added = {};
  added->file = fileBytes.empty();
  lines.Set(kDefaultSection, kMailtoMime, std::string(kMailHandlerEntry) + ";",
            &added->defaultsSection);
  *hidWine = false;
  const std::optional<std::size_t> removed = lines.KeyLine(kRemovedSection, kMailtoMime);
  if (removed && Lists(lines.Value(*removed), kWineMailtoEntry)) return lines.Bytes();
  *hidWine = true;
  const std::string wine = kWineMailtoEntry;
  if (removed) {
    // Our item joins the user's list in the list's own form, to come off again as it came.
    const std::string value = lines.Value(*removed);
    lines.SetValue(*removed, value.empty()         ? wine + ";"
                             : value.back() == ';' ? value + wine + ";"
                                                   : value + ";" + wine);
  } else if (lines.Header(kRemovedSection, false)) {
    added->removedKey = true;
    lines.Set(kRemovedSection, kMailtoMime, wine + ";");
  } else {
    added->removedKey = added->removedSection = true;
    lines.InsertGroupFirst(kRemovedSection, std::string(kMailtoMime) + "=" + wine + ";");
  }
  return lines.Bytes();
}

std::string WithMailHandlerRestored(const std::string& fileBytes,
                                    const std::optional<std::string>& previous,
                                    const MimeAppsAdditions& added, bool showWine) {
  MimeAppsLines lines(fileBytes);
  // A default the user chose since the registration is theirs to keep.
  const std::optional<std::size_t> line = lines.KeyLine(kDefaultSection, kMailtoMime);
  if (line && lines.Value(*line) == std::string(kMailHandlerEntry) + ";") {
    if (previous) {
      lines.SetValue(*line, *previous);
    } else {
      lines.Remove(*line);
      // The group the registration appended goes while it is still last and empty.
      const std::optional<std::size_t> header = lines.Header(kDefaultSection, true);
      if (added.defaultsSection && header && *header + 1 == lines.Size()) lines.Remove(*header);
    }
  }
  if (!showWine) return lines.Bytes();
  const std::optional<std::size_t> removed = lines.KeyLine(kRemovedSection, kMailtoMime);
  if (!removed || !Lists(lines.Value(*removed), kWineMailtoEntry)) return lines.Bytes();
  const std::string rest = WithoutListItem(lines.Value(*removed), kWineMailtoEntry);
  if (!rest.empty() || !added.removedKey) {
    lines.SetValue(*removed, rest);
    return lines.Bytes();
  }
  lines.Remove(*removed);
  const std::optional<std::size_t> header = lines.Header(kRemovedSection, false);
  if (added.removedSection && header && lines.HoldsNoKey(*header) &&
      (*header + 1 == lines.Size() || IsSection(lines[*header + 1])))
    lines.Remove(*header);
  return lines.Bytes();
}

std::optional<std::string> MimeAppsUnreadable() {
  std::string bytes, reason;
  if (ReadMimeApps(bytes, &reason) != MimeAppsState::Unreadable) return std::nullopt;
  return reason;
}

std::optional<std::string> MimeAppsDefault(const std::string& fileBytes, const std::string& key) {
  return MimeAppsValue(fileBytes, kDefaultSection, key);
}

std::string WithMimeAppsDefault(const std::string& fileBytes, const std::string& key,
                                const std::optional<std::string>& value) {
  return WithMimeAppsValue(fileBytes, kDefaultSection, key, value);
}

std::string DesktopExecArgument(const std::string& argument) {
  // Reserved characters force quoting; inside quotes " ` $ \ take a backslash, and the
  // string rules of the file double every backslash once more. % is always doubled.
  bool quote =
      argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string out;
  for (char c : argument) {
    // Exec reads % as the start of a field code such as %u. It does not force quotes: /opt/50%
    // becomes /opt/50%%.
    if (c == '%') {
      out += "%%";
    } else if (quote && (c == '"' || c == '`' || c == '$')) {
      // Two backslashes in the file are read as one by the string rules, and that one then escapes
      // the character for the Exec rules: a$b is written "a\\$b".
      out += "\\\\";
      out += c;
    } else if (quote && c == '\\') {
      // One backslash needs escaping at both levels, hence four in the file.
      out += "\\\\\\\\";
    } else {
      out += c;
    }
  }
  return quote ? "\"" + out + "\"" : out;
}

bool SetDesktopMailHandler(const ClientLaunch& client, std::optional<std::string>* previous,
                           WriteError* error) {
  std::string bytes;
  const MimeAppsState state = ReadMimeApps(bytes);
  if (state == MimeAppsState::Unreadable) return false;
  *previous = MimeAppsDefault(bytes, kMailtoMime);
  const std::string ours = std::string(kMailHandlerEntry) + ";";
  MimeAppsAdditions added;
  bool hideWine = false;
  WithMailHandlerRegistered(bytes, &added, &hideWine);
  added.file = state == MimeAppsState::Missing;
  // What the first registration added is noted before the file changes; a later registration
  // (the default is ours already) adds nothing. The Wine mark, likewise, is written before
  // Wine's entry is hidden: an undo shows only what we hid.
  std::string marks;
  for (const auto& [word, flag] : kAdditionWords)
    if (added.*flag) marks += std::string(word) + "\n";
  std::error_code ec;
  const bool noteAdditions = *previous != ours && !fs::exists(AdditionsMark(), ec);
  std::string script = ScriptFolder() + "/mailto-client";
  return WriteScript(script, client, error) &&
         WriteEntry(kMailHandlerEntry, Entry(client, script, true), error) &&
         (!hideWine || WriteFileAtomic(WineEntryMark(), "", error)) &&
         (!noteAdditions || WriteFileAtomic(AdditionsMark(), marks, error)) &&
         EditMimeApps(
             [](const std::string& list) {
               MimeAppsAdditions unused;
               bool hid = false;
               return WithMailHandlerRegistered(list, &unused, &hid);
             },
             false, error);
}

bool RestoreDesktopMailHandler(const std::optional<std::string>& previous) {
  std::error_code ec;
  const bool showWineEntry = fs::exists(WineEntryMark(), ec);
  // A registration of an earlier version noted nothing: it added the removal's line and group
  // and made the file when there was none, and left an empty default group after its undo.
  const std::optional<MimeAppsAdditions> noted = ReadAdditionsMark();
  const MimeAppsAdditions added = noted.value_or(MimeAppsAdditions{true, false, true, true});
  bool ok = EditMimeApps(
      [&](const std::string& list) {
        std::string out = WithMailHandlerRestored(list, previous, added, showWineEntry);
        if (!noted && out == std::string(kDefaultSection) + "\n") out.clear();
        return out;
      },
      added.file);
  // The marks go once the file no longer holds what they describe.
  if (ok && showWineEntry) ok = RemoveFile(WineEntryMark());
  if (ok && noted) ok = RemoveFile(AdditionsMark());
  ok = RemoveFile(DesktopApplicationsFolder() + "/" + kMailHandlerEntry) && ok;
  return RemoveFile(ScriptFolder() + "/mailto-client") && ok;
}

bool AddDesktopLauncher(const ClientLaunch& client, WriteError* error) {
  std::string script = LauncherScript(client.name);
  return WriteScript(script, client, error) &&
         WriteEntry(LauncherFile(client.name), Entry(client, script, false), error);
}

bool RemoveDesktopLauncher(const std::string& name) {
  return RemoveOwnDesktopEntry({LauncherFile(name), LauncherScript(name), false});
}

std::string DesktopLauncherFile(const std::string& name) { return LauncherFile(name); }

std::vector<OwnDesktopEntry> OwnDesktopEntries() {
  std::vector<OwnDesktopEntry> out{{kMailHandlerEntry, ScriptFolder() + "/mailto-client", true}};
  // These names must equal the ClientLaunch names given to AddDesktopLauncher, as both file names
  // are derived from them. A launcher for another name would not be listed.
  for (const char* name : {"Tavi", "TaviQ"})
    out.push_back({LauncherFile(name), LauncherScript(name), false});
  return out;
}

bool DesktopEntryRuns(const std::string& entryBytes, const std::string& script) {
  const std::string exec = DesktopExecArgument(script);
  for (const auto& line : Lines(entryBytes)) {
    // Lines without a key compare unequal as well. The first Exec line decides.
    if (KeyOf(line) != "Exec") continue;
    std::string t = Trimmed(line);
    std::string value = Trimmed(t.substr(t.find('=') + 1));
    // The two forms Entry writes: bare for a launcher, with %u for the mail handler.
    return value == exec || value == exec + " %u";
  }
  return false;
}

std::optional<ClientLaunch> ParseLaunchScript(const std::string& bytes) {
  ClientLaunch client;
  std::size_t at = 0;
  if (!Skip(bytes, at, kScriptHead)) return std::nullopt;
  // The name has no quoting of its own; it ends where the fixed comment text begins.
  std::size_t nameEnd = bytes.find(kScriptComment, at);
  if (nameEnd == std::string::npos) return std::nullopt;
  client.name = bytes.substr(at, nameEnd - at);
  at = nameEnd + std::string(kScriptComment).size();
  auto prefix = ShellUnquote(bytes, at);
  if (!prefix || !Skip(bytes, at, kScriptRun)) return std::nullopt;
  auto program = ShellUnquote(bytes, at);
  // Bytes after the tail mean the script was changed since, so it is refused as a whole.
  if (!program || !Skip(bytes, at, kScriptTail) || at != bytes.size()) return std::nullopt;
  // WriteScript puts the name in a one-line comment, so a line break in it cannot be our form; an
  // empty part names no client to start.
  if (client.name.empty() || client.name.find('\n') != std::string::npos || prefix->empty() ||
      program->empty())
    return std::nullopt;
  client.prefix = *prefix;
  client.program = *program;
  return client;
}

bool RemoveOwnDesktopEntry(const OwnDesktopEntry& entry) {
  // Passing none drops the default line if it is still ours, and the same call shows Wine's entry
  // again when the mark is there.
  if (entry.mailHandler) return RestoreDesktopMailHandler(std::nullopt);
  bool ok = RemoveFile(DesktopApplicationsFolder() + "/" + entry.file);
  return RemoveFile(entry.script) && ok;
}
