// The registration handlers of pages 8 and 9: kind boxes, register and unregister buttons, reset.
#pragma once
#include <QObject>
#include <memory>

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
                         const RegistrationControls& controls);
  ~RegistrationController() override;

  void cmbMail_Click();
  void comMail_Click(int index);
  void cmbApps_Click();
  void comApps_Click(int index);
  void comUnInstall_Click();

 private:
  std::unique_ptr<RegistryStore> store_;
  Dialogs& dialogs_;
  RegistrationControls controls_;
  MailRegistration mail_;
  AppPathRegistration apps_;
};
