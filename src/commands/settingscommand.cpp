// tavicust settings list | get | set | reset | diff | export | import: the client's settings as
// the window shows and writes them.
#include <QApplication>
#include <QJsonArray>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "commands/commandcontext.h"
#include "common/helpers.h"
#include "common/secretvalue.h"
#include "common/unattendeddialogs.h"
#include "history/generations.h"
#include "history/restore.h"
#include "pages/pages.h"
#include "platform/atomicfile.h"
#include "platform/unicode.h"
#include "platform/writeerror.h"
#include "profile/ini.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"
#include "settings/shownvalue.h"
#include "settings/valueforms.h"
#include "wine/runningclient.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Lets a key be typed in any letter case, such as "replyto" for "ReplyTo". Lengths must be equal
// as well, which FindKey relies on to refuse a section that is too short.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A key as a command names it: a catalogued key of "GENERAL", or an account's Reply-To as
// "MAILBOX-n/ReplyTo".
struct NamedKey {
  // entry must point into kCatalogue itself, never at a copy, because Page and RowOf find the row
  // by its address. For an account entry is null and account holds its number, otherwise account
  // stays -1.
  std::string section = "GENERAL";
  std::string key;
  const CatalogueEntry* entry = nullptr;  // nullptr for an account's Reply-To
  int account = -1;
};

// Returns the key in the program's own spelling whatever the user typed, so later reads and writes
// use one form. A name with a slash is only tried as an account's Reply-To and never falls back to
// the catalogue.
std::optional<NamedKey> FindKey(const std::string& name, const ProfileDocument& ini) {
  NamedKey named;
  if (const auto slash = name.find('/'); slash != std::string::npos) {
    const std::string section = name.substr(0, slash);
    const std::string prefix(kAccountReplyTo.section);
    // A section shorter than the prefix fails the comparison here. That has to happen before the
    // substr below, which throws when its start lies past the end.
    if (!SameLetters(name.substr(slash + 1), kAccountReplyTo.key) ||
        !SameLetters(section.substr(0, std::min(section.size(), prefix.size())), prefix))
      return std::nullopt;
    const auto n = ToNumber(section.substr(prefix.size()));
    const auto count = ToNumber(ReadIni(ini, "GENERAL", "MailBoxCnt", ""));
    // The account must exist: with a MailBoxCnt of 3 the numbers 0, 1 and 2 pass and 3 does not. A
    // count that cannot be read as a number refuses every account.
    if (!n || *n < 0 || !count || *n >= *count) return std::nullopt;
    // Rebuilt from the parsed number instead of taking over the typed section, so the case of the
    // prefix comes out right.
    named.section = prefix + std::to_string(*n);
    named.key = std::string(kAccountReplyTo.key);
    named.account = *n;
    return named;
  }
  for (const CatalogueEntry& e : kCatalogue) {
    if (!SameLetters(e.key, name)) continue;
    named.key = std::string(e.key);
    named.entry = &e;
    return named;
  }
  return std::nullopt;
}

std::string ShownOf(const NamedKey& k, const std::optional<std::string>& value) {
  return ShownValue(k.section, k.key, value);
}

std::optional<std::string> FileValue(const ProfileDocument& ini, const NamedKey& k) {
  // ReadIni returns the given default for a missing key. A control character that no ordinary
  // setting consists of tells a missing key from one that is present but empty, a difference that
  // Write and Export depend on.
  const std::string missing = "\x01";
  const std::string v = ReadIni(ini, k.section, k.key, missing);
  if (v == missing) return std::nullopt;
  return v;
}

// What the window shows of the pages without showing them: the captions and pages of the
// catalogue's rows, read off the page controls built offscreen.
class PageCaptions {
 public:
  // The members are built in the order they are declared, so root_ exists before the controls
  // parented to it and the editor comes last. root_ owns bar_ through Qt's parenting, hence the
  // plain new without a delete. A QApplication must exist before any of this.
  PageCaptions(const TargetClient& target, const std::string& definition, Dialogs& dialogs,
               TargetWindow& window)
      : bar_(new pages::BottomBar(&root_)),
        pages_(&root_),
        editor_(pages_, *bar_, SettingsHost{target, definition, &dialogs, window}) {
    editor_.FillSettingLists();
    editor_.LoadSettings(false);
  }
  std::string Caption(const NamedKey& k) const { return editor_.CaptionOfKey(k.section, k.key); }
  // What 全設定を標準に戻す followed by a save writes for the row; nullopt when it leaves the
  // row as it is.
  std::optional<std::string> DefaultSave(std::size_t row, const ProfileDocument& defaults) const {
    return editor_.DefaultSaveText(row, defaults);
  }
  int Page(const NamedKey& k) const {
    // All accounts share one page. Catalogue rows are found by address, and -1 means no row
    // matched. Pages count from 0 here, and List adds 1 for the user.
    if (!k.entry) return editor_.AccountPage();
    for (std::size_t row = 0; row < kCatalogue.size(); ++row)
      if (&kCatalogue[row] == k.entry) return editor_.PageOfRow(row);
    return -1;
  }

 private:
  QWidget root_;
  pages::BottomBar* bar_;
  pages::Pages pages_;
  SettingsEditor editor_;
};

// The window's side that the editor asks about: a command never chooses another folder.
struct NoWindow final : TargetWindow {
  // Always false, as the editor is used here only to read captions and defaults. The real check is
  // made by Write, just before it commits.
  bool CheckClientRunning() override { return false; }
  std::string SelectClientFolder(const std::string&) override { return {}; }
  void SetClientFolder(const std::string&) override {}
};

std::string DefinitionPath() {
  return (QCoreApplication::applicationDirPath() + "/TaviCust.opt").toStdString();
}

int List(CommandContext& c, const std::string& folder) {
  // The file name is appended directly, so folder must already end with a separator. Every path in
  // this command is built that way.
  const TargetClient target{folder, folder + "Tavi.ini"};
  const ProfileDocument ini(target.ClientIniPath);
  const std::string definitionPath = DefinitionPath();
  const ProfileDocument definition(definitionPath);
  UnattendedDialogs dialogs;
  NoWindow window;
  const PageCaptions captions(target, definitionPath, dialogs, window);
  std::vector<NamedKey> keys;
  for (const CatalogueEntry& e : kCatalogue) keys.push_back({"GENERAL", std::string(e.key), &e});
  const auto count = ToNumber(ReadIni(ini, "GENERAL", "MailBoxCnt", ""));
  // At most 1000 accounts are listed, so a damaged, huge MailBoxCnt cannot make the loop run on.
  for (int n = 0; count && n < std::min(*count, 1000); ++n)
    keys.push_back({std::string(kAccountReplyTo.section) + std::to_string(n),
                    std::string(kAccountReplyTo.key), nullptr, n});
  QJsonArray rows;
  for (const NamedKey& k : keys) {
    const int page = captions.Page(k);
    // --page counts from 1 and page from 0: "--page 8" keeps the rows whose page is 7.
    if (c.Page() && *c.Page() != page + 1) continue;
    const std::optional<std::string> value = FileValue(ini, k);
    std::optional<std::string> def;
    if (k.entry) def = ReadIni(definition, "Default", k.key, "");
    // def is always set when there is a catalogue entry, so it can be dereferenced. An account's
    // default is the empty text, meaning no Reply-To.
    const std::optional<std::string> savedDefault =
        k.entry ? DefaultSaveTextOf(*k.entry, *def, std::nullopt) : std::optional<std::string>("");
    // The comparison uses the form a save would write, not the raw text, with a missing value
    // taken as empty. Otherwise a key that is merely absent or spelled differently could be marked
    // as changed.
    const std::string saved =
        k.entry ? SavedFormOf(*k.entry, value.value_or(""), std::nullopt) : value.value_or("");
    // With no default that a save would write there is nothing to compare with, so the row is not
    // marked.
    const bool differs = savedDefault && saved != *savedDefault;
    const std::string name = k.entry ? k.key : k.section + "/" + k.key;
    const bool secret = IsSecretKey(k.key);
    // A missing secret stays empty instead of masked, so one can see whether it is set at all.
    const std::string fileText = !value ? "" : secret ? std::string(kMaskedValue) : *value;
    QJsonObject row;
    row["key"] = Q(name);
    row["page"] = page + 1;
    row["caption"] = Q(captions.Caption(k));
    row["value"] = value ? QJsonValue(Q(fileText)) : QJsonValue();
    row["shown"] = Q(ShownOf(k, value));
    row["default"] = def ? QJsonValue(Q(*def)) : QJsonValue();
    row["differs"] = differs;
    rows.append(row);
    // The fields are separated by tabs, and a fifth one with a star appears only on rows that
    // differ from the default.
    c.Line(name + "=" + fileText + "\t" + std::to_string(page + 1) + "\t" + captions.Caption(k) +
           "\t" + ShownOf(k, value) + (differs ? "\t*" : ""));
  }
  c.Answer()["settings"] = rows;
  return c.Finish(ExitStatus::Done);
}

int Get(CommandContext& c, const std::string& folder, const std::vector<std::string>& names) {
  const ProfileDocument ini(folder + "Tavi.ini");
  QJsonObject values;
  for (const std::string& name : names) {
    const auto k = FindKey(name, ini);
    // The first unknown name ends the command, and the "settings" object is then not filled in,
    // even for the names before it.
    if (!k) return c.Finish(ExitStatus::Failed, c.Say({"unknown key: ", "不明なキー: "}) + name);
    const std::optional<std::string> value = FileValue(ini, *k);
    const bool secret = IsSecretKey(k->key);
    const std::string text = !value ? "" : secret ? std::string(kMaskedValue) : *value;
    QJsonObject row;
    // JSON null means the key is missing and "" that it is empty. The text line shows "KEY=" for
    // both.
    row["value"] = value ? QJsonValue(Q(text)) : QJsonValue();
    row["shown"] = Q(ShownOf(*k, value));
    // Filed under the name as the user typed it, so a script finds its own spelling again.
    values[Q(name)] = row;
    c.Line(name + "=" + text);
  }
  c.Answer()["settings"] = values;
  return c.Finish(ExitStatus::Done);
}

// stored is the text meant for the file, already converted from what was typed, and name is what
// messages call the key.
struct Assignment {
  NamedKey key;
  std::string name;
  std::string stored;
};

// The settings' new texts, each checked as its control checks what it takes; a flag that
// needs another box on is refused while that box would be off.
std::optional<std::vector<Assignment>> ReadAssignments(CommandContext& c,
                                                       const ProfileDocument& ini,
                                                       const std::vector<std::string>& words,
                                                       std::string& why) {
  std::vector<Assignment> set;
  for (const std::string& word : words) {
    // Splits at the first equals sign, so "KEY=a=b" gives the value "a=b", and "KEY=" gives an
    // empty value.
    const auto eq = word.find('=');
    if (eq == std::string::npos) {
      why = c.Say({"not KEY=VALUE: ", "KEY=VALUE の形ではありません: "}) + word;
      return std::nullopt;
    }
    const std::string name = word.substr(0, eq), typed = word.substr(eq + 1);
    const auto k = FindKey(name, ini);
    if (!k) {
      why = c.Say({"unknown key: ", "不明なキー: "}) + name;
      return std::nullopt;
    }
    Refusal refusal;
    std::optional<std::string> stored;
    if (k->entry) {
      // The codec of the key's form judges the text against the entries of its control and returns
      // what the file should hold. When it returns nothing, refusal carries the reason in both
      // languages.
      stored = CodecOf(k->entry->form)
                   .Accept(*k->entry, typed, ListEntriesOf(k->entry->control), refusal);
    } else {
      // An account's Reply-To is a text box; empty turns its check box off.
      stored = AcceptTypedText(typed, refusal);
    }
    if (!stored) {
      why = name + "=" + typed + ": " + (c.Japanese() ? refusal.ja : refusal.en);
      return std::nullopt;
    }
    set.push_back({*k, name, *stored});
  }
  // Checked only after all words are read, so a flag and the box it needs can be turned on by one
  // command in either order.
  for (const Assignment& a : set) {
    const CatalogueEntry* required = a.key.entry ? RequiredRowOf(*a.key.entry) : nullptr;
    // Only turning a flag on is checked. Any other value passes here without a look at the box it
    // needs.
    if (!required || a.stored != "1") continue;
    std::string requiredText = ReadIni(ini, "GENERAL", std::string(required->key), "");
    // A value set by this same command outweighs the one in the file, and if the box is named
    // twice the last one counts.
    for (const Assignment& other : set)
      if (other.key.entry == required) requiredText = other.stored;
    if (SavedFormOf(*a.key.entry, a.stored, requiredText) != "1") {
      why = a.name + "=1: " +
            c.Say("needs " + std::string(required->key) + " on",
                  std::string(required->key) + " が有効でなければなりません");
      return std::nullopt;
    }
  }
  return set;
}

int Write(CommandContext& c, const std::string& folder, ProfileDocument& ini,
          const std::vector<Assignment>& set, GenerationAction action);

// One refused word refuses them all: nothing is written unless every assignment could be read.
// Import comes through here too, with a file's lines as the words.
int Set(CommandContext& c, const std::string& folder, const std::vector<std::string>& words) {
  ProfileDocument ini(folder + "Tavi.ini");
  std::string why;
  const auto set = ReadAssignments(c, ini, words, why);
  if (!set) return c.Finish(ExitStatus::Failed, why);
  return Write(c, folder, ini, *set, GenerationAction::Save);
}

// Writes the assignments that change a value as one guarded write (one generation); nothing
// when every value is already so.
int Write(CommandContext& c, const std::string& folder, ProfileDocument& ini,
          const std::vector<Assignment>& set, GenerationAction action) {
  const std::string path = folder + "Tavi.ini";
  QJsonArray changedKeys;
  std::vector<std::string> changedNames;
  for (const Assignment& a : set) {
    // A missing key equals no text, not even the empty one, so assigning "" to a missing key
    // counts as a change and writes it.
    if (FileValue(ini, a.key) == a.stored) continue;
    // Must be read before WriteIni changes the document in memory. For the same reason a key
    // assigned twice is compared with the first assignment's value the second time, and is listed
    // twice if both change it.
    const auto before = FileValue(ini, a.key);
    if (c.DryRun()) {
      const ChangeRow row = DescribeChange(a.key.section, a.key.key, {}, before, a.stored);
      c.Line(a.name + ": " + row.before + " → " + row.after);
    }
    // Also done in a dry run, but only in memory: the file is touched by the commit further down,
    // which a dry run never reaches.
    WriteIni(ini, a.key.section, a.key.key, a.stored);
    changedKeys.append(Q(a.name));
    changedNames.push_back(a.name);
  }
  // In a dry run this says what would change. Both failure exits below set it back to false.
  c.Answer()["changed"] = !changedNames.empty();
  c.Answer()["keys"] = changedKeys;
  if (changedNames.empty()) {
    c.Line(c.Say({"nothing to change", "変更はありません"}));
    return c.Finish(ExitStatus::Done);
  }
  // Returns before the running-client check, so a dry run also works while the client is open.
  if (c.DryRun()) return c.Finish(ExitStatus::Done);
  // Checked as late as possible, right before the commit, and only when there is something to
  // write. With nothing to change, a running client is no obstacle.
  if (const ClientKind running = RunningClientOf(folder); running != ClientKind::None) {
    c.Answer()["changed"] = false;
    return c.Finish(ExitStatus::ClientRunning,
                    ClientTitle(running) + c.Say({" is running: the settings are not written",
                                                  "が起動しています。設定は書き込みません"}));
  }
  std::string notKept;
  WriteError error;
  // Two outcomes are kept apart: a false result means the file was not written, while a filled
  // notKept on success means it was written but its previous contents could not be kept. The
  // latter is reported and still ends with Done.
  if (!CommitKeepingGeneration(ini, path, action, &notKept, &error)) {
    c.Answer()["changed"] = false;
    return c.Finish(ExitStatus::Failed,
                    c.Say({"could not write ", "書き込みに失敗しました: "}) + path + ": " +
                        c.Say(WriteReasonEnglish(error), WriteReasonJapanese(error)));
  }
  std::string line = c.Say({"changed: ", "変更しました: "});
  for (std::size_t i = 0; i < changedNames.size(); ++i) line += (i ? ", " : "") + changedNames[i];
  c.Line(line);
  if (!notKept.empty()) {
    c.Answer()["notKept"] = Q(notKept);
    c.Line(c.Say({"the previous contents could not be kept: ", kNotKeptText}) + notKept);
  }
  return c.Finish(ExitStatus::Done);
}

// Every setting the client's file can hold: the catalogue's keys, then each account's Reply-To.
std::vector<NamedKey> AllKeys(const ProfileDocument& ini) {
  // The order here is the order of the lines in an export and in a diff against the defaults. As
  // in List, the accounts stop at 1000.
  std::vector<NamedKey> keys;
  for (const CatalogueEntry& e : kCatalogue) keys.push_back({"GENERAL", std::string(e.key), &e});
  const auto count = ToNumber(ReadIni(ini, "GENERAL", "MailBoxCnt", ""));
  for (int n = 0; count && n < std::min(*count, 1000); ++n)
    keys.push_back({std::string(kAccountReplyTo.section) + std::to_string(n),
                    std::string(kAccountReplyTo.key), nullptr, n});
  return keys;
}

// Gives names in the form FindKey accepts, which is why an exported file can be imported again.
std::string NameOf(const NamedKey& k) { return k.entry ? k.key : k.section + "/" + k.key; }

// The row number comes from the distance between addresses, so e has to be an element of
// kCatalogue, not a copy.
std::size_t RowOf(const CatalogueEntry& e) {
  return static_cast<std::size_t>(&e - kCatalogue.data());
}

std::string Visible(const NamedKey& k, const std::string& value) {
  // Masks a secret whatever its value, even an empty one, so a diff shows that it differs but not
  // how.
  return IsSecretKey(k.key) ? std::string(kMaskedValue) : value;
}

// The definition file's defaults as the reset of the window has them, with the editor that
// works out what its save writes after it.
struct Defaults {
  // The order of the members matters: path is needed for definition, and editor is handed target,
  // path, dialogs and window. Declared last, editor is built after them and destroyed before them.
  explicit Defaults(const std::string& folder)
      : target{folder, folder + "Tavi.ini"},
        path(DefinitionPath()),
        definition(path),
        editor(target, path, dialogs, window) {}
  // What the reset and a save write for the key; nullopt when the reset leaves it as it is.
  std::optional<std::string> Of(const NamedKey& k) const {
    // An empty text and nullopt differ here: the first makes Reset write an empty value, the
    // second makes it skip the key.
    if (!k.entry) return std::string();  // the reset shows every account without a Reply-To
    return editor.DefaultSave(RowOf(*k.entry), definition);
  }
  TargetClient target;
  std::string path;
  ProfileDocument definition;
  UnattendedDialogs dialogs;
  NoWindow window;
  PageCaptions editor;
};

int Reset(CommandContext& c, const std::string& folder, const std::vector<std::string>& names) {
  // Checked before any key is looked at, because every default comes from this file.
  if (!FileExists(DefinitionPath()))
    return c.Finish(ExitStatus::Failed, DefinitionPath() + c.Say({": no definition file",
                                                                  ": 定義ファイルがありません"}));
  ProfileDocument ini(folder + "Tavi.ini");
  std::vector<NamedKey> keys;
  // RunSettingsCommand has made sure that either --all or at least one name was given, never both.
  if (c.All()) {
    keys = AllKeys(ini);
  } else {
    for (const std::string& name : names) {
      const auto k = FindKey(name, ini);
      if (!k) return c.Finish(ExitStatus::Failed, c.Say({"unknown key: ", "不明なキー: "}) + name);
      keys.push_back(*k);
    }
  }
  const Defaults defaults(folder);
  std::vector<Assignment> set;
  // Keys the reset leaves alone are dropped here. The rest go straight to Write without the checks
  // of ReadAssignments, as they were not typed by the user but worked out by the editor.
  for (const NamedKey& k : keys)
    if (const std::optional<std::string> def = defaults.Of(k)) set.push_back({k, NameOf(k), *def});
  return Write(c, folder, ini, set, GenerationAction::Reset);
}

// Both values have already been through Visible, so they can be printed as they are.
struct Difference {
  std::string name, value, other;  // other: the default's or the generation's value
};

int Diff(CommandContext& c, const std::string& folder) {
  const ProfileDocument ini(folder + "Tavi.ini");
  std::vector<Difference> differences;
  std::string against = "defaults";
  // Without --generation the comparison is with the defaults, whether or not --defaults was given.
  if (!c.Generation().empty()) {
    std::optional<RestoreEntry> chosen;
    for (RestoreEntry& entry : ListRestorable(folder)) {
      const std::string number = std::to_string(entry.generation.sequence);
      // Generation 7 can be named "7" or "Tavi.ini:7". The file name is tested too, because an
      // address book's generation may have the same number.
      if (entry.fileName == "Tavi.ini" &&
          (c.Generation() == number || c.Generation() == "Tavi.ini:" + number))
        chosen = std::move(entry);
    }
    if (!chosen)
      return c.Finish(ExitStatus::Failed, c.Say({"no such generation of Tavi.ini: ",
                                                 "Tavi.ini にその世代はありません: "}) +
                                              c.Generation());
    against = "Tavi.ini:" + std::to_string(chosen->generation.sequence);
    // Only the settings: the rest of Tavi.ini (accounts' servers, window places) is no setting.
    for (const KeyChange& change : chosen->keyChanges) {
      // A change of a whole section has no key and so names no setting.
      if (change.key.empty()) continue;
      const std::string name =
          change.section == "GENERAL" ? change.key : change.section + "/" + change.key;
      const auto k = FindKey(name, ini);
      // FindKey reads the joined name, so the section has to be checked afterwards. A GENERAL key
      // that happened to be called "MAILBOX-0/ReplyTo" would be found as the account's key, and is
      // dropped here.
      if (!k || k->section != change.section) continue;
      differences.push_back({NameOf(*k), Visible(*k, change.before), Visible(*k, change.after)});
    }
  } else {
    if (!FileExists(DefinitionPath()))
      return c.Finish(ExitStatus::Failed, DefinitionPath() + c.Say({": no definition file",
                                                                    ": 定義ファイルがありません"}));
    const Defaults defaults(folder);
    for (const NamedKey& k : AllKeys(ini)) {
      const std::optional<std::string> def = defaults.Of(k);
      // Keys the reset would not touch have no default to differ from.
      if (!def) continue;
      const std::string value = FileValue(ini, k).value_or("");
      // A flag that depends on another box is judged with that box's value in the file, since a
      // save may write the flag differently while the box is off.
      std::optional<std::string> requiredStored;
      if (const CatalogueEntry* required = k.entry ? RequiredRowOf(*k.entry) : nullptr)
        requiredStored = ReadIni(ini, "GENERAL", std::string(required->key), "");
      const std::string saved = k.entry ? SavedFormOf(*k.entry, value, requiredStored) : value;
      // The saved form decides whether there is a difference, but the line shows the value as it
      // stands in the file.
      if (saved != *def) differences.push_back({NameOf(k), Visible(k, value), Visible(k, *def)});
    }
  }
  QJsonArray rows;
  for (const Difference& d : differences) {
    QJsonObject row;
    row["key"] = Q(d.name);
    row["value"] = Q(d.value);
    row["other"] = Q(d.other);
    rows.append(row);
    c.Line(d.name + ": " + d.value + " | " + d.other);
  }
  c.Answer()["against"] = Q(against);
  c.Answer()["differences"] = rows;
  if (differences.empty()) c.Line(c.Say({"no differences", "違いはありません"}));
  return c.Finish(ExitStatus::Done);
}

// A UTF-8 file of key=value lines, one a setting the client's file holds; secrets stay out.
int Export(CommandContext& c, const std::string& folder, const std::string& file) {
  const ProfileDocument ini(folder + "Tavi.ini");
  std::string text;
  int count = 0;
  for (const NamedKey& k : AllKeys(ini)) {
    const std::optional<std::string> value = FileValue(ini, k);
    // A missing key gets no line, so importing the file elsewhere leaves that key as it is there
    // instead of emptying it.
    if (!value || IsSecretKey(k.key)) continue;
    text += NameOf(k) + "=" + *value + "\n";
    ++count;
  }
  // Written atomically, so a failure does not leave a half-written export under the file's name.
  if (!WriteFileAtomic(file, text))
    return c.Finish(ExitStatus::Failed,
                    c.Say({"could not write ", "書き込みに失敗しました: "}) + file);
  c.Answer()["changed"] = false;  // the client's files are not written
  c.Answer()["file"] = Q(file);
  c.Answer()["count"] = count;
  c.Line(c.Say("wrote " + std::to_string(count) + " settings to " + file,
               file + " に " + std::to_string(count) + " 個の設定を書き出しました"));
  return c.Finish(ExitStatus::Done);
}

// A file that export made (or one written by hand) taken as one set of its lines.
int Import(CommandContext& c, const std::string& folder, const std::string& file) {
  // 1 << 20 is 1,048,576 bytes, the 1 MiB the message below speaks of. Change both together.
  constexpr std::size_t kMaxImport = 1 << 20;
  std::string bytes;
  if (!ReadFileBytes(file, bytes, kMaxImport))
    return c.Finish(ExitStatus::Failed, file + c.Say({": cannot be read as a file of at most 1 MiB",
                                                      ": 1 MiB 以下のファイルとして読めません"}));
  // The three bytes are a UTF-8 byte order mark, which some editors put in front. Left in, it
  // would become part of the first key and make it unknown.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (!IsValidUtf8(bytes))
    return c.Finish(ExitStatus::Failed,
                    file + c.Say({": not UTF-8 text", ": UTF-8 のテキストではありません"}));
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // A last line without a newline ends at the end of the text. start then becomes size + 1,
    // which ends the loop.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // Takes off the carriage return of a CRLF line end, which would otherwise become part of the
    // value.
    if (line.ends_with('\r')) line.pop_back();
    // Only the very first character marks a comment, so a line with spaces before the # is taken
    // as an assignment.
    if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;
    words.push_back(std::move(line));
  }
  // The whole file is one set, so one bad line refuses it all and a good file makes a single
  // generation. A file with no assignments ends as "nothing to change".
  return Set(c, folder, words);
}

}  // namespace

int RunSettingsCommand(CommandContext& c) {
  const std::vector<std::string>& words = c.Words();
  const std::string verb = words.size() > 1 ? words[1] : "";
  // With "settings" alone there is one word, and min(2, 1) puts the start at the end, giving an
  // empty rest. A fixed offset of 2 would step past it.
  const std::vector<std::string> rest(
      words.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, words.size())),
      words.end());
  // For reset, rest.empty() == c.All() holds just when either names or --all is given: both
  // together and neither are refused. diff takes --defaults or --generation, or neither, but not
  // both.
  const bool known =
      verb == "list" || ((verb == "get" || verb == "set") && !rest.empty()) ||
      (verb == "reset" && rest.empty() == c.All()) ||
      (verb == "diff" && rest.empty() && !(c.Defaults() && !c.Generation().empty())) ||
      ((verb == "export" || verb == "import") && rest.size() == 1);
  if (!known) {
    const std::string usage =
        " tavicust settings list [--page N] | get KEY... | set KEY=VALUE... [--dry-run] | reset "
        "KEY...|--all [--dry-run] | diff [--defaults|--generation ID] | export FILE | import FILE "
        "[--dry-run]";
    return c.Finish(ExitStatus::Usage, c.Say({"usage:", "使い方:"}) + usage);
  }
  const std::string folder = c.ClientFolder();
  // Looked up only after the usage check, so a mistyped command gets the usage text even where no
  // client folder is found.
  if (folder.empty()) return c.Finish(ExitStatus::Failed, c.Error());
  if (verb == "list") return List(c, folder);
  if (verb == "get") return Get(c, folder, rest);
  if (verb == "reset") return Reset(c, folder, rest);
  if (verb == "diff") return Diff(c, folder);
  if (verb == "export") return Export(c, folder, rest[0]);
  if (verb == "import") return Import(c, folder, rest[0]);
  // Only set is left here, as the check above let no other verb through.
  return Set(c, folder, rest);
}
