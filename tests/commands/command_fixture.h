// Running the built tool's commands as a script would: a copy of the demo as the client, state
// and configuration folders of the test's own, no display.
#pragma once
#include <QProcess>
#include <filesystem>
#include <string>

#include "platform/codepage.h"
#include "platform/text.h"
#include "settings/settings_fixture.h"
#include "support/tempdir.h"

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The demo installation's Tavi.ini as the client keeps it: CP932 with CR LF.
inline std::string DemoIni() {
  std::string text = ReadBytes(std::string(TAVI_SOURCE_DIR) + "/demo/Tavi.ini.txt");
  std::string crlf;
  for (char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return ToCp932(crlf);
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(Ini(), DemoIni()); }
  std::string Folder() const { return client.path() + "/"; }
  std::string Ini() const { return client.File("Tavi.ini"); }

  ToolRun Tool(const QStringList& args, const char* lang = "C.UTF-8") const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", QString::fromStdString(state.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
    env.insert("LANG", lang);
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.remove("DISPLAY");  // a command needs none; the client guard then looks at /proc
    p.setProcessEnvironment(env);
    QStringList all = args;
    all << "--client-folder" << QString::fromStdString(client.path());
    p.start(QString(TAVI_BINARY_DIR) + "/TaviCust", all);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
  }
  // The generations kept of Tavi.ini, whatever the state folder calls its client's folder.
  std::size_t Generations() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(state.path()))
      if (e.is_regular_file() && e.path().parent_path().filename() == "Tavi.ini") ++n;
    return n;
  }

  TempDir client, state, config;
};

// A process started as a client program of the folder (a copy of sleep named Tavi.exe or
// TaviQ.exe): without a display the running-client guard finds it by its argv[0].
class ClientProcess {
 public:
  ClientProcess(const TempDir& folder, const char* exeName) {
    const std::string exe = folder.File(exeName);
    std::filesystem::copy_file("/bin/sleep", exe);
    process_.setProgram(QString::fromStdString(exe));
    process_.setArguments({"60"});
    process_.start();
  }
  ~ClientProcess() {
    process_.kill();
    process_.waitForFinished();
  }
  bool Started() { return process_.waitForStarted(); }

 private:
  QProcess process_;
};
