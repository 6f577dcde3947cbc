// Starting programs detached with an argument vector.
#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdlib>
#include <cstring>

#include "platform/readfile.h"

std::string FindOnPath(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is taken as a path, the way a shell does: PATH is not searched and the
  // name comes back as given, relative or not.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The comparison is <= so that an empty last entry still gets its turn: "/bin:" tries "/bin" and
  // then ".". After the last entry start is dirs.size() + 1, which ends the loop.
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    // An empty entry of PATH means the current folder.
    std::string dir = colon > start ? dirs.substr(start, colon - start) : std::string(".");
    std::string candidate = dir;
    candidate.append("/").append(name);
    struct stat st {};
    // X_OK on a folder means it may be searched, so without S_ISREG a folder of the program's name
    // would match.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = colon + 1;
  }
  return {};
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const EnvironmentSettings& environment) {
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  process.setArguments(list);
  // Without settings the child simply inherits the environment. Otherwise the settings go over a
  // copy of it: a name already there is replaced, and of duplicate names the last wins.
  if (!environment.empty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
      env.insert(QString::fromStdString(name), QString::fromStdString(value));
    process.setProcessEnvironment(env);
  }
  // Detached: the started program outlives the tool and never becomes its zombie.
  return process.startDetached();
}

bool IsNativeProgram(const std::string& path) {
  FileByteSource file(path);
  char head[4] = {};
  std::ptrdiff_t got = 0;
  // ReadAt may return fewer bytes than asked for. A file that could not be opened gives -1 at
  // once, so got stays 0 and the answer is false.
  while (got < 4) {
    const std::ptrdiff_t n = file.ReadAt(static_cast<std::uint64_t>(got), head + got,
                                         sizeof head - static_cast<std::size_t>(got));
    if (n <= 0) break;
    got += n;
  }
  // The literal is in two pieces because a hex escape takes every hex digit after it: the E of ELF
  // would become part of the \x7f.
  if (got >= 4 && std::memcmp(head,
                              "\x7f"
                              "ELF",
                              4) == 0)
    return true;
  return got >= 2 && head[0] == '#' && head[1] == '!';
}
