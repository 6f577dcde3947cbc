// The restore of a kept generation of the client's files: the list the user chooses from and
// the guarded replacement. Widget-free; the list is shown through RestoreChooser.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "history/generations.h"
#include "history/keydiff.h"

class Dialogs;
class TargetWindow;

// The client's files that get generations, in the order the list names them.
inline constexpr const char* kGenerationFiles[] = {"Tavi.ini", "Address.lst", "Address.dat"};

// One line of the restore list: a generation and how it differs from the file now.
struct RestoreEntry {
  std::string fileName;
  Generation generation;
  bool sameAsCurrent = false;  // the file holds these bytes now
  bool currentMissing = false;
  bool profile = false;               // a profile file: keyChanges say what differs
  std::vector<KeyChange> keyChanges;  // before: the file now; after: this generation

  std::string When() const;     // local time, "2025/03/14 10:15:00"
  std::string Size() const;     // "1,234 バイト"
  std::string Action() const;   // what made the generation: "保存", ...; "" when not recorded
  std::string Summary() const;  // one line for the list
  std::string Details() const;  // every change, one per line
};

// A change of an entry as a row of its details (before: the file now; after: the generation).
// A key change only: a section without keys is described by ChangeDetailRows itself.
using DescribeKeyChange = std::function<ChangeRow(const KeyChange&)>;
// The rows of an entry's changes; without describe, the keys and the file's texts. Secret
// values are masked either way.
std::vector<ChangeRow> ChangeDetailRows(const RestoreEntry& entry,
                                        const DescribeKeyChange& describe = {});

// Every kept generation of the client folder's files, newest first (of each file at most the
// kGenerationListLimit newest). Reads files only: may run off the window's thread.
std::vector<RestoreEntry> ListRestorable(const std::string& clientFolder);

// Shows the restore list and returns the chosen entry, nullopt when closed without one.
class RestoreChooser {
 public:
  virtual std::optional<std::size_t> ChooseGeneration(const std::vector<RestoreEntry>& entries) = 0;

 protected:
  ~RestoreChooser() = default;
};

inline constexpr const char* kRestoreWord = "復元";
inline constexpr const char* kRestoreFailedText = "復元に失敗しました";

// The question before a generation is put back, with what it changes.
std::string RestoreQuestion(const RestoreEntry& entry);
inline constexpr const char* kRestoreQuestion = "この世代に戻しますか？";

// What the window does between the choice and the replacement.
struct RestoreSteps {
  // Before a restore of Tavi.ini, whose values the pages then show; false stops the restore.
  std::function<bool()> beforeReplacingPages;
  // Gets why the file could not be written, for a caller that tells it in its own words.
  WriteError* writeFailure = nullptr;
};

// The whole restore: the list, the choice, its confirmation (No the default), the window's
// step before the pages are replaced, the running-client check (a running client is told and
// nothing is written), the replacement. The entry put back, nullopt when none.
std::optional<RestoreEntry> RestoreGeneration(const std::string& clientFolder,
                                              RestoreChooser& chooser, TargetWindow& window,
                                              Dialogs& dialogs, const RestoreSteps& steps = {});
// The same over entries that ListRestorable gave (read off the window's thread).
std::optional<RestoreEntry> RestoreGeneration(const std::string& clientFolder,
                                              const std::vector<RestoreEntry>& entries,
                                              RestoreChooser& chooser, TargetWindow& window,
                                              Dialogs& dialogs, const RestoreSteps& steps = {});
