// What the application hands the main window: where its own files are and the platform services.
#pragma once
#include <string>

class Dialogs;
class RestoreChooser;

// The tool's version as the information page and --version show it.
inline constexpr const char* kToolVersion = "01.04.02";

struct AppContext {
  std::string exeFolder;          // folder of the executable, without a trailing '/'
  std::string exeName;            // executable name without extension ("TaviCust")
  Dialogs* dialogs = nullptr;     // every message box and dialog
  std::string registryStorePath;  // registry store file; empty: the platform default
  std::string clientFolder;       // --client-folder: the client folder of this run, or empty
  // Registrations go to the client's Wine registry when one can serve it (the program sets
  // this; tests leave it off unless they bring their own prefix).
  bool wineRegistry = false;
  std::string wineHelper = {};  // the registry helper; empty: tavi_reghelper.exe beside the tool
  RestoreChooser* restoreChooser = nullptr;  // the restore list; null: the Qt dialog
  // Why clientFolder cannot be opened; the folder dialog it calls for says so.
  std::string clientFolderNote = {};
};
