// The client installation the tool edits, and the two programs in it.
#pragma once
#include <string>

// Index into cmbShell / cmbMail / cmbApps: 0 Tavi, 1 TaviQ, -1 none.
using ClientKind = int;

inline constexpr const char* kClientExeNames[2] = {"Tavi.exe", "TaviQ.exe"};
inline constexpr const char* kClientTitles[2] = {"Tavi", "TaviQ"};

// Executable file name of a kind, or "" for none.
inline std::string ClientExeName(ClientKind kind) {
  return kind == 0 || kind == 1 ? kClientExeNames[kind] : "";
}

struct TargetClient {
  std::string ClientFolder;   // always ends in '/'
  std::string ClientIniPath;  // ClientFolder + "Tavi.ini"
};

// What the window that holds the target client does for the editors that change it.
class TargetWindow {
 public:
  // True when a client is running, after its message has been shown.
  virtual bool CheckClientRunning() = 0;
  // The folder the user chose, "" when cancelled.
  virtual std::string SelectClientFolder(const std::string& startFolder) = 0;
  // Makes folder the target client.
  virtual void SetClientFolder(const std::string& folder) = 0;

 protected:
  ~TargetWindow() = default;
};

// The tool's own settings held in memory from start-up to close.
struct OwnSettings {
  std::string OpenExe;
  std::string Host;
  int Port = -1;
};
