// The settings editor: lists, load and save of Tavi.ini, accounts, interlocks, fonts, column
// repair.
#pragma once
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/dialogs.h"
#include "common/target.h"
#include "history/generations.h"
#include "pages/pages.h"
#include "profile/ini.h"
#include "settings/catalogue.h"
#include "settings/valueforms.h"

class QWidget;
class QCheckBox;
class FileWatch;
class QComboBox;
class QLineEdit;
class QListWidget;

// What the editor needs from the main window: the window's state, read at each use (a reload
// may point the window at another client), and its handling of the target client.
struct SettingsHost {
  const TargetClient& Target;
  const std::string& DefinitionFilePath;
  Dialogs* dialogs;
  TargetWindow& window;
};

// Shown when Tavi.ini could not be written by a save, a reset or the column repair.
inline constexpr const char* kWriteFailedText = "設定の書き込みに失敗しました";

// One value a write of the settings would change in Tavi.ini, in the client's words.
struct SettingChange {
  std::string section;
  std::string key;
  std::string caption;  // the caption of the key's control
  std::string before;   // the file's text now
  std::string after;    // the text the write leaves
  bool added = false;   // the file has no such key yet
  bool edited = false;  // changed on the pages since the last load or write
  // Another program changed the key in the file since the last load or write.
  bool changedOnDisk = false;
};

class SettingsEditor : public QObject {
  Q_OBJECT
 signals:
  // Whether values are edited, or on which pages, may have changed.
  void PendingChanged();
  // Tavi.ini was written by a save or a reset.
  void Written();
  // Whether Tavi.ini differs on disk from what the last load read or the last write left may
  // have changed.
  void DiskStateChanged();
  // The reload has loaded the pages from the client folder it chose (perhaps another one).
  void ClientFolderLoaded();

 public:
  // The editor connects the controls' signals at once; FillSettingLists and LoadSettings are
  // start-up's to call.
  SettingsEditor(const pages::Pages& pages, const pages::BottomBar& bar, SettingsHost host,
                 QObject* parent = nullptr);

  void FillSettingLists();
  void LoadSettings(bool reset);
  // Writes every catalogued key, the accounts' Reply-To and the column widths. False when
  // any write failed (WriteFailure() then says why); the pages keep their values either way.
  // The file's previous bytes are kept as a generation made by action.
  bool SaveSettings(GenerationAction action = GenerationAction::Save);
  // Why the last write could not keep the file's previous bytes; "" when it could.
  const std::string& NotKept() const { return notKept_; }
  // The file and why the last failed write of Tavi.ini failed, as a failure message's line.
  const std::string& WriteFailure() const { return writeFailure_; }

  // Edits not yet written: a value on the pages that a write would store differently from
  // what it would have stored right after the last load of the client's file or the last
  // write. A reset's defaults count as edits until they are written.
  bool HasPendingEdits() const;
  // Per page (0 ... 9): whether one of its values is edited.
  std::array<bool, pages::kPageCount> PagesWithEdits() const;
  // Every value a write would change in the file as it is on disk now, in the write's order:
  // the edits and what the write adds or normalises beside them.
  std::vector<SettingChange> PendingChanges() const;
  // The caption of the control that shows a key of Tavi.ini, as the review names it; empty
  // for a key no control shows.
  std::string CaptionOfKey(const std::string& section, const std::string& key) const;
  // The page (0 ... 9) of a catalogue row's control, and of the accounts' Reply-To.
  int PageOfRow(std::size_t row) const { return rowPage_[row]; }
  int AccountPage() const { return accountPage_; }
  std::pair<std::int32_t, std::int32_t> GetListViewStyles() const;  // (LvStyle, LvStyleEx)
  void SetListViewStyles(std::int32_t lvStyle, std::int32_t lvStyleEx);
  void RunAllInterlocks();

  // A control that shows part of a setting: the control itself, or one entry of a check list.
  struct ControlPart {
    QWidget* control = nullptr;
    int entry = -1;
    friend bool operator==(const ControlPart&, const ControlPart&) = default;
  };
  // The control a catalogue row is edited with: its check box, check list entry, text box or
  // list (the style list for LvStyleEx, the view list for LvStyle).
  ControlPart KeyControl(std::size_t row) const;
  // Every control part of a row: its controls; the style numbers' entries one by one.
  std::vector<ControlPart> PartsOf(std::size_t row) const;
  // What a save writes for the row now.
  std::string SaveText(std::size_t row) const;
  // What a save would write for the row after the reset loaded defaults (the definition
  // file's "Default" section), worked out without touching a control; nullopt when the reset
  // would leave the row's controls as they are (an index or code that is no number).
  std::optional<std::string> DefaultSaveText(std::size_t row,
                                             const ProfileDocument& defaults) const;
  // The controls of a row whose state differs from what the reset would show: every control
  // of the row when its value differs, for the style numbers only the view list and the
  // entries whose ticks differ. Empty when the row is at its default.
  std::vector<ControlPart> PartsDifferingFromDefault(std::size_t row,
                                                     const ProfileDocument& defaults) const;
  // The row a control part shows, or nullopt.
  std::optional<std::size_t> RowOf(ControlPart part) const;
  // Sets the row's controls to the default as the reset does for all; their interlocks run
  // as for a user's change.
  void ResetRowToDefault(std::size_t row);

  // Before a step that replaces the values on the pages: with edits pending, asks whether to
  // write them first (保存 / 保存しない / キャンセル). True when the step may go on: nothing was
  // pending, the edits were written, or the user chose to drop them.
  bool SettleEdits(const std::string& titleWord);

  // Tavi.ini changed on disk since the last load read it or the last write left it, by
  // another program (the client, an editor). Checked against the file's bytes.
  bool ChangedOnDisk() const;
  // Loads the file again and puts back each pending edit whose key the file did not change.
  // The keys where the file's change replaced an edit ("[MAILBOX-0] ReplyTo" for an
  // account's).
  std::vector<std::string> ReloadKeepingEdits();
  // Shows what a write would change and returns whether the user asked for the write from
  // there; set by the window.
  std::function<bool()> reviewChanges;

  // True when the settings were written; false when the running client refused the write or
  // the write failed (its message shown).
  bool comOK_Click();
  void comDir_Click();
  void comDef_Click();
  void comColumHead_Click();
  void comFontName_Click();
  void comLvFontName_Click();
  void cmbAccount_Click();
  void chkReplyTo_Click();
  void txtReplyTo_Change();

 private:
  struct Bound {
    QWidget* control = nullptr;  // check box, check list, text box or combo box
    QWidget* textBox = nullptr;  // OptionalText
    QCheckBox* alsoRequires = nullptr;
  };
  // A check box and the controls it enables; an inner one (outer set) only while its outer
  // check box is on as well.
  struct Lock {
    QCheckBox* checkBox = nullptr;
    std::vector<QWidget*> controls;
    QCheckBox* outer = nullptr;
    bool storesAccountMark = false;  // the Reply-To check box marks the selected account
  };
  // Looks up the controls the catalogue names, once; a name that finds none stops the program.
  void Bind();
  void Connect(const pages::BottomBar& bar);
  // Shows a stored value on the row's controls, or leaves them when its form shows none.
  void ApplyValue(std::size_t row, const std::string& value);
  QWidget* TextPartOf(std::size_t row) const;  // the text box of the row, else its control
  std::string SavedValue(std::size_t row) const;
  // Every write of a save into ini, without committing it.
  void WriteSettingsInto(ProfileDocument& ini) const;
  std::vector<std::string> AccountValues() const;  // the Reply-To each account would get
  std::string notKept_;
  std::string writeFailure_;
  void TakeBaseline();  // the values now on the pages count as unedited
  void NotePossibleEdit();
  std::string CaptionOf(std::size_t row) const;
  void LoadListViewStyles(const ProfileDocument& file, const std::string& section);
  void LoadAccounts(const ProfileDocument& ini, bool reset);
  void EmptyAccounts();
  void SaveAccounts(ProfileDocument& ini) const;
  void RepairZeroColumnWidths(ProfileDocument& ini) const;
  void RunInterlock(const Lock& row);
  void StoreAccountMark();
  void ChooseFontFor(QLineEdit* name, QLineEdit* size);
  void ReportWriteFailure();
  bool CheckRunning();
  // Before a save: when the file changed on disk, asks what to do. True when the save may
  // write the pages' values over the file.
  bool SettleDiskChange();

  pages::Pages pages_;
  SettingsHost host_;
  std::vector<Bound> bound_ = std::vector<Bound>(kCatalogue.size());
  std::vector<Lock> locks_;      // in the order of kInterlocks
  std::vector<QWidget*> lists_;  // the controls of kListContents, in its order
  std::vector<ListEntries> entries_ = std::vector<ListEntries>(kCatalogue.size());
  const Lock* replyToLock_ = nullptr;
  // Each key as the last load read it: for lists that still show no entry, and so that a
  // value shown and not edited is saved with its own bytes.
  std::vector<IniValue> loaded_ = std::vector<IniValue>(kCatalogue.size());
  std::vector<std::string> accountReplyTo_;
  std::vector<IniValue> accountReplyToLoaded_;  // parallel to accountReplyTo_
  QComboBox* cmbAccount_ = nullptr;
  QCheckBox* chkReplyTo_ = nullptr;
  QLineEdit* txtReplyTo_ = nullptr;
  QComboBox* cmbLvStyle_ = nullptr;
  QListWidget* lstLvStyleEx_ = nullptr;

  // What a write would have stored right after the last load of the client's file or the
  // last write; the pending edits are the differences from it.
  std::vector<std::string> baseline_ = std::vector<std::string>(kCatalogue.size());
  std::vector<std::string> accountBaseline_;
  bool haveBaseline_ = false;
  std::vector<int> rowPage_ =
      std::vector<int>(kCatalogue.size());  // the page of each row's control
  // The control or label that names each row.
  std::vector<QWidget*> captionOf_ = std::vector<QWidget*>(kCatalogue.size());
  int accountPage_ = -1;
  // Tavi.ini as the last load read it or the last write left it; a change made behind the
  // window is told by comparing the file with these bytes.
  FileWatch* disk_ = nullptr;
  bool loading_ = false;  // a load is filling the pages: one notice at its end
  std::array<bool, pages::kPageCount> noticed_{};  // the edited pages last announced
};
