// What the application hands the main window: where its own files are and the platform services.
#pragma once
#include <string>

class Dialogs;

struct AppContext {
  std::string exeFolder;          // folder of the executable, without a trailing '/'
  std::string exeName;            // executable name without extension ("TaviCust")
  Dialogs* dialogs = nullptr;     // every message box and dialog
  std::string registryStorePath;  // registry store file; empty: the platform default
};
