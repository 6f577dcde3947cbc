// The client installation the tool edits, and the two programs in it.
#pragma once
#include <string>

// The two client programs, numbered as the entries "Tavi" and "TaviQ" of cmbShell, cmbMail and
// cmbApps; None is an empty choice.
enum class ClientKind { None = -1, Tavi = 0, TaviQ = 1 };

// Indexed by ComboIndex(kind).
inline constexpr const char* kClientExeNames[2] = {"Tavi.exe", "TaviQ.exe"};
inline constexpr const char* kClientTitles[2] = {"Tavi", "TaviQ"};

// The entry index of a kind in the combo boxes: -1 for None.
constexpr int ComboIndex(ClientKind kind) { return static_cast<int>(kind); }
// The kind of a combo box entry: None for -1 or any index past the two entries.
constexpr ClientKind ClientKindAt(int comboIndex) {
  return comboIndex == 0 || comboIndex == 1 ? static_cast<ClientKind>(comboIndex)
                                            : ClientKind::None;
}

// Executable file name of a kind, or "" for none.
inline std::string ClientExeName(ClientKind kind) {
  return kind == ClientKind::None ? "" : kClientExeNames[ComboIndex(kind)];
}
// Window title of a kind, or "" for none.
inline std::string ClientTitle(ClientKind kind) {
  return kind == ClientKind::None ? "" : kClientTitles[ComboIndex(kind)];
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
  int FolderDialogWidth = 0;  // the client folder dialog's width as the user left it; 0: none
};
