// tavicust history list [--file ini|book] | restore ID: the kept generations of the client's
// files, and the guarded restore of one of them (itself kept, so undone the same way).
#include <unistd.h>

#include <QJsonArray>
#include <cstdio>
#include <iostream>

#include "commands/commandcontext.h"
#include "common/target.h"
#include "common/unattendeddialogs.h"
#include "history/restore.h"
#include "platform/writeerror.h"
#include "wine/runningclient.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A generation's name on the command line: its file and its number ("Tavi.ini:7").
std::string IdOf(const RestoreEntry& entry) {
  // Restore finds its entry by comparing this text exactly, so what List prints can be passed back
  // unchanged.
  return entry.fileName + ":" + std::to_string(entry.generation.sequence);
}

// An empty file means no --file was given and keeps every entry. RunHistoryCommand has already
// refused words other than ini and book, so the last return stands for "book" alone.
bool OfFile(const RestoreEntry& entry, const std::string& file) {
  if (file.empty()) return true;
  if (file == "ini") return entry.fileName == "Tavi.ini";
  return entry.fileName != "Tavi.ini";  // "book": Address.lst or Address.dat
}

// An empty key marks a change of a whole section and is given as "[MAILBOX-2]". A key of GENERAL
// is given bare, and a key elsewhere with its section, as in "MAILBOX-2/ReplyTo".
std::vector<std::string> ChangedKeys(const RestoreEntry& entry) {
  std::vector<std::string> keys;
  for (const KeyChange& change : entry.keyChanges)
    keys.push_back(
        change.key.empty()
            ? "[" + change.section + "]"
            : (change.section == "GENERAL" ? change.key : change.section + "/" + change.key));
  return keys;
}

int List(CommandContext& c, const std::string& folder, const std::string& file) {
  QJsonArray rows;
  for (const RestoreEntry& entry : ListRestorable(folder)) {
    if (!OfFile(entry, file)) continue;
    QJsonObject row;
    row["id"] = Q(IdOf(entry));
    row["file"] = Q(entry.fileName);
    row["date"] = Q(entry.When());
    row["size"] = static_cast<qint64>(entry.generation.size);
    row["action"] = Q(entry.Action());
    QJsonArray keys;
    for (const std::string& key : ChangedKeys(entry)) keys.append(Q(key));
    row["changedKeys"] = keys;
    row["sameAsCurrent"] = entry.sameAsCurrent;
    rows.append(row);
    // The text line carries the formatted size and the summary, while the JSON row has the size as
    // a number and the full list of changed keys.
    c.Line(IdOf(entry) + "\t" + entry.When() + "\t" + entry.Size() + "\t" + entry.Action() + "\t" +
           entry.Summary());
  }
  c.Answer()["generations"] = rows;
  return c.Finish(ExitStatus::Done);
}

// The window's side of the restore for a command: the running-client guard, nothing else.
struct CommandTarget final : TargetWindow {
  explicit CommandTarget(std::string folder) : folder_(std::move(folder)) {}
  // The kind found is kept in running, because RestoreGeneration's result alone would not tell
  // Restore that a running client was the cause.
  bool CheckClientRunning() override {
    running = RunningClientOf(folder_);
    return running != ClientKind::None;
  }
  std::string SelectClientFolder(const std::string&) override { return {}; }
  void SetClientFolder(const std::string&) override {}
  ClientKind running = ClientKind::None;

 private:
  std::string folder_;
};

// Answers the restore's own question Yes (the command asked already) and keeps what it says.
struct RecordingDialogs final : UnattendedDialogs {
  RecordingDialogs() : UnattendedDialogs(MsgResult::Yes) {}
  MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                    MsgButtons buttons, MsgDefault byDefault) override {
    // Only messages with a lone Ok button are kept. Questions go on to the base class, which holds
    // the Yes, and stay out of the failure text.
    if (buttons == MsgButtons::Ok) said.push_back(text);
    return UnattendedDialogs::Message(text, title, icon, buttons, byDefault);
  }
  std::vector<std::string> said;
};

// The index counts in the list given to RestoreGeneration, so it must come from that same list. A
// list read again could have shifted.
struct ChosenEntry final : RestoreChooser {
  explicit ChosenEntry(std::size_t i) : index(i) {}
  std::optional<std::size_t> ChooseGeneration(const std::vector<RestoreEntry>&) override {
    return index;
  }
  std::size_t index;
};

// On a terminal the user is asked; without one only --yes confirms.
bool Confirmed(CommandContext& c, const RestoreEntry& entry) {
  if (c.Yes()) return true;
  // With standard input redirected nobody can answer, so a script gets NeedsYes instead of waiting
  // on a read.
  if (!::isatty(STDIN_FILENO)) return false;
  // The question goes to stderr, so it does not mix with output a script collects from stdout.
  std::fprintf(stderr, "%s [y/N] ", RestoreQuestion(entry).c_str());
  std::string answer;
  // At end of input the answer stays empty, which counts as no. So does any spelling but the three
  // below, "Yes" included.
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

int Restore(CommandContext& c, const std::string& folder, const std::string& id) {
  const std::vector<RestoreEntry> entries = ListRestorable(folder);
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (IdOf(entries[i]) == id) chosen = i;
  if (!chosen)
    return c.Finish(ExitStatus::Failed,
                    c.Say({"no such generation: ", "その世代はありません: "}) + id);
  const RestoreEntry& entry = entries[*chosen];
  // Confirmation comes before the running-client check, which happens through target inside the
  // restore. A declined restore therefore ends with NeedsYes even while the client runs.
  if (!Confirmed(c, entry))
    return c.Finish(ExitStatus::NeedsYes,
                    c.Say({"a restore replaces the file: confirm it with --yes",
                           "復元はファイルを置き換えます。--yes で確認してください"}));
  ChosenEntry chooser(*chosen);
  CommandTarget target(folder);
  RecordingDialogs dialogs;
  WriteError writeFailure;
  RestoreSteps steps;
  // steps holds only a pointer, so writeFailure has to outlive the call below.
  steps.writeFailure = &writeFailure;
  const std::optional<RestoreEntry> restored =
      RestoreGeneration(folder, entries, chooser, target, dialogs, steps);
  c.Answer()["changed"] = restored.has_value();
  // The causes are tried from the most specific to the least: a running client, then a failed
  // write, then whatever the dialogs said. Each has its own message, and the first also has its
  // own exit status.
  if (target.running != ClientKind::None)
    return c.Finish(ExitStatus::ClientRunning,
                    ClientTitle(target.running) + c.Say({" is running: nothing is restored",
                                                         "が起動しています。復元しません"}));
  if (!restored && writeFailure.Failed())
    return c.Finish(ExitStatus::Failed,
                    c.Say({"could not write ", "書き込みに失敗しました: "}) + writeFailure.path +
                        ": " +
                        c.Say(WriteReasonEnglish(writeFailure), WriteReasonJapanese(writeFailure)));
  // What is left is a restore that stopped for another reason. Its own messages explain it, joined
  // by spaces, and the fixed text serves when it said nothing.
  if (!restored) {
    std::string why;
    for (const std::string& text : dialogs.said) why += (why.empty() ? "" : " ") + text;
    return c.Finish(ExitStatus::Failed, why.empty() ? std::string(kRestoreFailedText) : why);
  }
  c.Answer()["id"] = Q(id);
  c.Line(c.Say({"restored ", "復元しました: "}) + entry.fileName + " (" + entry.When() + ")");
  return c.Finish(ExitStatus::Done);
}

}  // namespace

int RunHistoryCommand(CommandContext& c) {
  const std::vector<std::string>& words = c.Words();
  const std::string verb = words.size() > 1 ? words[1] : "";
  // list takes no further word and restore exactly one, the ID.
  const bool known =
      (verb == "list" && words.size() == 2) || (verb == "restore" && words.size() == 3);
  const std::string file = c.File();
  // A bad --file is a usage error for restore too, although only List uses the value.
  if (!known || (file != "" && file != "ini" && file != "book"))
    return c.Finish(
        ExitStatus::Usage,
        c.Say({"usage: tavicust history list [--file ini|book] | restore ID [--yes]",
               "使い方: tavicust history list [--file ini|book] | restore ID [--yes]"}));
  const std::string folder = c.ClientFolder();
  if (folder.empty()) return c.Finish(ExitStatus::Failed, c.Error());
  if (verb == "list") return List(c, folder, file);
  return Restore(c, folder, words[2]);
}
