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

// The tool's own settings held in memory from start-up to close.
struct OwnSettings {
  std::string OpenExe;
  std::string Host;
  int Port = -1;
};
