// Desktop entries, launcher scripts and the mimeapps.list default, each replaced atomically.
#include "desktop/desktopentry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/ownfolder.h"

namespace fs = std::filesystem;

namespace {

std::string ScriptFolder() { return UserDataFolder() + "/tavicust"; }

// The lines of a file with their own line ends.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    out.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return out;
}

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
  if (eq == std::string::npos) return std::nullopt;
  return Trimmed(t.substr(0, eq));
}

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The script's lines: the comment names the client, the last line runs it.
constexpr const char* kScriptHead = "#!/bin/sh\n# Written by TaviCust: ";
constexpr const char* kScriptComment =
    " run through Wine in its prefix, with a Japanese locale (code page 932).\n"
    "wine=$(command -v wine || echo /usr/lib/wine/wine64)\n"
    "WINEPREFIX=";
constexpr const char* kScriptRun =
    " WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 exec \"$wine\" ";
constexpr const char* kScriptTail = " \"$@\"\n";

bool WriteScript(const std::string& path, const ClientLaunch& client) {
  std::string text = kScriptHead + client.name + kScriptComment + ShellQuote(client.prefix) +
                     kScriptRun + ShellQuote(client.program) + kScriptTail;
  MakeOwnFolders(fs::path(path).parent_path().string());
  if (!WriteFileAtomic(path, text)) return false;
  return ::chmod(path.c_str(), 0755) == 0;
}

// Reads the text ShellQuote made at bytes[at]; at moves past it.
std::optional<std::string> ShellUnquote(const std::string& bytes, std::size_t& at) {
  if (at >= bytes.size() || bytes[at] != '\'') return std::nullopt;
  std::string out;
  for (;;) {
    std::size_t close = bytes.find('\'', at + 1);
    if (close == std::string::npos) return std::nullopt;
    out += bytes.substr(at + 1, close - at - 1);
    at = close + 1;
    if (bytes.compare(at, 3, "\\''") != 0) return out;
    out += '\'';
    at += 2;  // on the quote that opens the next piece
  }
}

// True when bytes[at] starts with text; at moves past it.
bool Skip(const std::string& bytes, std::size_t& at, const std::string& text) {
  if (bytes.compare(at, text.size(), text) != 0) return false;
  at += text.size();
  return true;
}

std::string Entry(const ClientLaunch& client, const std::string& script, bool mailHandler) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + client.name +
                     "\nComment=" + client.name + " (Wine)\nExec=" + DesktopExecArgument(script) +
                     (mailHandler ? " %u" : "") + "\nTerminal=false\nCategories=Network;Email;\n";
  if (mailHandler) text += "MimeType=x-scheme-handler/mailto;\nNoDisplay=true\n";
  return text;
}

bool WriteEntry(const std::string& file, const std::string& text) {
  MakeOwnFolders(DesktopApplicationsFolder());
  return WriteFileAtomic(DesktopApplicationsFolder() + "/" + file, text);
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !ec;
}

std::string LauncherFile(const std::string& name) {
  std::string lower;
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
  for (const auto& i : ListItems(*value))
    if (i == item) return true;
  return false;
}

// Beside the mail handler's script while mimeapps.list hides Wine's entry because we hid it.
std::string WineEntryMark() { return ScriptFolder() + "/mailto-wine-hidden"; }

// The mailto value of [Removed Associations] with Wine's own entry added. A new section goes at
// the start of the file, so that taking it out again gives back the file's own bytes.
std::string WithWineEntryHidden(const std::string& bytes) {
  const std::optional<std::string> removed = MimeAppsValue(bytes, kRemovedSection, kMailtoMime);
  if (Lists(removed, kWineMailtoEntry)) return bytes;
  if (removed) {
    std::string value = *removed;
    if (!value.empty() && value.back() != ';') value += ';';
    return WithMimeAppsValue(bytes, kRemovedSection, kMailtoMime, value + kWineMailtoEntry + ";");
  }
  bool hasSection = false;
  for (const auto& line : Lines(bytes)) hasSection = hasSection || Trimmed(line) == kRemovedSection;
  if (hasSection)
    return WithMimeAppsValue(bytes, kRemovedSection, kMailtoMime,
                             std::string(kWineMailtoEntry) + ";");
  return std::string(kRemovedSection) + "\n" + kMailtoMime + "=" + kWineMailtoEntry + ";\n" + bytes;
}

// The file with Wine's own entry no longer in the mailto value of [Removed Associations]; the
// line goes when it lists nothing else, and the section when nothing is left in it.
std::string WithWineEntryShown(const std::string& bytes) {
  const std::optional<std::string> removed = MimeAppsValue(bytes, kRemovedSection, kMailtoMime);
  if (!Lists(removed, kWineMailtoEntry)) return bytes;
  std::string rest;
  for (const auto& item : ListItems(*removed))
    if (item != kWineMailtoEntry) rest += item + ";";
  std::string out = WithMimeAppsValue(bytes, kRemovedSection, kMailtoMime,
                                      rest.empty() ? std::nullopt : std::optional(rest));
  if (!rest.empty()) return out;
  std::vector<std::string> lines = Lines(out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Trimmed(lines[i]) != kRemovedSection) continue;
    if (i + 1 == lines.size() || IsSection(lines[i + 1]))
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  out.clear();
  for (const auto& l : lines) out += l;
  return out;
}

// Reads mimeapps.list, changes it and writes it back when it changed. The file the first
// registration made is removed again rather than left holding an empty section.
bool EditMimeApps(const std::function<std::string(const std::string&)>& edit) {
  std::string path = MimeAppsListPath();
  std::string bytes;
  bool exists = ReadFileBytes(path, bytes);
  if (!exists) bytes.clear();
  std::string updated = edit(bytes);
  if (updated == bytes) return true;
  if (updated == std::string(kDefaultSection) + "\n" || updated.empty()) return RemoveFile(path);
  MakeOwnFolders(fs::path(path).parent_path().string());
  return WriteFileAtomic(path, updated);
}

}  // namespace

std::string DesktopApplicationsFolder() { return UserDataFolder() + "/applications"; }

std::string MimeAppsListPath() { return UserConfigFolder() + "/mimeapps.list"; }

std::optional<std::string> MimeAppsValue(const std::string& fileBytes, const std::string& section,
                                         const std::string& key) {
  bool inDefaults = false;
  for (const auto& line : Lines(fileBytes)) {
    if (IsSection(line)) {
      inDefaults = Trimmed(line) == section;
      continue;
    }
    if (!inDefaults) continue;
    if (KeyOf(line) == key) {
      std::string t = Trimmed(line);
      return Trimmed(t.substr(t.find('=') + 1));
    }
  }
  return std::nullopt;
}

std::string WithMimeAppsValue(const std::string& fileBytes, const std::string& section,
                              const std::string& key, const std::optional<std::string>& value) {
  std::vector<std::string> lines = Lines(fileBytes);
  std::string newLine = value ? key + "=" + *value + "\n" : std::string();
  bool inDefaults = false, sawSection = false, done = false;
  std::size_t insertAt = lines.size();
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (IsSection(lines[i])) {
      if (inDefaults) break;
      inDefaults = Trimmed(lines[i]) == section;
      if (inDefaults) {
        sawSection = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inDefaults) continue;
    auto k = KeyOf(lines[i]);
    if (!k) continue;
    if (*k == key) {
      // The line's own end stays (a last line without one keeps having none).
      std::string end =
          lines[i].size() >= 2 && lines[i].compare(lines[i].size() - 2, 2, "\r\n") == 0
              ? "\r\n"
              : (lines[i].back() == '\n' ? "\n" : "");
      lines[i] = value ? key + "=" + *value + end : std::string();
      done = true;
    } else {
      insertAt = i + 1;
    }
  }
  if (!done && value) {
    if (!sawSection) {
      std::string prefix =
          !lines.empty() && lines.back().back() != '\n' ? std::string("\n") : std::string();
      lines.push_back(prefix + section + "\n" + newLine);
    } else {
      if (insertAt > 0 && lines[insertAt - 1].back() != '\n') lines[insertAt - 1] += "\n";
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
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
    if (c == '%') {
      out += "%%";
    } else if (quote && (c == '"' || c == '`' || c == '$')) {
      out += "\\\\";
      out += c;
    } else if (quote && c == '\\') {
      out += "\\\\\\\\";
    } else {
      out += c;
    }
  }
  return quote ? "\"" + out + "\"" : out;
}

bool SetDesktopMailHandler(const ClientLaunch& client, std::optional<std::string>* previous) {
  std::string bytes;
  if (!ReadFileBytes(MimeAppsListPath(), bytes)) bytes.clear();
  *previous = MimeAppsDefault(bytes, kMailtoMime);
  std::string script = ScriptFolder() + "/mailto-client";
  // The mark is written before Wine's entry is hidden: an undo shows only what we hid.
  const bool hideWine =
      !Lists(MimeAppsValue(bytes, kRemovedSection, kMailtoMime), kWineMailtoEntry);
  return WriteScript(script, client) &&
         WriteEntry(kMailHandlerEntry, Entry(client, script, true)) &&
         (!hideWine || WriteFileAtomic(WineEntryMark(), "")) &&
         EditMimeApps([](const std::string& list) {
           return WithWineEntryHidden(
               WithMimeAppsDefault(list, kMailtoMime, std::string(kMailHandlerEntry) + ";"));
         });
}

bool RestoreDesktopMailHandler(const std::optional<std::string>& previous) {
  std::error_code ec;
  const bool showWineEntry = fs::exists(WineEntryMark(), ec);
  bool ok = EditMimeApps([&](const std::string& list) {
    // A default the user chose since the registration is theirs to keep.
    const bool ours = MimeAppsDefault(list, kMailtoMime) == std::string(kMailHandlerEntry) + ";";
    std::string out = ours ? WithMimeAppsDefault(list, kMailtoMime, previous) : list;
    return showWineEntry ? WithWineEntryShown(out) : out;
  });
  // The mark goes once the file no longer hides Wine's entry.
  if (ok && showWineEntry) ok = RemoveFile(WineEntryMark());
  ok = RemoveFile(DesktopApplicationsFolder() + "/" + kMailHandlerEntry) && ok;
  return RemoveFile(ScriptFolder() + "/mailto-client") && ok;
}

bool AddDesktopLauncher(const ClientLaunch& client) {
  std::string script = LauncherScript(client.name);
  return WriteScript(script, client) &&
         WriteEntry(LauncherFile(client.name), Entry(client, script, false));
}

bool RemoveDesktopLauncher(const std::string& name) {
  return RemoveOwnDesktopEntry({LauncherFile(name), LauncherScript(name), false});
}

std::string DesktopLauncherFile(const std::string& name) { return LauncherFile(name); }

std::vector<OwnDesktopEntry> OwnDesktopEntries() {
  std::vector<OwnDesktopEntry> out{{kMailHandlerEntry, ScriptFolder() + "/mailto-client", true}};
  for (const char* name : {"Tavi", "TaviQ"})
    out.push_back({LauncherFile(name), LauncherScript(name), false});
  return out;
}

bool DesktopEntryRuns(const std::string& entryBytes, const std::string& script) {
  const std::string exec = DesktopExecArgument(script);
  for (const auto& line : Lines(entryBytes)) {
    if (KeyOf(line) != "Exec") continue;
    std::string t = Trimmed(line);
    std::string value = Trimmed(t.substr(t.find('=') + 1));
    return value == exec || value == exec + " %u";
  }
  return false;
}

std::optional<ClientLaunch> ParseLaunchScript(const std::string& bytes) {
  ClientLaunch client;
  std::size_t at = 0;
  if (!Skip(bytes, at, kScriptHead)) return std::nullopt;
  std::size_t nameEnd = bytes.find(kScriptComment, at);
  if (nameEnd == std::string::npos) return std::nullopt;
  client.name = bytes.substr(at, nameEnd - at);
  at = nameEnd + std::string(kScriptComment).size();
  auto prefix = ShellUnquote(bytes, at);
  if (!prefix || !Skip(bytes, at, kScriptRun)) return std::nullopt;
  auto program = ShellUnquote(bytes, at);
  if (!program || !Skip(bytes, at, kScriptTail) || at != bytes.size()) return std::nullopt;
  if (client.name.empty() || client.name.find('\n') != std::string::npos || prefix->empty() ||
      program->empty())
    return std::nullopt;
  client.prefix = *prefix;
  client.program = *program;
  return client;
}

bool RemoveOwnDesktopEntry(const OwnDesktopEntry& entry) {
  if (entry.mailHandler) return RestoreDesktopMailHandler(std::nullopt);
  bool ok = RemoveFile(DesktopApplicationsFolder() + "/" + entry.file);
  return RemoveFile(entry.script) && ok;
}
