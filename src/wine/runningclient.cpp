#include "wine/runningclient.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/x11windows.h"
#include "wine/wineprefix.h"

namespace {

// Without a display no window can be found; a process of the client is then enough. Its
// argv[0] is the executable as it was started: a bare name, the path, or under Wine the
// path's Windows form (through a drive of the prefix, or Z:).
ClientKind RunningProcessOf(const std::string& clientFolder) {
  std::vector<std::string> folders{clientFolder};
  if (auto windows = WindowsPathIn(WinePrefixOf(clientFolder), clientFolder))
    folders.push_back(*windows);
  std::string z = "Z:" + clientFolder;
  std::replace(z.begin(), z.end(), '/', '\\');
  folders.push_back(z);
  std::vector<std::string> forms;
  for (const char* exe : kClientExeNames) {
    forms.push_back(exe);
    for (const auto& folder : folders) forms.push_back(folder + exe);
  }
  const auto running = ProcessesRunning(forms);
  if (running.empty()) return ClientKind::None;
  return running.front().second < forms.size() / 2 ? ClientKind::Tavi : ClientKind::TaviQ;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

ClientKind RunningClientOf(const std::string& clientFolder) {
  WindowLookup screen;
  if (!screen.DisplayAvailable()) return RunningProcessOf(clientFolder);
  for (ClientKind kind : {ClientKind::Tavi, ClientKind::TaviQ}) {
    const unsigned long window = screen.FindWindowByTitle(ClientTitle(kind));
    if (!window) continue;
    std::string name = ProcessExeName(screen.WindowProcessId(window));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (EndsWith(name, "TAVI.EXE") || EndsWith(name, "TAVIQ.EXE")) return kind;
  }
  return ClientKind::None;
}
