// The format editors and pickers wired to the controls of the main window.
#pragma once
#include <QObject>
#include <functional>
#include <string>

class Dialogs;
class QMenu;
class QTimer;
class QWidget;

// What the editors need of the window that owns the controls.
struct EditorsHost {
  std::function<std::string()> clientFolder;        // ends in '/'
  std::function<std::string()> definitionFilePath;  // TaviCust.opt
  std::function<std::string()> openExe;             // the log viewer
  std::function<void(const std::string&)> setOpenExe;
};

// Finds its controls by objectName under root and connects their handlers. The menus
// menuDate, menuTime and menuHead and the timer Timer1 are created under root when root
// does not have them yet.
class EditorsController : public QObject {
  Q_OBJECT
 public:
  EditorsController(QWidget* root, Dialogs& dialogs, EditorsHost host);

  // Timer1's tick: both preview lines.
  void RefreshPreviews();
  // Fills cmbTimezone; false when the zone database gave no list.
  bool BuildTimeZoneList();
  // txtViewFileHeader's Change.
  void RefreshHeaderPreview();

  QMenu* menuDate() const { return menuDate_; }
  QMenu* menuTime() const { return menuTime_; }
  QMenu* menuHead() const { return menuHead_; }
  QTimer* timer() const { return timer_; }

 private:
  void AttachPictures();
  void AttachTimeZones();
  void AttachHeaderTemplate();
  void AttachPickers();
  void PickIntoBox(int row);
  void PickViewer();
  void PickDataFolder();
  void PlaySound(int index);
  void OpenLog();
  void OpenRegional(int index);
  void ChooseZone(int index);
  void TakeComputerZone();

  QWidget* root_;
  Dialogs& dialogs_;
  EditorsHost host_;
  QMenu* menuDate_ = nullptr;
  QMenu* menuTime_ = nullptr;
  QMenu* menuHead_ = nullptr;
  QTimer* timer_ = nullptr;
};
