// tavicust register mail|run-path [--client tavi|taviq] [--icon PATH|--no-icon],
// unregister mail|run-path [--client tavi|taviq], registrations: the registrations of page 8
// through the window's own registry stores, helper, backups and undo.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <memory>

#include "commands/commandcontext.h"
#include "common/helpers.h"
#include "common/unattendeddialogs.h"
#include "desktop/desktopentry.h"
#include "platform/text.h"
#include "registry/registrations.h"
#include "wine/clientregistry.h"
#include "wine/staledesktop.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The stores the window's buttons use: the prefix's registry through the helper beside the
// tool, else the tool's own record.
ClientRegistryOptions RegistryOptions() {
  ClientRegistryOptions options;
  // The folder of the executable is known only once the application object exists, so this must
  // not run before it.
  options.wineHelper =
      (QCoreApplication::applicationDirPath() + "/tavi_reghelper.exe").toStdString();
  return options;
}

// The icon question answered by --icon PATH (its first icon) or, without it, "いいえ": the
// client's own icon. What the registration says is kept for the output.
class RegistrationDialogs final : public UnattendedDialogs {
 public:
  // The base class is built first, so icon is tested for emptiness before it is moved into icon_.
  // Swapping to icon_ in that test would read a member not yet constructed.
  explicit RegistrationDialogs(std::string icon)
      : UnattendedDialogs(icon.empty() ? MsgResult::No : MsgResult::Yes), icon_(std::move(icon)) {}
  MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                    MsgButtons buttons, MsgDefault byDefault) override {
    // The window's messages use CRLF line ends, which are turned into plain newlines for the
    // terminal.
    if (buttons == MsgButtons::Ok) said.push_back(ReplaceAll(text, "\r\n", "\n"));
    return UnattendedDialogs::Message(text, title, icon, buttons, byDefault);
  }
  std::optional<IconChoice> PickIcon(const std::string&, int) override {
    return IconChoice{icon_, 0};
  }
  std::vector<std::string> said;

 private:
  std::string icon_;
};

// Puts one space between the texts, and gives an empty string for none.
std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += (all.empty() ? "" : " ") + text;
  return all;
}

// Why the own record serves, in the command's language.
std::string ReasonText(const CommandContext& c, PrivateStoreReason reason) {
  // The Japanese wording is the window's own, from PrivateStoreReasonText, and only the English is
  // written here. None gives an empty string, which List passes on as an empty "why".
  switch (reason) {
    case PrivateStoreReason::NoWine:
      return c.Say("Wine is not found", PrivateStoreReasonText(reason));
    case PrivateStoreReason::NoPrefix:
      return c.Say("there is no Wine prefix", PrivateStoreReasonText(reason));
    case PrivateStoreReason::NoHelper:
      return c.Say("the registry helper is missing", PrivateStoreReasonText(reason));
    case PrivateStoreReason::None:
      break;
  }
  return {};
}

// In English the reason decides the sentence: None means the prefix serves, and any other reason
// names the tool's own record and says why.
std::string TargetLine(const CommandContext& c, const RegistryTarget& target) {
  if (c.Japanese()) return RegistrationTargetText(target.winePrefix, target.reason);
  if (target.reason == PrivateStoreReason::None)
    return "registrations go to the Wine prefix " + target.winePrefix;
  return "registrations go to the tool's own record only (" + ReasonText(c, target.reason) + ")";
}

// These words are both the keys of the "states" object and the values --client takes, so scripts
// can feed one into the other.
std::string KindWord(ClientKind kind) { return kind == ClientKind::Tavi ? "tavi" : "taviq"; }

QJsonObject StatesJson(ButtonStates states) {
  return QJsonObject{{"register", states.registerEnabled},
                     {"unregister", states.unregisterEnabled}};
}

// What "はずす" of a frame also removes: our desktop entries of its kind that start nothing.
bool StaleOf(const OwnDesktopEntry& entry, bool mail, ClientKind kind) {
  // In the mail frame every mail handler entry matches, whatever the kind. For the run path the
  // entry must be no mail handler and its file must be the launcher of this very client.
  if (mail) return entry.mailHandler;
  return !entry.mailHandler && entry.file == DesktopLauncherFile(ClientTitle(kind));
}

// RemoveOwnDesktopEntry runs only for entries that match, and one it could not remove is left out
// of the result. Change relies on this: a non-empty result means something was really taken away.
std::vector<OwnDesktopEntry> RemoveStale(bool mail, ClientKind kind) {
  std::vector<OwnDesktopEntry> removed;
  for (const OwnDesktopEntry& entry : FindStaleDesktopEntries())
    if (StaleOf(entry, mail, kind) && RemoveOwnDesktopEntry(entry)) removed.push_back(entry);
  return removed;
}

// Shows the state of both frames for both clients without clicking anything, by asking the
// registrations which buttons would be enabled.
int List(CommandContext& c, const std::string& folder) {
  const ClientRegistryOptions options = RegistryOptions();
  const RegistryTarget target = RegistryTargetOf(folder, options);
  ClientRegistry store([folder] { return folder; }, options);
  store.StartBatch();
  UnattendedDialogs quiet;
  auto source = [folder] { return folder; };
  MailRegistration mail(store, quiet, source);
  AppPathRegistration apps(store, quiet, source);
  // Searched once and used for both clients and for the rows at the end, so the states and the
  // listed entries agree with each other.
  const std::vector<OwnDesktopEntry> stale = FindStaleDesktopEntries();
  QJsonObject states;
  auto anyStale = [&stale](bool mailFrame, ClientKind kind) {
    return std::any_of(stale.begin(), stale.end(), [&](const OwnDesktopEntry& entry) {
      return StaleOf(entry, mailFrame, kind);
    });
  };
  for (ClientKind kind : {ClientKind::Tavi, ClientKind::TaviQ}) {
    // As the page shows them: a stale entry of a frame's kind enables its "はずす".
    ButtonStates m = mail.Buttons(kind), a = apps.Buttons(kind);
    // Because the mail test ignores the kind, one stale mail handler makes both Tavi and TaviQ
    // read as registered for mail.
    m.unregisterEnabled = m.unregisterEnabled || anyStale(true, kind);
    a.unregisterEnabled = a.unregisterEnabled || anyStale(false, kind);
    states[Q(KindWord(kind))] = QJsonObject{{"mail", StatesJson(m)}, {"runPath", StatesJson(a)}};
    // The order of the tests matters: an enabled unregister button means registered even if
    // register is enabled too. With neither enabled there is no program to register.
    auto word = [&](ButtonStates s) {
      return std::string(s.unregisterEnabled ? c.Say({"registered", "登録済み"})
                         : s.registerEnabled ? c.Say({"not registered", "未登録"})
                                             : c.Say({"no program", "プログラムなし"}));
    };
    c.Line(ClientTitle(kind) + "\t" + c.Say({"mail: ", "メーラー: "}) + word(m) + "\t" +
           c.Say({"run path: ", "実行: "}) + word(a));
  }
  c.Answer()["states"] = states;
  // An empty prefix is given as JSON null, so a script can tell "no prefix" from a path.
  c.Answer()["prefix"] =
      target.winePrefix.empty() ? QJsonValue() : QJsonValue(Q(target.winePrefix));
  c.Answer()["privateRecord"] = target.reason != PrivateStoreReason::None;
  c.Answer()["why"] = Q(ReasonText(c, target.reason));
  c.Line(TargetLine(c, target));
  QJsonArray staleRows;
  for (const OwnDesktopEntry& entry : stale) {
    staleRows.append(QJsonObject{{"file", Q(entry.file)}, {"mailHandler", entry.mailHandler}});
    c.Line(c.Say({"stale desktop entry: ", "古いデスクトップ項目: "}) + entry.file);
  }
  c.Answer()["staleDesktopEntries"] = staleRows;
  return c.Finish(ExitStatus::Done);
}

int Change(CommandContext& c, const std::string& folder, bool doRegister, bool mailFrame) {
  std::optional<ClientKind> chosen;
  if (c.Client() == "tavi") chosen = ClientKind::Tavi;
  if (c.Client() == "taviq") chosen = ClientKind::TaviQ;
  // An empty --client is allowed and leaves the choice of kinds to the code below. Any other word
  // but the two is a usage error.
  if (!c.Client().empty() && !chosen)
    return c.Finish(ExitStatus::Usage, c.Say({"--client takes tavi or taviq",
                                              "--client には tavi か taviq を指定します"}));
  std::string icon = c.Icon();
  if (!icon.empty()) {
    if (!doRegister || !mailFrame)
      return c.Finish(ExitStatus::Usage, c.Say({"--icon is for register mail",
                                                "--icon は register mail だけのものです"}));
    // A relative path is resolved against the current folder now, so that what is registered does
    // not depend on where the command was started.
    icon = QFileInfo(Q(icon)).absoluteFilePath().toStdString();
    if (!FileExists(icon))
      return c.Finish(ExitStatus::Failed,
                      icon + c.Say({": no such file", ": ファイルがありません"}));
  }
  const ClientRegistryOptions options = RegistryOptions();
  auto source = [folder] { return folder; };
  ClientRegistry store(source, options);
  RegistrationDialogs dialogs(icon);
  // The prefix is asked of the store when needed rather than copied here. The lambda refers to
  // store, so store must be declared before mail and apps and outlive them.
  auto prefix = [&store] { return store.WinePrefix(); };
  MailRegistration mail(store, dialogs, source, prefix);
  AppPathRegistration apps(store, dialogs, source, prefix);
  auto buttons = [&](ClientKind kind) {
    // A new batch starts before each reading of the states, and another before the click, so the
    // second client is not judged within the batch that changed the first.
    store.StartBatch();
    return mailFrame ? mail.Buttons(kind) : apps.Buttons(kind);
  };
  // Without --client: the registration of the folder's Tavi, else of its TaviQ; the undo of
  // whichever is registered.
  std::vector<ClientKind> kinds;
  // For a registration without --client exactly one kind is chosen. If Tavi.exe is absent, TaviQ
  // is taken without checking for it, and the loop reports the missing program if it is absent
  // too.
  if (chosen)
    kinds = {*chosen};
  else if (doRegister)
    kinds = {FileExists(folder + "Tavi.exe") ? ClientKind::Tavi : ClientKind::TaviQ};
  else
    kinds = {ClientKind::Tavi, ClientKind::TaviQ};
  bool changed = false;
  for (ClientKind kind : kinds) {
    const ButtonStates states = buttons(kind);
    const bool enabled = doRegister ? states.registerEnabled : states.unregisterEnabled;
    if (enabled) {
      store.StartBatch();
      const RegistrationAction action =
          doRegister ? RegistrationAction::Register : RegistrationAction::Unregister;
      const bool done = mailFrame ? mail.Click(action, kind) : apps.Click(action, kind);
      // changed tells what earlier rounds did. If Tavi was unregistered and TaviQ then fails, the
      // status is Failed but "changed" is true.
      if (!done) {
        c.Answer()["changed"] = changed;
        return c.Finish(ExitStatus::Failed, Joined(dialogs.said));
      }
      // Past this point, neither button enabled means the program is missing. If only unregister
      // is enabled, the registration already exists, so the loop goes on and changed stays false.
      changed = true;
    } else if (doRegister && !states.unregisterEnabled) {
      c.Answer()["changed"] = false;
      return c.Finish(
          ExitStatus::Failed,
          folder + ClientExeName(kind) + c.Say({": no such program", ": プログラムがありません"}));
    }
    // Runs even when the unregister button was disabled, since stale entries may be all that is
    // left. RemoveStale must stand left of the ||, or it would be skipped once changed is true.
    if (!doRegister) changed = !RemoveStale(mailFrame, kind).empty() || changed;
  }
  c.Answer()["changed"] = changed;
  // Looked up after the change, so that the report names the store in use at the end.
  const RegistryTarget target = RegistryTargetOf(folder, options);
  c.Answer()["privateRecord"] = target.reason != PrivateStoreReason::None;
  if (!changed) {
    c.Line(doRegister ? c.Say({"already registered", "登録済みです"})
                      : c.Say({"nothing to unregister", "登録はありません"}));
  } else {
    c.Line(c.Japanese() ? ReplaceAll(CompletedText(target.reason), "\r\n", "\n")
                        : "done; " + TargetLine(c, target));
  }
  return c.Finish(ExitStatus::Done);
}

}  // namespace

// Serves three command words, so words[0] decides the form: registrations stands alone, while the
// other two need exactly one frame.
int RunRegisterCommand(CommandContext& c) {
  const std::vector<std::string>& words = c.Words();
  const std::string command = words[0];
  const std::string frame = words.size() > 1 ? words[1] : "";
  const bool known = command == "registrations"
                         ? words.size() == 1
                         : words.size() == 2 && (frame == "mail" || frame == "run-path");
  if (!known)
    return c.Finish(ExitStatus::Usage,
                    c.Say({"usage: tavicust register mail|run-path [--client tavi|taviq] "
                           "[--icon PATH|--no-icon] | unregister mail|run-path | registrations",
                           "使い方: tavicust register mail|run-path [--client tavi|taviq] "
                           "[--icon PATH|--no-icon] | unregister mail|run-path | registrations"}));
  const std::string folder = c.ClientFolder();
  // An empty folder means none could be settled on, and c.Error() holds the reason.
  if (folder.empty()) return c.Finish(ExitStatus::Failed, c.Error());
  if (command == "registrations") return List(c, folder);
  return Change(c, folder, command == "register", frame == "mail");
}
