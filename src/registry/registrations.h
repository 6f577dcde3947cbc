// The registrations of the client with the system: default mail program and mailto handler, run
// paths.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "common/dialogs.h"
#include "common/target.h"
#include "registry/registrystore.h"

inline constexpr const char* kMailKey = "Software\\Clients\\Mail";
inline constexpr const char* kMailClientKey = "Software\\Clients\\Mail\\Tavi";
inline constexpr const char* kMailBackupKey = "Software\\Clients\\Mail\\Tavi\\Backup";
// A value of the backup key written after its copies: a backup without it was cut short.
inline constexpr const char* kBackupMarker = "BackupComplete";
// A value of the client key written before an unregistration puts anything back: a client key
// that holds it is being undone, whatever else it still holds.
inline constexpr const char* kUndoMarker = "Unregistering";
// The desktop's x-scheme-handler/mailto default before the first registration (under Wine).
inline constexpr const char* kBackupDesktopDefault = "DesktopDefault";
// Lists of the backup key (REG_MULTI_SZ), written before its copies: the backed-up values
// whose source did not exist ("@" for a key's default value, as .reg files name it), and the
// keys the registration may create that did not exist. Unregistering removes those again; a
// backup from before the lists existed leaves what it has no copy of.
inline constexpr const char* kBackupAbsentValues = "AbsentValues";
inline constexpr const char* kBackupAbsentKeys = "AbsentKeys";
inline constexpr const char* kMailtoKey = "Software\\CLASSES\\mailto";
inline constexpr const char* kAppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// The message of a registry write that failed.
inline constexpr const char* kRegistryWriteFailed =
    "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります";

// Before a registration that would change a mimeapps.list that is there but cannot be read;
// followed by the path and the reason, each on a line of its own.
inline constexpr const char* kMimeAppsUnreadable =
    "デスクトップの関連付けファイルを読み込めないため、登録を中止しました。";

// Enabled states of a frame's two buttons, "する" and "はずす".
struct ButtonStates {
  bool registerEnabled = false;
  bool unregisterEnabled = false;
  bool operator==(const ButtonStates&) const = default;
};

// The client folder is asked for at every call: a reload may change it.
using ClientFolderSource = std::function<std::string()>;
// The Wine prefix the client runs in, "" when it is not run by Wine: then the registrations
// are the registry's alone, else the desktop is told too (entries, mailto default).
using WinePrefixSource = std::function<std::string()>;

// What a click on a registration frame asks for.
enum class RegistrationAction {
  Register,    // "する": registers the selected kind, then "完了"
  Unregister,  // "はずす": unregisters the selected kind, then "完了"
  // The reset's calls: unregister the kind named, whichever is selected, and say nothing.
  UnregisterTaviSilently,
  UnregisterTaviQSilently,
};

// Why the registrations go to the tool's own record, as the page and the messages say it;
// "" for None.
std::string PrivateStoreReasonText(PrivateStoreReason reason);
// The line of page 8 that names where the registrations go: the Wine prefix's folder, or the
// tool's own record and why.
std::string RegistrationTargetText(const std::string& winePrefix, PrivateStoreReason reason);
// "完了", followed, when the store is the tool's own record, by a paragraph saying so.
std::string CompletedText(PrivateStoreReason reason);

// The executable name a registration of the kind uses: "Tavi.exe" for Tavi, "TaviQ.exe" else.
std::string RegistrationExeName(ClientKind kind);
// '"' + executable path + '"' + " %1".
std::string MailCommand(const std::string& exePath);
// The path up to, not including, its last '/' or '\\'; a path without one comes back
// unchanged.
std::string ParentPath(const std::string& path);

// What the two registration frames of page 8 share: the registry they write, the dialogs they
// ask and report through, and where the client and its Wine prefix are.
class Registration {
 public:
  Registration(RegistryStore& store, Dialogs& dialogs, ClientFolderSource clientFolder,
               WinePrefixSource winePrefix = {})
      : store_(store),
        dialogs_(dialogs),
        clientFolder_(std::move(clientFolder)),
        winePrefix_(std::move(winePrefix)) {}

 protected:
  // The prefix the client runs in now, "" when it is not run by Wine.
  std::string WinePrefix() const { return winePrefix_ ? winePrefix_() : std::string(); }

  RegistryStore& store_;
  Dialogs& dialogs_;
  ClientFolderSource clientFolder_;
  WinePrefixSource winePrefix_;
};

// Page 8, "標準のメーラーに指定".
class MailRegistration : public Registration {
 public:
  using Registration::Registration;
  // cmbMail Click: the buttons for the kind selected (None: both disabled).
  ButtonStates Buttons(ClientKind kind) const { return ButtonsIn(store_, clientFolder_, kind); }
  // The same read from any registry, one that takes no writes included.
  static ButtonStates ButtonsIn(RegistryReader& registry, const ClientFolderSource& clientFolder,
                                ClientKind kind);
  // comMail Click up to the refresh. True when the buttons are to be refreshed; false when
  // the click was cancelled or failed after showing its message.
  bool Click(RegistrationAction action, ClientKind selected);

 private:
  bool Register(ClientKind kind, const std::string& exeName, const std::string& exePath);
  // The icon the handler shows, the client's own unless the user picks one; none when the
  // question or the picker was cancelled.
  std::optional<IconChoice> AskForIcon(const std::string& exePath);
  // False, after saying so, when the desktop's defaults file is there but cannot be read.
  bool DesktopDefaultsReadable(const std::string& prefix);
  // Saves what the registration replaces, once for a series of registrations.
  bool TakeBackupOnce(const std::string& prefix);
  // The client entry and the mailto handler: the fourteen values.
  bool WriteRecord(const std::string& exeName, const std::string& registryExe,
                   const std::string& icon);
  // Makes the client the desktop's mailto handler (under Wine).
  bool TellDesktop(ClientKind kind, const std::string& prefix, const std::string& registryExe);
  bool BackupTaken() const;
  bool UndoPending() const;
  bool Unregister();
};

// Page 8, "「ファイル名を指定して実行」に登録".
class AppPathRegistration : public Registration {
 public:
  using Registration::Registration;
  // cmbApps Click.
  ButtonStates Buttons(ClientKind kind) const { return ButtonsIn(store_, clientFolder_, kind); }
  // The same read from any registry, one that takes no writes included.
  static ButtonStates ButtonsIn(RegistryReader& registry, const ClientFolderSource& clientFolder,
                                ClientKind kind);
  // comApps Click, as MailRegistration::Click.
  bool Click(RegistrationAction action, ClientKind selected);
};
