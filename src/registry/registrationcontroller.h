// The registration handlers of pages 8 and 9: kind boxes, register and unregister buttons, reset.
#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>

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
  using StoreFactory = std::function<std::unique_ptr<RegistryStore>(const std::string& folder)>;
  // From now on the kind boxes' changes do not read the registry until RefreshInBackground()
  // has had its answer: start-up sets the boxes before the window is shown.
  void HoldUntilBackgroundRefresh(StoreFactory makeStore);
  // Disables the four buttons and reads their states on a worker thread; they take them when
  // the answer comes. Without a factory the refresh is done at once.
  void RefreshInBackground();
  // True when no background read is outstanding.
  bool Settled() const { return !holding_; }

  // The worker thread's read: the four button states for the kinds given, through a store
  // made for the read and closed before they come back (under Wine that ends its helper).
  struct ButtonRead {
    ButtonStates mail;
    ButtonStates apps;
    bool operator==(const ButtonRead&) const = default;
  };
  static ButtonRead ReadButtons(const StoreFactory& makeStore, const std::string& folder,
                                Dialogs& dialogs, ClientKind mailKind, ClientKind appsKind);

  void cmbMail_Click();
  void comMail_Click(RegistrationAction action);
  void cmbApps_Click();
  void comApps_Click(RegistrationAction action);
  void comUnInstall_Click();

 signals:
  void buttonsSettled();

 private:
  void ApplyBackground(ClientKind mailKind, ButtonStates mail, ClientKind appsKind,
                       ButtonStates apps, int generation);

  StoreFactory makeStore_;
  ClientFolderSource clientFolder_;
  bool holding_ = false;
  int generation_ = 0;  // counts the registry actions of the window thread
  std::unique_ptr<RegistryStore> store_;
  Dialogs& dialogs_;
  RegistrationControls controls_;
  MailRegistration mail_;
  AppPathRegistration apps_;
};
