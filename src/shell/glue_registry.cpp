// Connects the registrations (mail program, run paths, reset) to pages 8 and 9.
#include <QComboBox>
#include <QPushButton>

#include "common/controls.h"
#include "platform/registrystore.h"
#include "registry/registrationcontroller.h"
#include "shell/frmmain.h"

void frmMain::AttachRegistry() {
  RegistrationControls controls;
  controls.cmbMail = Control<QComboBox>(this, "cmbMail");
  controls.cmbApps = Control<QComboBox>(this, "cmbApps");
  for (int k = 0; k < 2; ++k) {
    controls.comMail[k] = Control<QPushButton>(this, ArrayName("comMail", k));
    controls.comApps[k] = Control<QPushButton>(this, ArrayName("comApps", k));
  }
  controls.comUnInstall = Control<QPushButton>(this, "comUnInstall");
  // The folder is read at every click: reloading may point the window at another client.
  new RegistrationController(
      this, std::make_unique<SqliteRegistryStore>(context().registryStorePath), dialogs(),
      [this] { return Target.ClientFolder; }, controls);
}
