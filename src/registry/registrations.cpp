// Writing, undoing and reading back the mail program, mailto and run-path registrations.
#include "registry/registrations.h"

#include <array>

#include "common/helpers.h"
#include "desktop/desktopentry.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "registry/registrylayer.h"

namespace {

const std::string kEditFlags("\x02\x00\x00\x00", 4);

struct BackupEntry {
  std::string sourceKey, sourceName, backupName;
};

// What the first registration saves of the state before it, and unregistering puts back.
const std::array<BackupEntry, 6>& BackupRecord() {
  static const std::array<BackupEntry, 6> record{{
      {kMailKey, "", "Name"},
      {kMailtoKey, "", ""},
      {kMailtoKey, "EditFlags", "EditFlags"},
      {kMailtoKey, "URL Protocol", "URL Protocol"},
      {std::string(kMailtoKey) + "\\shell\\open\\command", "", "command"},
      {std::string(kMailtoKey) + "\\DefaultIcon", "", "DefaultIcon"},
  }};
  return record;
}

struct WriteEntry {
  std::string key, name;
  std::int32_t type;
  std::string data;
};

void ShowCompleted(Dialogs& dialogs) {
  dialogs.Message("完了", MakeTitle("成功"), MsgIcon::Information, MsgButtons::Ok);
}

// The mail registration's error box; the run path's is ShowError's.
void ShowWriteFailed(Dialogs& dialogs) {
  dialogs.Message(kRegistryWriteFailed, MakeTitle("エラー"), MsgIcon::Error, MsgButtons::Ok);
}

// The kind an action works on: the selected one for the buttons, the named one for the reset.
ClientKind KindOf(RegistrationAction action, ClientKind selected) {
  switch (action) {
    case RegistrationAction::UnregisterTaviSilently:
      return ClientKind::Tavi;
    case RegistrationAction::UnregisterTaviQSilently:
      return ClientKind::TaviQ;
    case RegistrationAction::Register:
    case RegistrationAction::Unregister:
      break;
  }
  return selected;
}

// The buttons' actions end with "完了"; the reset's say nothing.
bool Reports(RegistrationAction action) {
  return action == RegistrationAction::Register || action == RegistrationAction::Unregister;
}

}  // namespace

std::string RegistrationExeName(ClientKind kind) {
  return kind == ClientKind::Tavi ? "Tavi.exe" : "TaviQ.exe";
}

std::string MailCommand(const std::string& exePath) { return "\"" + exePath + "\" %1"; }

std::string ParentPath(const std::string& path) {
  // A registry path is in Windows form under Wine, a Linux path in the tool's own store.
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(0, slash);
}

// ---------------------------------------------------------------------------

ButtonStates MailRegistration::Buttons(ClientKind kind) const {
  std::string exe = ClientExeName(kind);
  if (exe.empty()) return {};
  std::int32_t type = -1;
  std::string data = ReadValue(store_, HKEY_LOCAL_MACHINE, kMailClientKey, "ExeName", type);
  // "Begins with" rather than "equals": a value written with a terminating zero counts too.
  bool registered = !data.empty() && FromCp932(data).rfind(exe, 0) == 0;
  // An unregistration cut short is finished by "はずす", whichever client the list shows.
  return {!registered && FileExists(clientFolder_() + exe), registered || UndoPending()};
}

bool MailRegistration::Click(RegistrationAction action, ClientKind selected) {
  const ClientKind kind = KindOf(action, selected);
  std::string exeName = RegistrationExeName(kind);
  std::string exePath = clientFolder_() + exeName;
  bool existed = KeyExists(store_, HKEY_LOCAL_MACHINE, kMailClientKey);
  if (action == RegistrationAction::Register) {
    if (!Register(kind, exeName, exePath)) return false;
  } else if (existed) {
    if (!Unregister()) return false;
  }
  if (Reports(action)) ShowCompleted(dialogs_);
  return true;
}

bool MailRegistration::Register(ClientKind kind, const std::string& exeName,
                                const std::string& exePath) {
  MsgResult answer = dialogs_.Message(
      ExpandEscapes("アイコンを指定しますか？\\n「いいえ」でTavi(Q)のアイコンを使用"),
      MakeTitle("アイコン指定"), MsgIcon::None, MsgButtons::YesNoCancel);
  std::string iconFile = exePath;
  int iconIndex = 0;
  if (answer == MsgResult::Yes) {
    auto choice = dialogs_.PickIcon(exePath, 0);
    if (!choice) return false;
    iconFile = choice->file;
    iconIndex = choice->index;
  } else if (answer != MsgResult::No) {
    return false;
  }
  // The values name the files the way the registry's readers do (under Wine: C:\...).
  auto registryExe = store_.RegistryPath(exePath);
  auto registryIcon = store_.RegistryPath(iconFile);
  if (!registryExe || !registryIcon) {
    ShowWriteFailed(dialogs_);
    return false;
  }
  const std::string icon = *registryIcon + "," + std::to_string(iconIndex);

  // An unregistration cut short has put back some or all of the saved values, maybe removed
  // the backup too: it is finished first, so that the backup below is taken of the state it
  // gave back rather than the client key taken for a registration that holds one.
  if (UndoPending() && !Unregister()) return false;

  // Only the first of a series of registrations saves the state it replaces. A backup that
  // was cut short (no marker, and no registration written after it) is taken again: the
  // values it copies are still untouched then.
  const std::string prefix = winePrefix_ ? winePrefix_() : std::string();
  if (!BackupTaken()) {
    for (const auto& b : BackupRecord())
      CopyValue(store_, HKEY_LOCAL_MACHINE, b.sourceKey, b.sourceName, kMailBackupKey,
                b.backupName);
    std::string mimeApps;
    std::optional<std::string> desktopDefault;
    if (!prefix.empty() && ReadFileBytes(MimeAppsListPath(), mimeApps))
      desktopDefault = MimeAppsDefault(mimeApps, kMailtoMime);
    if (desktopDefault && !WriteValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey,
                                      kBackupDesktopDefault, *desktopDefault, REG_BINARY)) {
      ShowWriteFailed(dialogs_);
      return false;
    }
    if (!WriteValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupMarker, TextToBytes("1"),
                    REG_SZ)) {
      ShowWriteFailed(dialogs_);
      return false;
    }
  }

  const std::string client = kMailClientKey;
  const std::string mailto = kMailtoKey;
  const std::string command = TextToBytes(MailCommand(*registryExe));
  const std::string protocol = TextToBytes("URL:MailTo Protocol");
  const WriteEntry record[] = {
      {kMailKey, "", REG_SZ, TextToBytes("Tavi")},
      {client, "", REG_SZ, TextToBytes("Tavi")},
      {client, "ExeName", REG_SZ, TextToBytes(exeName)},
      {client + "\\shell\\open\\command", "", REG_SZ, command},
      {client + "\\Protocols\\mailto", "", REG_SZ, protocol},
      {client + "\\Protocols\\mailto", "EditFlags", REG_BINARY, kEditFlags},
      {client + "\\Protocols\\mailto", "URL Protocol", REG_SZ, ""},
      {client + "\\Protocols\\mailto\\shell\\open\\command", "", REG_SZ, command},
      {client + "\\Protocols\\mailto\\DefaultIcon", "", REG_SZ, TextToBytes(icon)},
      {mailto, "", REG_SZ, protocol},
      {mailto, "EditFlags", REG_BINARY, kEditFlags},
      {mailto, "URL Protocol", REG_SZ, ""},
      {mailto + "\\shell\\open\\command", "", REG_SZ, command},
      {mailto + "\\DefaultIcon", "", REG_SZ, TextToBytes(icon)},
  };
  for (const auto& w : record) {
    if (!WriteValue(store_, HKEY_LOCAL_MACHINE, w.key, w.name, w.data, w.type)) {
      // What was written so far stays: there is no rollback.
      ShowWriteFailed(dialogs_);
      return false;
    }
  }
  // Linux programs follow the desktop's mailto default, not the prefix's registry.
  std::optional<std::string> ignored;
  if (!prefix.empty() &&
      !SetDesktopMailHandler({ClientTitle(kind), prefix, *registryExe}, &ignored)) {
    ShowWriteFailed(dialogs_);
    return false;
  }
  return true;
}

bool MailRegistration::BackupTaken() const {
  if (!KeyExists(store_, HKEY_LOCAL_MACHINE, kMailClientKey)) return false;
  std::int32_t type = -1;
  ReadValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupMarker, type);
  if (type != -1) return true;
  // A registration from before the marker existed: its client entry holds "ExeName".
  ReadValue(store_, HKEY_LOCAL_MACHINE, kMailClientKey, "ExeName", type);
  return type != -1;
}

bool MailRegistration::UndoPending() const {
  std::int32_t type = -1;
  ReadValue(store_, HKEY_LOCAL_MACHINE, kMailClientKey, kUndoMarker, type);
  return type != -1;
}

// Each step can be the last one a killed process made. The mark comes first and goes only with
// the client key, the last thing deleted; the copies back and the desktop's default are done
// again by the next attempt, and the backup is deleted only after they have all been made.
bool MailRegistration::Unregister() {
  if (!WriteValue(store_, HKEY_LOCAL_MACHINE, kMailClientKey, kUndoMarker, TextToBytes("1"),
                  REG_SZ)) {
    ShowWriteFailed(dialogs_);
    return false;
  }
  std::int32_t type = -1;
  std::string desktopDefault =
      ReadValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupDesktopDefault, type);
  // A source value without a backup keeps what it holds, e.g. the value registering wrote.
  for (const auto& b : BackupRecord())
    CopyValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, b.backupName, b.sourceKey, b.sourceName);
  std::string prefix = winePrefix_ ? winePrefix_() : std::string();
  bool desktopRestored =
      prefix.empty() || RestoreDesktopMailHandler(
                            type == -1 ? std::nullopt : std::optional<std::string>(desktopDefault));
  DeleteKeyTree(store_, HKEY_LOCAL_MACHINE, kMailClientKey);
  // The tree walk reports nothing; a client key left behind must not pass for success.
  if (KeyExists(store_, HKEY_LOCAL_MACHINE, kMailClientKey) || !desktopRestored) {
    ShowWriteFailed(dialogs_);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

ButtonStates AppPathRegistration::Buttons(ClientKind kind) const {
  std::string exe = ClientExeName(kind);
  if (exe.empty()) return {};
  bool registered = KeyExists(store_, HKEY_LOCAL_MACHINE, std::string(kAppPathsKey) + "\\" + exe);
  return {FileExists(clientFolder_() + exe) && !registered, registered};
}

bool AppPathRegistration::Click(RegistrationAction action, ClientKind selected) {
  const ClientKind kind = KindOf(action, selected);
  std::string exeName = RegistrationExeName(kind);
  std::string key = std::string(kAppPathsKey) + "\\" + exeName;
  bool ok = true;
  if (action == RegistrationAction::Register) {
    auto exePath = store_.RegistryPath(clientFolder_() + exeName);
    ok = exePath &&
         WriteValue(store_, HKEY_LOCAL_MACHINE, key, "", TextToBytes(*exePath), REG_SZ) &&
         WriteValue(store_, HKEY_LOCAL_MACHINE, key, "Path", TextToBytes(ParentPath(*exePath)),
                    REG_SZ);
    std::string prefix = winePrefix_ ? winePrefix_() : std::string();
    ok = ok && (prefix.empty() || AddDesktopLauncher({ClientTitle(kind), prefix, *exePath}));
  } else {
    if (KeyExists(store_, HKEY_LOCAL_MACHINE, key)) ok = DeleteKey(store_, HKEY_LOCAL_MACHINE, key);
    std::string prefix = winePrefix_ ? winePrefix_() : std::string();
    ok = ok && (prefix.empty() || RemoveDesktopLauncher(ClientTitle(kind)));
  }
  if (!ok) {
    ShowError(dialogs_, kRegistryWriteFailed);
    return false;
  }
  if (Reports(action)) ShowCompleted(dialogs_);
  return true;
}
