// frmMain: the tool's only window; owns the target client, the own settings and every page.
#pragma once
#include <QWidget>
#include <memory>
#include <string>

#include "common/dialogs.h"
#include "common/target.h"
#include "shell/appcontext.h"

class QComboBox;
class QPushButton;
class QCloseEvent;
class InstanceLockFile;

enum class StartupResult { Ready, GaveUp, SecondInstance };

class frmMain : public QWidget {
  Q_OBJECT
 public:
  explicit frmMain(const AppContext& context, QWidget* parent = nullptr);
  ~frmMain() override;

  // Start-up, run once before the window is shown. Ready: show the window. GaveUp: the
  // window has been closed with SuppressOwnSave set. SecondInstance: end the process now.
  StartupResult Startup();

  // Target client (ClientFolder always ends in '/').
  void SetClientFolder(const std::string& folder);
  std::string SelectClientFolder(const std::string& startFolder);
  bool IsTaviQInstalled() const;
  bool CheckClientRunning();
  void SaveOwnSettings();

  // Window and pages.
  void ApplyUiFont(const std::string& name, const std::string& size);
  void ShowPage();             // the tab strip's Click
  void SetTabOrder(int page);  // keyboard order of a page (0 ... 9)

  Dialogs& dialogs() const { return *context_.dialogs; }
  const AppContext& context() const { return context_; }

  // State owned by the window.
  const std::string ToolVersion = kToolVersion;
  std::string DefinitionFilePath;
  std::string OwnIniPath;
  OwnSettings Own;
  TargetClient Target;
  bool SuppressOwnSave = false;

  // Bottom bar.
  QWidget* picComTable = nullptr;
  QComboBox* cmbShell = nullptr;
  QPushButton* comShell = nullptr;
  QPushButton* comDir = nullptr;
  QPushButton* comOK = nullptr;
  QPushButton* comExit = nullptr;
  // Registration kind boxes on page 8, restored from the own settings at start-up.
  QComboBox* cmbMail = nullptr;
  QComboBox* cmbApps = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

  // Pieces of the window and of start-up that each feature supplies in its own
  // shell/glue_<feature>.cpp. Controllers a feature creates are QObject children of
  // the window, so they need no member here.
  void BuildPages();            // constructor: every control of the ten pages
  void LayoutWindow();          // start-up: tab strip, window size, pages and frames
  void AttachSettings();        // constructor: settings editor handlers
  void FillSettingListsStep();  // start-up: fixed lists, charset lists
  void LoadSettingsStep();      // start-up: LoadSettings(not reset)
  void AttachEditors();         // constructor: pickers, pictures, zones, template
  bool BuildTimeZonesStep();    // start-up: zone list; false when it failed
  void DecorateEditorsStep();   // start-up: comINTL(1) picture, SetNumericInput
  void AttachAddressBook();     // constructor: export and import buttons
  void AttachRegistry();        // constructor: registration handlers
  void AttachVersionCheck();    // constructor: information page and Online Check
  void FillInfoPageStep();      // start-up: information page texts, links, panel edge
  void FinalClicksStep();       // start-up: chkReplyTo, tab strip, cmbMail, cmbApps

 private:
  void BuildBottomBar();
  void cmbShell_Click();
  void comShell_Click();

  AppContext context_;
  std::unique_ptr<InstanceLockFile> instanceLock_;
};
