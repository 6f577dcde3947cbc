// The format editors and pickers wired to the controls of the main window.
#pragma once
#include <QObject>
#include <string>

#include "common/target.h"
#include "editors/timezonelist.h"
#include "pages/pages.h"

class Dialogs;
struct PathPicker;
class QLineEdit;
class QMenu;
class QTimer;
class QWidget;

// Connects the handlers of the pickers, the pictures, the zone list and the header template
// to the page controls. The menus menuDate, menuTime and menuHead and the timer Timer1 are
// created under root, the window that owns the pages.
class EditorsController : public QObject {
  Q_OBJECT
 public:
  // target, definitionFilePath and own are the window's, read at each use: a reload may
  // point the window at another client, and the log viewer picker sets own.OpenExe.
  EditorsController(QWidget* root, const pages::Pages& pages, Dialogs& dialogs,
                    const TargetClient& target, const std::string& definitionFilePath,
                    OwnSettings& own);

  // Timer1's tick: both preview lines.
  void RefreshPreviews();
  // Fills cmbTimezone with the given zones (LookUpZoneIds, or ZoneIdLookup's answer) and
  // widens its drop-down list; false when the zone database gave no list.
  bool BuildTimeZoneList(ZoneIds ids);
  // txtViewFileHeader's Change.
  void RefreshHeaderPreview();

 private:
  void AttachPictures();
  void AttachTimeZones();
  void AttachHeaderTemplate();
  void AttachPickers();
  void PickIntoBox(const PathPicker& picker, QLineEdit* box);
  void PickViewer();
  void PickDataFolder();
  void PlaySound(QLineEdit* source);
  void OpenLog();
  void OpenRegional(int index);
  void ChooseZone(int index);
  void TakeComputerZone();

  QWidget* root_;
  pages::Pages pages_;
  Dialogs& dialogs_;
  const TargetClient& target_;
  const std::string& definitionFilePath_;
  OwnSettings& own_;
  QMenu* menuDate_ = nullptr;
  QMenu* menuTime_ = nullptr;
  QMenu* menuHead_ = nullptr;
  QTimer* timer_ = nullptr;
};
