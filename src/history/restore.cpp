// The restore list and the restore of one generation.
#include "history/restore.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <tuple>

#include "common/dialogs.h"
#include "common/helpers.h"
#include "common/secretvalue.h"
#include "common/target.h"
#include "platform/atomicfile.h"

namespace {

// Matches the exact, case-sensitive name; a file that fails this is compared only as a whole,
// never key by key.
bool IsProfileFile(const std::string& fileName) { return fileName == "Tavi.ini"; }

// An empty key stands for a section without keys and gives the bracketed section name alone.
std::string KeyName(const KeyChange& c) {
  if (c.key.empty()) return "[" + c.section + "]";
  // The client's own keys are in GENERAL; others are named with their section.
  std::string section = c.section;
  // Only the copy is uppercased, so "general" and "General" both match while the text shown keeps
  // its own case: key Port in General gives "Port", key Left in Window gives "Window/Left". The
  // lambda takes unsigned char because toupper is undefined for negative values, which UTF-8 bytes
  // can be as plain char.
  std::transform(section.begin(), section.end(), section.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return section == "GENERAL" ? c.key : c.section + "/" + c.key;
}

// The order of the tests matters: a missing secret is shown as missing, but a present one is
// masked before the empty test, so the text does not tell whether it is empty.
std::string Shown(const KeyChange& c, const std::string& value, bool present) {
  if (!present) return "（なし）";
  if (IsSecretKey(c.key)) return std::string(kMaskedValue);
  return value.empty() ? "（空）" : value;
}

}  // namespace

std::string RestoreEntry::When() const {
  std::tm local{};
  const std::time_t t = generation.time;
  ::localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

std::string RestoreEntry::Size() const {
  std::string digits = std::to_string(generation.size);
  // Works from the right, so an inserted comma never shifts the positions still to come: "1234567"
  // becomes "1234,567" at 4, then "1,234,567" at 1, and the loop ends with at = 1. Three digits or
  // fewer stay as they are.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits + " バイト";
}

std::string RestoreEntry::Action() const { return GenerationActionCaption(generation.action); }

// The missing-file test comes first because ListRestorable compares nothing without a current
// file, which leaves the other results unset.
std::string RestoreEntry::Summary() const {
  if (currentMissing) return "現在のファイルはありません";
  if (sameAsCurrent) return "現在と同じ";
  if (!profile) return "内容が異なります";
  if (keyChanges.empty()) return "キーの違いなし（空白・コメントのみ）";
  std::string text;
  for (const KeyChange& c : keyChanges) {
    if (!text.empty()) text += ", ";
    text += KeyName(c);
  }
  return text;
}

// In each change, before is the current file and after is the generation, so Added means a key
// that the restore would bring back and Removed one that it would drop.
std::string RestoreEntry::Details() const {
  if (!profile || currentMissing || sameAsCurrent || keyChanges.empty()) return Summary();
  std::string text = "復元すると変わるキー（現在 → この世代）:\n";
  for (const KeyChange& c : keyChanges) {
    text += KeyName(c);
    if (!c.key.empty())
      text += ": " + Shown(c, c.before, c.kind != KeyChange::Kind::Added) + " → " +
              Shown(c, c.after, c.kind != KeyChange::Kind::Removed);
    else
      text += c.kind == KeyChange::Kind::Added ? ": 現在はないセクション"
                                               : ": この世代にないセクション";
    text += "\n";
  }
  return text;
}

std::vector<ChangeRow> ChangeDetailRows(const RestoreEntry& entry,
                                        const DescribeKeyChange& describe) {
  std::vector<ChangeRow> rows;
  if (!entry.profile || entry.currentMissing || entry.sameAsCurrent) return rows;
  for (const KeyChange& c : entry.keyChanges) {
    // Changed makes both flags true; Added clears now and Removed clears kept, which later shows
    // that side as absent rather than empty.
    const bool now = c.kind != KeyChange::Kind::Added;
    const bool kept = c.kind != KeyChange::Kind::Removed;
    ChangeRow row;
    if (c.key.empty()) {
      row.key = "[" + c.section + "]";
      row.before = now ? "（キーのないセクション）" : "（なし）";
      row.after = kept ? "（キーのないセクション）" : "（なし）";
    } else if (describe) {
      row = describe(c);
    } else {
      row.key = KeyName(c);
      row.before = Shown(c, c.before, now);
      row.after = Shown(c, c.after, kept);
    }
    // Whatever the describer made of it, a secret stays masked.
    if (IsSecretKey(c.key)) {
      // Replaces the values and clears raw after the describer has run; the caption it put in
      // row.key stays.
      row.before = Shown(c, c.before, now);
      row.after = Shown(c, c.after, kept);
      row.raw.clear();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<RestoreEntry> ListRestorable(const std::string& clientFolder) {
  std::vector<RestoreEntry> entries;
  for (const char* name : kGenerationFiles) {
    const FileGenerations generations(AddBackslash(clientFolder) + name);
    const std::vector<Generation> list = generations.List();
    if (list.empty()) continue;
    std::string current;
    const bool haveCurrent = ReadFileBytes(generations.FilePath(), current);
    for (const Generation& g : list) {
      RestoreEntry e;
      e.fileName = name;
      e.generation = g;
      e.profile = IsProfileFile(name);
      e.currentMissing = !haveCurrent;
      std::string bytes;
      // Only a profile is compared key by key; another file only when the sizes agree.
      if (haveCurrent && (e.profile || g.size == current.size()) && ReadGeneration(g, bytes)) {
        e.sameAsCurrent = bytes == current;
        // The current file is passed as before, so the changes read in the direction of the
        // restore. Swapping the arguments would turn Added and Removed around in every text built
        // from them.
        if (e.profile && !e.sameAsCurrent) e.keyChanges = CompareProfiles(current, bytes);
      }
      entries.push_back(std::move(e));
    }
  }
  // Newest first across all files. Entries of the same second are ordered by keptNs, then by
  // sequence: with equal times, keptNs 9 comes before keptNs 5. Full ties keep the order in which
  // the files were listed.
  std::stable_sort(
      entries.begin(), entries.end(), [](const RestoreEntry& a, const RestoreEntry& b) {
        const Generation &x = a.generation, &y = b.generation;
        return std::tie(x.time, x.keptNs, x.sequence) > std::tie(y.time, y.keptNs, y.sequence);
      });
  return entries;
}

std::string RestoreQuestion(const RestoreEntry& entry) {
  std::string text = entry.fileName + " を " + entry.When() + " の世代に戻します。\n";
  if (entry.currentMissing)
    text += "現在のファイルはありません。\n";
  else if (entry.sameAsCurrent)
    text += "現在のファイルと同じ内容です。\n";
  else if (entry.profile)
    text += "変わるキー: " + std::to_string(entry.keyChanges.size()) + " 件\n";
  else
    text += "現在のファイルとは内容が異なります。\n";
  return text + kRestoreQuestion;
}

std::optional<RestoreEntry> RestoreGeneration(const std::string& clientFolder,
                                              RestoreChooser& chooser, TargetWindow& window,
                                              Dialogs& dialogs, const RestoreSteps& steps) {
  return RestoreGeneration(clientFolder, ListRestorable(clientFolder), chooser, window, dialogs,
                           steps);
}

std::optional<RestoreEntry> RestoreGeneration(const std::string& clientFolder,
                                              const std::vector<RestoreEntry>& entries,
                                              RestoreChooser& chooser, TargetWindow& window,
                                              Dialogs& dialogs, const RestoreSteps& steps) {
  const std::optional<std::size_t> chosen = chooser.ChooseGeneration(entries);
  // No choice and an index past the end both count as a cancel, which also covers an empty list.
  if (!chosen || *chosen >= entries.size()) return std::nullopt;
  const RestoreEntry& entry = entries[*chosen];
  // The file is replaced whole: Enter alone answers No.
  if (dialogs.Message(RestoreQuestion(entry), MakeTitle(kRestoreWord), MsgIcon::Question,
                      MsgButtons::YesNo, MsgDefault::Button2) != MsgResult::Yes)
    return std::nullopt;
  // Runs only after the user's Yes and only for a profile; an unset step is skipped, and one that
  // returns false stops the restore before anything is written.
  if (entry.profile && steps.beforeReplacingPages && !steps.beforeReplacingPages())
    return std::nullopt;
  // The client keeps its files open while it runs and would write over a restored one.
  if (window.CheckClientRunning()) return std::nullopt;
  std::string problem;
  WriteError error;
  if (!FileGenerations(AddBackslash(clientFolder) + entry.fileName)
           .Restore(entry.generation, &problem, &error)) {
    // A restore that could not keep the present bytes names why; it has changed nothing.
    const bool notKept = problem.starts_with(kNotKeptText);
    // Only a problem starting with kNotKeptText is added to the message; any other failure shows
    // the general text, with error passed on to WithWriteFailure.
    const std::string text =
        notKept ? std::string(kRestoreFailedText) + "\n" + problem : kRestoreFailedText;
    dialogs.Message(WithWriteFailure(text, error), MakeTitle("失敗"), MsgIcon::Error,
                    MsgButtons::Ok);
    // Handed out because the empty result alone looks the same to the caller as a cancel.
    if (steps.writeFailure) *steps.writeFailure = error;
    return std::nullopt;
  }
  return entry;
}
