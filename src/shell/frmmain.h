// frmMain: the tool's only window; owns the target client, the own settings, the ten pages, the
// bottom bar and the controllers that work on them.
#pragma once
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "common/target.h"
#include "pages/pages.h"
#include "shell/appcontext.h"

class QAction;
class QCloseEvent;
class QContextMenuEvent;
class QMenu;
class SaveNotice;
class InstanceLockFile;
class cTabStrip;
class SettingsEditor;
class EditorsController;
class RegistrationController;
class InfoPage;
class ProfileDocument;
class QAction;
class SettingSearch;
class DefaultMarks;
class FileWatch;
struct KeyChange;

enum class StartupResult { Ready, GaveUp, SecondInstance };

class frmMain : public QWidget, public TargetWindow {
  Q_OBJECT
 public:
  explicit frmMain(const AppContext& context, QWidget* parent = nullptr);
  ~frmMain() override;

  // Start-up, run once before the window is shown. Ready: show the window. GaveUp: the
  // window has been closed with SuppressOwnSave set. SecondInstance: end the process now.
  StartupResult Startup();

  // Target client (ClientFolder always ends in '/').
  void SetClientFolder(const std::string& folder) override;
  std::string SelectClientFolder(const std::string& startFolder) override;
  bool IsTaviQInstalled() const;
  bool CheckClientRunning() override;
  void SaveOwnSettings();

  // Window and pages.
  void ApplyUiFont(const std::string& name, const std::string& size);
  void ShowPage();             // the tab strip's Click
  void SetTabOrder(int page);  // keyboard order of a page (0 ... 9)

  // Edits not yet written: a mark on the tab of each page that has some and after the
  // caption; the close asks about them.
  void ShowPendingMarks();
  // Lists what a write would change (Ctrl+D, the window's context menu); the write can be
  // started from the list.
  void ShowChangeReview();
  // After the caption while Tavi.ini differs on disk from what the window loaded or wrote.
  static constexpr const char* kChangedOnDiskMark = " （ほかのプログラムで変更されています）";
  // After the caption while an address book differs on disk from what the window last saw.
  static constexpr const char* kBookChangedMark = " （アドレス帳がほかで変更されています）";
  // A change between two versions of Tavi.ini in the window's words (the restore details).
  ChangeRow DescribeFileChange(const KeyChange& change) const;
  // The entries of the window's context menu, the same on the pages, the tab strip and the
  // bottom bar: every window action with its shortcut.
  void FillWindowMenu(QMenu& menu) const;

  Dialogs& dialogs() const { return *context_.dialogs; }

  // Builds what start-up leaves until it is first needed: the time zone list of page
  // 表示(1), which loads the zone database. Showing that page builds it; anything that reads
  // every control (the setting search, a dump of the controls) calls this first.
  void CompleteDeferredParts();

  // The setting search (Ctrl+F), its index built from the pages at the first use.
  void OpenSettingSearch();
  SettingSearch* settingSearch() const { return search_; }
  // Shows the page of a page control as a user's tab change does and gives the control the
  // focus; entry: the check list's entry to make current.
  void ShowControl(QWidget* control, int entry);
  // The marks of the values that differ from the defaults, switched by differsAction
  // (Ctrl+Shift+D).
  DefaultMarks* defaultMarks() const { return marks_; }
  QAction* differsAction = nullptr;

  // State owned by the window.
  const std::string ToolVersion = kToolVersion;
  std::string DefinitionFilePath;
  std::string OwnIniPath;
  OwnSettings Own;
  TargetClient Target;
  bool SuppressOwnSave = false;

  // The controls, built by the constructor: the bottom bar first, then the tab strip host,
  // the page container and the pages.
  pages::BottomBar* bar = nullptr;
  pages::Pages pages;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The steps of Startup, in its order; a step that returns false has ended start-up with
  // its message.
  StartupResult GiveUpStartup();  // closes the window, the own settings file unwritten
  bool AdmitSingleInstance();
  bool CheckDefinitionFile();
  void ReadOwnSettings(const ProfileDocument& own);
  bool TakeClientFolder(const ProfileDocument& own);
  void RestoreClientChoices(const ProfileDocument& own);
  bool RenewOwnSettingsFile(const ProfileDocument& own);  // first start or upgrade
  void LayoutWindow();    // tab strip, window size, pages and frames
  void FillFixedLists();  // the catalogue's lists
  void PrepareInputControls();
  void ShowFirstPage();
  // Page 8's line naming where the registrations of the present client folder go.
  void ShowRegistrationTarget();
  // The line under it naming our desktop entries whose client is gone.
  void ShowStaleDesktopEntries();
  void PlaceRegistrationLines();
  void cmbShell_Click();
  void comShell_Click();
  // Whether the close may go on: asks about edits not yet written and writes them on Yes.
  bool SettleEditsBeforeClose();
  // The list of what a write would change; true when the write was asked for from there.
  bool ReviewPendingChanges();
  // After a change of client folder: what start-up works out from the folder, again.
  void RefreshForClientFolder();
  // The client folder's address books as they are now count as seen.
  void TakeAddressBooks();
  // The restore list of the client's kept generations (Ctrl+Shift+R, the bottom bar's menu).
  void ShowRestoreList();
  void AddSearchAndMarks();
  // The window's context menu (pages, tab strip, bottom bar), the shortcuts' tooltips, and
  // the list of every shortcut (F1).
  void AddWindowMenu();
  void ShowShortcutList();

  AppContext context_;
  std::unique_ptr<InstanceLockFile> instanceLock_;
  void ShowStateFolderProblem();                  // on page その他
  std::unique_ptr<InstanceLockFile> clientLock_;  // of the client folder being edited
  std::string clientLockPath_;
  cTabStrip* strip_ = nullptr;
  // Controllers: QObject children of the window.
  SettingsEditor* settings_ = nullptr;
  EditorsController* editors_ = nullptr;
  RegistrationController* registration_ = nullptr;
  InfoPage* info_ = nullptr;
  SaveNotice* notice_ = nullptr;
  QAction* saveAction_ = nullptr;    // Ctrl+S: the write of comOK
  QAction* reviewAction_ = nullptr;  // Ctrl+D: the list of what a write would change
  std::string caption_;              // the caption SetClientFolder made, without a mark
  SettingSearch* search_ = nullptr;
  DefaultMarks* marks_ = nullptr;
  bool zoneListBuilt_ = false;                // see CompleteDeferredParts
  FileWatch* books_[2] = {nullptr, nullptr};  // Address.lst and Address.dat
  std::vector<QAction*> menuActions_;         // the context menu's entries; nullptr: a separator
};
