// A started frmMain for the editors' window tests, and stand-in programs that record their
// arguments.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/controls.h"
#include "editors/editorscontroller.h"
#include "support/envvar.h"
#include "support/install.h"
#include "support/wait.h"

// frmMain and its editors' controller.
class EditorsWindow : public frmMain {
 public:
  using frmMain::frmMain;
  EditorsController& editors() {
    return *findChild<EditorsController*>(QString(), Qt::FindDirectChildrenOnly);
  }
};

// A shell script at dir/name that writes its arguments, one a line, to dir/name.args.
inline std::string MakeRecorder(const TempDir& dir, const std::string& name,
                                const std::string& extra = "") {
  std::string path = dir.File(name);
  WriteBytes(path,
             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
             "/bin/mv \"$0.args.tmp\" \"$0.args\"\n" +
                 extra);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The recorded arguments of a stand-in, waiting for it to have run.
inline std::optional<std::vector<std::string>> RecordedArgs(const std::string& recorder) {
  const std::string file = recorder + ".args";
  if (!WaitFor([&] { return std::filesystem::exists(file); })) return std::nullopt;
  std::vector<std::string> args;
  std::string bytes = ReadBytes(file), line;
  for (char c : bytes) {
    if (c == '\n') {
      args.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return args;
}

// A started window on a ready installation; the start-up's own dialog calls are cleared.
class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install.WriteReadyOwnIni();
    AppContext context;
    context.exeFolder = install.exeDir.path();
    context.exeName = "TaviCust";
    context.dialogs = &install.dialogs;
    context.registryStorePath = install.exeDir.File("registry.sqlite");
    window = std::make_unique<EditorsWindow>(context);
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    dialogs.Clear();
  }
  void TearDown() override {
    window->SuppressOwnSave = true;
    window.reset();
  }

  template <class T>
  T* Find(const char* name) {
    T* control = Control<T>(window.get(), name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  template <class T>
  T* Find(const QString& name) {
    T* control = Control<T>(window.get(), name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
  }

  TestInstall install;
  ScriptedDialogs& dialogs = install.dialogs;
  std::unique_ptr<EditorsWindow> window;
};
