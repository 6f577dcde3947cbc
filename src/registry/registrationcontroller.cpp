// Wiring of the registration controls to MailRegistration and AppPathRegistration.
#include "registry/registrationcontroller.h"

#include <QComboBox>
#include <QPushButton>

#include "common/helpers.h"

namespace {

void SetButtons(QPushButton* doButton, QPushButton* undoButton, ButtonStates states) {
  if (doButton) doButton->setEnabled(states.registerEnabled);
  if (undoButton) undoButton->setEnabled(states.unregisterEnabled);
}

ClientKind Selected(QComboBox* box) { return box ? box->currentIndex() : -1; }

}  // namespace

RegistrationController::RegistrationController(QObject* parent,
                                               std::unique_ptr<RegistryStore> store,
                                               Dialogs& dialogs,
                                               const ClientFolderSource& clientFolder,
                                               const RegistrationControls& controls)
    : QObject(parent),
      store_(std::move(store)),
      dialogs_(dialogs),
      controls_(controls),
      mail_(*store_, dialogs, clientFolder),
      apps_(*store_, dialogs, clientFolder) {
  if (controls_.cmbMail)
    connect(controls_.cmbMail, &QComboBox::currentIndexChanged, this, [this] { cmbMail_Click(); });
  if (controls_.cmbApps)
    connect(controls_.cmbApps, &QComboBox::currentIndexChanged, this, [this] { cmbApps_Click(); });
  for (int k = 0; k < 2; ++k) {
    if (controls_.comMail[k])
      connect(controls_.comMail[k], &QPushButton::clicked, this, [this, k] { comMail_Click(k); });
    if (controls_.comApps[k])
      connect(controls_.comApps[k], &QPushButton::clicked, this, [this, k] { comApps_Click(k); });
  }
  if (controls_.comUnInstall)
    connect(controls_.comUnInstall, &QPushButton::clicked, this, [this] { comUnInstall_Click(); });
}

RegistrationController::~RegistrationController() = default;

void RegistrationController::cmbMail_Click() {
  SetButtons(controls_.comMail[0], controls_.comMail[1],
             mail_.Buttons(Selected(controls_.cmbMail)));
}

void RegistrationController::comMail_Click(int index) {
  if (mail_.Click(index, Selected(controls_.cmbMail))) cmbMail_Click();
}

void RegistrationController::cmbApps_Click() {
  SetButtons(controls_.comApps[0], controls_.comApps[1],
             apps_.Buttons(Selected(controls_.cmbApps)));
}

void RegistrationController::comApps_Click(int index) {
  if (apps_.Click(index, Selected(controls_.cmbApps))) cmbApps_Click();
}

// No question first: the reset undoes every registration the tool can make and goes on
// past a failure, which each call reports itself.
void RegistrationController::comUnInstall_Click() {
  comMail_Click(2);
  comMail_Click(3);
  comApps_Click(2);
  comApps_Click(3);
  dialogs_.Message("元に戻しました", MakeTitle("成功"), MsgIcon::Information, MsgButtons::Ok);
}
