// A temporary executable folder (with the shipped TaviCust.opt) and client folder for window tests.
#pragma once
#include <memory>
#include <string>

#include "shell/frmmain.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

struct TestInstall {
  TempDir exeDir;     // holds TaviCust.opt and the own settings file TaviCust.ini
  TempDir clientDir;  // holds Tavi.ini
  ScriptedDialogs dialogs;
  RestoreChooser* restoreChooser = nullptr;  // given to the window when set

  // Copies the built definition file and writes a minimal Tavi.ini.
  TestInstall();
  std::string OwnIni() const { return exeDir.File("TaviCust.ini"); }
  std::string ClientFolder() const { return clientDir.path() + "/"; }
  // An own settings file that needs no question: Ver=10402 and TaviDir = the client folder.
  void WriteReadyOwnIni(const std::string& extraLines = "");
  std::unique_ptr<frmMain> MakeWindow(const std::string& registryStore = "");
  // A ready own settings file, the window, start-up run to the end (null, with a test
  // failure, when it stops early), and the dialogs it showed forgotten.
  std::unique_ptr<frmMain> StartWindow();
};
