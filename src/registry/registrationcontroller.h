// The registration handlers of pages 8 and 9: kind boxes, register and unregister buttons, reset.
#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktopentry.h"
#include "registry/registrations.h"

class QComboBox;
class QPushButton;

// The controls the handlers work on; any of them may be missing (null).
struct RegistrationControls {
  QComboBox* cmbMail = nullptr;
  QPushButton* comMail[2] = {nullptr, nullptr};
  QComboBox* cmbApps = nullptr;
  QPushButton* comApps[2] = {nullptr, nullptr};
  QPushButton* comUnInstall = nullptr;
};

class RegistrationController : public QObject {
  Q_OBJECT
 public:
  // Connects the controls: the kind boxes' index changes run their Click handling, so a
  // selection made in code refreshes the buttons like a user's choice.
  RegistrationController(QObject* parent, std::unique_ptr<RegistryStore> store, Dialogs& dialogs,
                         const ClientFolderSource& clientFolder,
                         const RegistrationControls& controls,
                         const WinePrefixSource& winePrefix = {});
  ~RegistrationController() override;

  // A store of its own for a read on a worker thread, for the client folder given.
  using StoreFactory = std::function<std::unique_ptr<RegistryReader>(const std::string& folder)>;
  // From now on the kind boxes' changes do not read the registry until RefreshInBackground()
  // has had its answer: start-up sets the boxes before the window is shown.
  void HoldUntilBackgroundRefresh(StoreFactory makeStore);
  // Disables the four buttons and reads their states, and looks for stale desktop entries, on
  // a thread of the tool's own (RunInBackground); they take them when the answer comes. A read
  // that fails leaves the buttons to the window's own read. Without a factory the refresh is
  // done at once.
  void RefreshInBackground();
  // True when no background read is outstanding.
  bool Settled() const { return !holding_; }

  // The worker thread's read: the four button states for the kinds given, through a store
  // made for the read and closed before they come back (under Wine that ends its helper). The
  // read shows nothing: the dialogs are the caller's, kept for a read that would ask.
  struct ButtonRead {
    ButtonStates mail;
    ButtonStates apps;
    bool operator==(const ButtonRead&) const = default;
  };
  static ButtonRead ReadButtons(const StoreFactory& makeStore, const std::string& folder,
                                Dialogs& dialogs, ClientKind mailKind, ClientKind appsKind);

  // The desktop entries of ours that no longer start their client (their prefix or client is
  // gone). The scan runs with the start-up read and after each unregistering; the unregister
  // buttons and the reset remove the entries of their kind whatever the registry holds, since
  // a registry that fell back to the tool's own record never reaches the desktop, and a stale
  // entry of a frame's kind enables its unregister button.
  using StaleDesktopScan = std::function<std::vector<OwnDesktopEntry>()>;
  void WatchStaleDesktopEntries(StaleDesktopScan scan);
  const std::vector<OwnDesktopEntry>& StaleDesktopEntries() const { return stale_; }

  void cmbMail_Click();
  void comMail_Click(RegistrationAction action);
  void cmbApps_Click();
  void comApps_Click(RegistrationAction action);
  void comUnInstall_Click();

 signals:
  void buttonsSettled();
  void staleDesktopChanged();

 private:
  // What the worker thread of RefreshInBackground hands back.
  struct BackgroundRead {
    ButtonRead buttons;
    bool answered = false;  // buttons were read
    std::vector<OwnDesktopEntry> stale;
    bool scanned = false;  // stale was looked for
  };
  // True when the stale entries changed.
  bool ScanStaleDesktop();
  bool TakeStaleDesktop(std::vector<OwnDesktopEntry> found);
  // Removes the stale entries that the predicate picks, then scans again; true when the
  // stale entries changed.
  bool RemoveStaleDesktop(const std::function<bool(const OwnDesktopEntry&)>& pick);
  bool HasStale(const std::function<bool(const OwnDesktopEntry&)>& pick) const;
  // The buttons of a frame as the registry gives them; a stale entry of the frame's kind
  // enables its "はずす" too.
  void ShowMailButtons(ButtonStates states);
  void ShowAppsButtons(ClientKind kind, ButtonStates states);
  void ApplyBackground(ClientKind mailKind, ClientKind appsKind, BackgroundRead read,
                       int generation);

  StoreFactory makeStore_;
  ClientFolderSource clientFolder_;
  bool holding_ = false;
  int generation_ = 0;  // counts the registry actions of the window thread
  std::unique_ptr<RegistryStore> store_;
  Dialogs& dialogs_;
  RegistrationControls controls_;
  MailRegistration mail_;
  AppPathRegistration apps_;
  StaleDesktopScan scanStale_;
  std::vector<OwnDesktopEntry> stale_;
};
