// Desktop entries, launcher scripts and the mimeapps.list default, each replaced atomically.
#include "desktop/desktopentry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/atomicfile.h"

namespace fs = std::filesystem;

namespace {

std::string XdgFolder(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/" + fallback;
}

std::string ScriptFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/tavicust"; }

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

bool WriteScript(const std::string& path, const ClientLaunch& client) {
  std::string text = "#!/bin/sh\n# Written by TaviCust: " + client.name +
                     " run through Wine in its prefix, with a Japanese locale (code page 932).\n"
                     "wine=$(command -v wine || echo /usr/lib/wine/wine64)\n"
                     "WINEPREFIX=" +
                     ShellQuote(client.prefix) +
                     " WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 exec \"$wine\" " +
                     ShellQuote(client.program) + " \"$@\"\n";
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (!WriteFileAtomic(path, text)) return false;
  return ::chmod(path.c_str(), 0755) == 0;
}

std::string Entry(const ClientLaunch& client, const std::string& script, bool mailHandler) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + client.name +
                     "\nComment=" + client.name + " (Wine)\nExec=" + DesktopExecArgument(script) +
                     (mailHandler ? " %u" : "") + "\nTerminal=false\nCategories=Network;Email;\n";
  if (mailHandler) text += "MimeType=x-scheme-handler/mailto;\nNoDisplay=true\n";
  return text;
}

bool WriteEntry(const std::string& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(DesktopApplicationsFolder(), ec);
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

bool SetMimeDefault(const std::optional<std::string>& value) {
  std::string path = MimeAppsListPath();
  std::string bytes;
  bool exists = ReadFileBytes(path, bytes);
  if (!exists) bytes.clear();
  std::string updated = WithMimeAppsDefault(bytes, kMailtoMime, value);
  if (updated == bytes) return true;
  // The file the first registration made is removed again rather than left holding an
  // empty section.
  if (updated == "[Default Applications]\n") return RemoveFile(path);
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  return WriteFileAtomic(path, updated);
}

}  // namespace

std::string DesktopApplicationsFolder() {
  return XdgFolder("XDG_DATA_HOME", ".local/share") + "/applications";
}

std::string MimeAppsListPath() {
  return XdgFolder("XDG_CONFIG_HOME", ".config") + "/mimeapps.list";
}

std::optional<std::string> MimeAppsDefault(const std::string& fileBytes, const std::string& key) {
  bool inDefaults = false;
  for (const auto& line : Lines(fileBytes)) {
    if (IsSection(line)) {
      inDefaults = Trimmed(line) == "[Default Applications]";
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

std::string WithMimeAppsDefault(const std::string& fileBytes, const std::string& key,
                                const std::optional<std::string>& value) {
  std::vector<std::string> lines = Lines(fileBytes);
  std::string newLine = value ? key + "=" + *value + "\n" : std::string();
  bool inDefaults = false, sawSection = false, done = false;
  std::size_t insertAt = lines.size();
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (IsSection(lines[i])) {
      if (inDefaults) break;
      inDefaults = Trimmed(lines[i]) == "[Default Applications]";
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
      lines.push_back(prefix + "[Default Applications]\n" + newLine);
    } else {
      if (insertAt > 0 && lines[insertAt - 1].back() != '\n') lines[insertAt - 1] += "\n";
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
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
  return WriteScript(script, client) &&
         WriteEntry(kMailHandlerEntry, Entry(client, script, true)) &&
         SetMimeDefault(std::string(kMailHandlerEntry) + ";");
}

bool RestoreDesktopMailHandler(const std::optional<std::string>& previous) {
  std::string bytes;
  if (!ReadFileBytes(MimeAppsListPath(), bytes)) bytes.clear();
  // A default the user chose since the registration is theirs to keep.
  bool ours = MimeAppsDefault(bytes, kMailtoMime) == std::string(kMailHandlerEntry) + ";";
  bool ok = !ours || SetMimeDefault(previous);
  ok = RemoveFile(DesktopApplicationsFolder() + "/" + kMailHandlerEntry) && ok;
  return RemoveFile(ScriptFolder() + "/mailto-client") && ok;
}

bool AddDesktopLauncher(const ClientLaunch& client) {
  std::string script = ScriptFolder() + "/" + client.name + "-client";
  return WriteScript(script, client) &&
         WriteEntry(LauncherFile(client.name), Entry(client, script, false));
}

bool RemoveDesktopLauncher(const std::string& name) {
  bool ok = RemoveFile(DesktopApplicationsFolder() + "/" + LauncherFile(name));
  return RemoveFile(ScriptFolder() + "/" + name + "-client") && ok;
}
