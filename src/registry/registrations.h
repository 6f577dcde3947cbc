// The registrations of the client with the system: default mail program and mailto handler, run
// paths.
#pragma once
#include <functional>
#include <string>

#include "common/dialogs.h"
#include "common/target.h"
#include "platform/registrystore.h"

inline constexpr const char* kMailKey = "Software\\Clients\\Mail";
inline constexpr const char* kMailClientKey = "Software\\Clients\\Mail\\Tavi";
inline constexpr const char* kMailBackupKey = "Software\\Clients\\Mail\\Tavi\\Backup";
inline constexpr const char* kMailtoKey = "Software\\CLASSES\\mailto";
inline constexpr const char* kAppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// The message of a registry write that failed.
inline constexpr const char* kRegistryWriteFailed =
    "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります";

// Enabled states of a frame's two buttons, "する" and "はずす".
struct ButtonStates {
  bool registerEnabled = false;
  bool unregisterEnabled = false;
  bool operator==(const ButtonStates&) const = default;
};

// The client folder is asked for at every call: a reload may change it.
using ClientFolderSource = std::function<std::string()>;

// The executable name a registration of the kind uses: "Tavi.exe" for 0, "TaviQ.exe" else.
std::string RegistrationExeName(ClientKind kind);
// '"' + executable path + '"' + " %1".
std::string MailCommand(const std::string& exePath);
// The path up to, not including, its last '/'; a path without one comes back unchanged.
std::string ParentPath(const std::string& path);

// Page 8, "標準のメーラーに指定".
class MailRegistration {
 public:
  MailRegistration(RegistryStore& store, Dialogs& dialogs, ClientFolderSource clientFolder)
      : store_(store), dialogs_(dialogs), clientFolder_(std::move(clientFolder)) {}
  // cmbMail Click: the buttons for the kind selected (-1: both disabled).
  ButtonStates Buttons(ClientKind kind) const;
  // comMail Click(index) up to the refresh: 0 registers and 1 unregisters the selected kind
  // with "完了"; 2 and 3 unregister kind 0 and 1 silently. True when the buttons are to be
  // refreshed; false when the click was cancelled or failed after showing its message.
  bool Click(int index, ClientKind selected);

 private:
  bool Register(const std::string& exeName, const std::string& exePath, bool existed);
  bool Unregister();

  RegistryStore& store_;
  Dialogs& dialogs_;
  ClientFolderSource clientFolder_;
};

// Page 8, "「ファイル名を指定して実行」に登録".
class AppPathRegistration {
 public:
  AppPathRegistration(RegistryStore& store, Dialogs& dialogs, ClientFolderSource clientFolder)
      : store_(store), dialogs_(dialogs), clientFolder_(std::move(clientFolder)) {}
  // cmbApps Click.
  ButtonStates Buttons(ClientKind kind) const;
  // comApps Click(index), as MailRegistration::Click.
  bool Click(int index, ClientKind selected);

 private:
  RegistryStore& store_;
  Dialogs& dialogs_;
  ClientFolderSource clientFolder_;
};
