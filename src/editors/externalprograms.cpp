// RunWithFile and the regional-settings tools, started with argument vectors.
#include "editors/externalprograms.h"

#include <QString>

#include "platform/process.h"

namespace {

bool IsDefaultViewerName(const std::string& program) {
  return QString::fromStdString(program).compare(QStringLiteral("NotePad.exe"),
                                                 Qt::CaseInsensitive) == 0;
}

struct RegionalTool {
  const char* program;
  std::vector<std::string> timeArgs;
  std::vector<std::string> dateArgs;
};

// GNOME keeps the clock format in its date and time panel and the date formats in its
// region panel; KDE has one page for both.
const std::vector<RegionalTool>& RegionalTools() {
  static const std::vector<RegionalTool> tools = {
      {"gnome-control-center", {"datetime"}, {"region"}},
      {"systemsettings", {"kcm_regionandlang"}, {"kcm_regionandlang"}},
      {"kcmshell6", {"kcm_regionandlang"}, {"kcm_regionandlang"}},
      {"kcmshell5", {"kcm_regionandlang"}, {"kcm_regionandlang"}},
      {"lxqt-config-locale", {}, {}},
  };
  return tools;
}

bool Start(const std::vector<std::string>& command) {
  if (command.empty()) return false;
  return StartProgram(command.front(), {command.begin() + 1, command.end()});
}

}  // namespace

std::vector<std::string> ViewerCommand(const std::string& program, const std::string& file) {
  if (IsDefaultViewerName(program)) return {"xdg-open", file};
  return {program, file};
}

bool RunWithFile(const std::string& program, const std::string& file) {
  const std::vector<std::string> command = ViewerCommand(program, file);
  // A program without a folder is looked up along PATH, as the original did.
  if (command.front().empty() || FindOnPath(command.front()).empty()) return false;
  return Start(command);
}

std::optional<std::vector<std::string>> RegionalSettingsCommand(int index) {
  for (const RegionalTool& tool : RegionalTools()) {
    const std::string path = FindOnPath(tool.program);
    if (path.empty()) continue;
    std::vector<std::string> command = {path};
    const auto& args = index == 0 ? tool.timeArgs : tool.dateArgs;
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
  return std::nullopt;
}

bool OpenRegionalSettings(int index) {
  const auto command = RegionalSettingsCommand(index);
  return command && Start(*command);
}
