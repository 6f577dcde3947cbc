// Writing, undoing and reading back the mail program, mailto and run-path registrations.
#include "registry/registrations.h"

#include <algorithm>
#include <array>
#include <vector>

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

void ShowCompleted(Dialogs& dialogs, RegistryStore& store) {
  dialogs.Message(CompletedText(store.PrivateReason()), MakeTitle("成功"), MsgIcon::Information,
                  MsgButtons::Ok);
}

// The keys outside the client entry that a registration writes into, parents before their
// subkeys. The client key's parents come first; the rest lie below the mailto key.
const std::vector<std::string>& RegisteredKeys() {
  static const std::vector<std::string> keys{
      "Software\\Clients",
      kMailKey,
      kMailtoKey,
      std::string(kMailtoKey) + "\\shell",
      std::string(kMailtoKey) + "\\shell\\open",
      std::string(kMailtoKey) + "\\shell\\open\\command",
      std::string(kMailtoKey) + "\\DefaultIcon",
  };
  return keys;
}
constexpr std::size_t kClientParents = 2;  // the first keys of RegisteredKeys()

// A list value: each entry zero-terminated, then one more zero.
std::string ListBytes(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const auto& e : entries) bytes += TextToBytes(e) + '\0';
  return bytes + '\0';
}

std::vector<std::string> ListEntries(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    if (end > start) out.push_back(FromCp932(bytes.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

// The backed-up value's name in the absent list.
std::string ListedName(const BackupEntry& b) { return b.backupName.empty() ? "@" : b.backupName; }

bool Listed(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// True when the key holds no value and no subkey but the one named.
bool HoldsOnly(RegistryStore& store, const std::string& path, const std::string& child) {
  std::vector<std::string> names;
  if (EnumSubKeys(store, HKEY_LOCAL_MACHINE, path, names) != 0 ||
      FoldRegistryName(ToCp932(names[0])) != FoldRegistryName(ToCp932(child)))
    return false;
  HKEY key = 0;
  if (store.OpenKeyEx(HKEY_LOCAL_MACHINE, ToCp932(path), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  std::string name, data;
  std::int32_t type = 0;
  bool noValue = store.EnumValue(key, 0, &name, &type, &data) == ERROR_NO_MORE_ITEMS;
  store.CloseKey(key);
  return noValue;
}

// The keys of RegisteredKeys() missing before the first registration. A backup cut short
// before its lists were written has already made the client key's parents: they count as
// missing when they hold nothing but the way to the client key.
std::vector<std::string> AbsentKeys(RegistryStore& store) {
  std::vector<std::string> absent;
  bool clientMade = KeyExists(store, HKEY_LOCAL_MACHINE, kMailClientKey);
  const auto& keys = RegisteredKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    bool missing = !KeyExists(store, HKEY_LOCAL_MACHINE, keys[i]);
    if (!missing && clientMade && i < kClientParents)
      missing = HoldsOnly(store, kMailKey, "Tavi") && (i == 1 || HoldsOnly(store, keys[0], "Mail"));
    if (missing) absent.push_back(keys[i]);
  }
  return absent;
}

// Deletes the keys listed, subkeys first, each only when it holds nothing: a key that another
// program has put something into since stays.
void RemoveEmptyKeys(RegistryStore& store, const std::vector<std::string>& listed, std::size_t from,
                     std::size_t to) {
  const auto& keys = RegisteredKeys();
  for (std::size_t i = to; i-- > from;)
    if (Listed(listed, keys[i]) && KeyIsEmpty(store, HKEY_LOCAL_MACHINE, keys[i]))
      DeleteKey(store, HKEY_LOCAL_MACHINE, keys[i]);
}

// The mail registration's error box; the run path's is ShowError's.
// The registry's message; a desktop file that could not be written adds a line naming it and why.
std::string RegistryWriteFailed(const WriteError& desktopFile = {}) {
  const std::string line = WriteFailureLine(desktopFile);
  return line.empty() ? kRegistryWriteFailed : kRegistryWriteFailed + ("\r\n" + line);
}

void ShowWriteFailed(Dialogs& dialogs, const WriteError& desktopFile = {}) {
  dialogs.Message(RegistryWriteFailed(desktopFile), MakeTitle("エラー"), MsgIcon::Error,
                  MsgButtons::Ok);
}

// True when the client key holds the mark of an unregistration that has not finished.
bool UndoPendingIn(RegistryReader& registry) {
  std::int32_t type = -1;
  ReadValue(registry, HKEY_LOCAL_MACHINE, kMailClientKey, kUndoMarker, type);
  return type != -1;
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

std::string PrivateStoreReasonText(PrivateStoreReason reason) {
  switch (reason) {
    case PrivateStoreReason::NoWine:
      return "Wine が見つかりません";
    case PrivateStoreReason::NoPrefix:
      return "Wine プレフィックスがありません";
    case PrivateStoreReason::NoHelper:
      return "レジストリ補助プログラムがありません";
    case PrivateStoreReason::None:
      break;
  }
  return {};
}

std::string RegistrationTargetText(const std::string& winePrefix, PrivateStoreReason reason) {
  if (reason == PrivateStoreReason::None) return "登録先: Wine プレフィックス " + winePrefix;
  return "登録先: このツールの記録のみ (" + PrivateStoreReasonText(reason) + ")";
}

std::string CompletedText(PrivateStoreReason reason) {
  if (reason == PrivateStoreReason::None) return "完了";
  return "完了\r\n\r\nWine のレジストリではなく、このツールの記録にだけ反映しました（" +
         PrivateStoreReasonText(reason) + "）。";
}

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

ButtonStates MailRegistration::ButtonsIn(RegistryReader& registry,
                                         const ClientFolderSource& clientFolder, ClientKind kind) {
  std::string exe = ClientExeName(kind);
  if (exe.empty()) return {};
  std::int32_t type = -1;
  std::string data = ReadValue(registry, HKEY_LOCAL_MACHINE, kMailClientKey, "ExeName", type);
  // "Begins with" rather than "equals": a value written with a terminating zero counts too.
  bool registered = !data.empty() && FromCp932(data).rfind(exe, 0) == 0;
  // An unregistration cut short is finished by "はずす", whichever client the list shows.
  return {!registered && FileExists(clientFolder() + exe), registered || UndoPendingIn(registry)};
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
  if (Reports(action)) ShowCompleted(dialogs_, store_);
  return true;
}

bool MailRegistration::Register(ClientKind kind, const std::string& exeName,
                                const std::string& exePath) {
  const std::optional<IconChoice> iconChoice = AskForIcon(exePath);
  if (!iconChoice) return false;
  // The values name the files the way the registry's readers do (under Wine: C:\...).
  auto registryExe = store_.RegistryPath(exePath);
  auto registryIcon = store_.RegistryPath(iconChoice->file);
  if (!registryExe || !registryIcon) {
    ShowWriteFailed(dialogs_);
    return false;
  }
  const std::string icon = *registryIcon + "," + std::to_string(iconChoice->index);

  const std::string prefix = WinePrefix();
  if (!DesktopDefaultsReadable(prefix)) return false;

  // An unregistration cut short has put back some or all of the saved values, maybe removed
  // the backup too: it is finished first, so that the backup below is taken of the state it
  // gave back rather than the client key taken for a registration that holds one.
  if (UndoPending() && !Unregister()) return false;

  return TakeBackupOnce(prefix) && WriteRecord(exeName, *registryExe, icon) &&
         TellDesktop(kind, prefix, *registryExe);
}

std::optional<IconChoice> MailRegistration::AskForIcon(const std::string& exePath) {
  MsgResult answer = dialogs_.Message(
      ExpandEscapes("アイコンを指定しますか？\\n「いいえ」でTavi(Q)のアイコンを使用"),
      MakeTitle("アイコン指定"), MsgIcon::None, MsgButtons::YesNoCancel);
  if (answer == MsgResult::Yes) return dialogs_.PickIcon(exePath, 0);
  if (answer == MsgResult::No) return IconChoice{exePath, 0};
  return std::nullopt;
}

bool MailRegistration::DesktopDefaultsReadable(const std::string& prefix) {
  // The desktop's defaults are the user's: a file of them that cannot be read is never
  // replaced, and nothing is registered without it.
  if (prefix.empty()) return true;
  if (const std::optional<std::string> reason = MimeAppsUnreadable()) {
    dialogs_.Message(
        std::string(kMimeAppsUnreadable) + "\r\n" + MimeAppsListPath() + "\r\n" + *reason,
        MakeTitle("エラー"), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  return true;
}

bool MailRegistration::TakeBackupOnce(const std::string& prefix) {
  // Only the first of a series of registrations saves the state it replaces. A backup that
  // was cut short (no marker, and no registration written after it) is taken again: the
  // values it copies are still untouched then.
  if (BackupTaken()) return true;
  // What did not exist is listed first, before anything of the backup is written: the
  // backup itself creates the client key's parents. A backup cut short after its lists
  // keeps them; the values they name are untouched until the marker is there.
  std::int32_t listed = -1;
  ReadValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupAbsentKeys, listed);
  std::vector<std::string> absentValues;
  for (const auto& b : BackupRecord()) {
    std::int32_t type = -1;
    ReadValue(store_, HKEY_LOCAL_MACHINE, b.sourceKey, b.sourceName, type);
    if (type == -1) absentValues.push_back(ListedName(b));
  }
  if ((listed == -1 && !WriteValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupAbsentKeys,
                                   ListBytes(AbsentKeys(store_)), REG_MULTI_SZ)) ||
      !WriteValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupAbsentValues,
                  ListBytes(absentValues), REG_MULTI_SZ)) {
    dialogs_.Message(kRegistryWriteFailed, MakeTitle("エラー"), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  for (const auto& b : BackupRecord())
    CopyValue(store_, HKEY_LOCAL_MACHINE, b.sourceKey, b.sourceName, kMailBackupKey, b.backupName);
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
  return true;
}

bool MailRegistration::WriteRecord(const std::string& exeName, const std::string& registryExe,
                                   const std::string& icon) {
  const std::string client = kMailClientKey;
  const std::string mailto = kMailtoKey;
  const std::string command = TextToBytes(MailCommand(registryExe));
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
  return true;
}

bool MailRegistration::TellDesktop(ClientKind kind, const std::string& prefix,
                                   const std::string& registryExe) {
  // Linux programs follow the desktop's mailto default, not the prefix's registry.
  std::optional<std::string> ignored;
  WriteError desktopFile;
  if (!prefix.empty() &&
      !SetDesktopMailHandler({ClientTitle(kind), prefix, registryExe}, &ignored, &desktopFile)) {
    ShowWriteFailed(dialogs_, desktopFile);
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

bool MailRegistration::UndoPending() const { return UndoPendingIn(store_); }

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
  // A backup of an earlier version has no lists: nothing is taken for absent then.
  std::int32_t listType = -1;
  const std::vector<std::string> absentValues = ListEntries(
      ReadValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupAbsentValues, listType));
  const std::vector<std::string> absentKeys = ListEntries(
      ReadValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, kBackupAbsentKeys, listType));
  // A value that did not exist goes again; one with neither a copy nor a listing keeps what
  // it holds, e.g. the value registering wrote.
  for (const auto& b : BackupRecord()) {
    if (Listed(absentValues, ListedName(b)))
      DeleteValue(store_, HKEY_LOCAL_MACHINE, b.sourceKey, b.sourceName);
    else
      CopyValue(store_, HKEY_LOCAL_MACHINE, kMailBackupKey, b.backupName, b.sourceKey,
                b.sourceName);
  }
  RemoveEmptyKeys(store_, absentKeys, kClientParents, RegisteredKeys().size());
  std::string prefix = WinePrefix();
  bool desktopRestored =
      prefix.empty() || RestoreDesktopMailHandler(
                            type == -1 ? std::nullopt : std::optional<std::string>(desktopDefault));
  DeleteKeyTree(store_, HKEY_LOCAL_MACHINE, kMailClientKey);
  // The lists went with the backup; the client key's parents are removed last of all.
  RemoveEmptyKeys(store_, absentKeys, 0, kClientParents);
  // The tree walk reports nothing; a client key left behind must not pass for success.
  if (KeyExists(store_, HKEY_LOCAL_MACHINE, kMailClientKey) || !desktopRestored) {
    ShowWriteFailed(dialogs_);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

ButtonStates AppPathRegistration::ButtonsIn(RegistryReader& registry,
                                            const ClientFolderSource& clientFolder,
                                            ClientKind kind) {
  std::string exe = ClientExeName(kind);
  if (exe.empty()) return {};
  bool registered = KeyExists(registry, HKEY_LOCAL_MACHINE, std::string(kAppPathsKey) + "\\" + exe);
  return {FileExists(clientFolder() + exe) && !registered, registered};
}

bool AppPathRegistration::Click(RegistrationAction action, ClientKind selected) {
  const ClientKind kind = KindOf(action, selected);
  std::string exeName = RegistrationExeName(kind);
  std::string key = std::string(kAppPathsKey) + "\\" + exeName;
  bool ok = true;
  WriteError desktopFile;
  if (action == RegistrationAction::Register) {
    auto exePath = store_.RegistryPath(clientFolder_() + exeName);
    ok = exePath &&
         WriteValue(store_, HKEY_LOCAL_MACHINE, key, "", TextToBytes(*exePath), REG_SZ) &&
         WriteValue(store_, HKEY_LOCAL_MACHINE, key, "Path", TextToBytes(ParentPath(*exePath)),
                    REG_SZ);
    std::string prefix = WinePrefix();
    ok = ok && (prefix.empty() ||
                AddDesktopLauncher({ClientTitle(kind), prefix, *exePath}, &desktopFile));
  } else {
    if (KeyExists(store_, HKEY_LOCAL_MACHINE, key)) ok = DeleteKey(store_, HKEY_LOCAL_MACHINE, key);
    std::string prefix = WinePrefix();
    ok = ok && (prefix.empty() || RemoveDesktopLauncher(ClientTitle(kind)));
  }
  if (!ok) {
    ShowError(dialogs_, RegistryWriteFailed(desktopFile));
    return false;
  }
  if (Reports(action)) ShowCompleted(dialogs_, store_);
  return true;
}
