// A temporary executable folder and client folder for window tests.
#include "support/install.h"

#include <gtest/gtest.h>

#include <filesystem>

// Prepares the files a window test starts from and builds the window on them. StartWindow chains
// the steps in the order they need: the own settings file, the window from MakeWindow, then
// Startup, after which the recorded dialogs are cleared so that a test sees only its own.
TestInstall::TestInstall() {
  std::filesystem::copy_file(std::string(TAVI_BINARY_DIR) + "/TaviCust.opt",
                             exeDir.File("TaviCust.opt"));
  WriteBytes(clientDir.File("Tavi.ini"), "[GENERAL]\r\nSaveMsg=1\r\n");
}

void TestInstall::WriteReadyOwnIni(const std::string& extraLines) {
  WriteBytes(OwnIni(), "[General]\r\nVer=10402\r\nTaviDir=" + ClientFolder() + "\r\n" + extraLines);
}

std::unique_ptr<frmMain> TestInstall::MakeWindow(const std::string& registryStore) {
  AppContext context;
  context.exeFolder = exeDir.path();
  context.exeName = "TaviCust";
  // The window gets a pointer into this object, so the TestInstall has to outlive it.
  context.dialogs = &dialogs;
  context.restoreChooser = restoreChooser;
  context.registryStorePath =
      registryStore.empty() ? exeDir.File("registry.sqlite") : registryStore;
  return std::make_unique<frmMain>(context);
}

std::unique_ptr<frmMain> TestInstall::StartWindow() {
  WriteReadyOwnIni();
  auto window = MakeWindow();
  if (window->Startup() != StartupResult::Ready) {
    ADD_FAILURE() << "start-up did not finish";
    window->SuppressOwnSave = true;
    return nullptr;
  }
  dialogs.Clear();
  return window;
}
