// Connects the format editors and pickers to frmMain.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "common/controls.h"
#include "common/windowhelpers.h"
#include "editors/editorscontroller.h"
#include "shell/frmmain.h"

namespace {

// Finds the controller by object name among the window's direct children; null when there is none,
// so callers test the result.
EditorsController* Editors(const frmMain* window) {
  return window->findChild<EditorsController*>(QStringLiteral("EditorsController"),
                                               Qt::FindDirectChildrenOnly);
}

}  // namespace

void frmMain::AttachEditors() {
  EditorsHost host;
  // The callbacks read the window's fields at each call, so a client folder changed later is seen
  // without rebuilding the controller.
  host.clientFolder = [this] { return Target.ClientFolder; };
  host.definitionFilePath = [this] { return DefinitionFilePath; };
  host.openExe = [this] { return Own.OpenExe; };
  host.setOpenExe = [this](const std::string& program) { Own.OpenExe = program; };
  new EditorsController(this, dialogs(), std::move(host));
}

bool frmMain::BuildTimeZonesStep() {
  EditorsController* editors = Editors(this);
  // False means either no controller or a list that could not be built; the drop-down width is
  // then left as it was.
  if (!editors || !editors->BuildTimeZoneList()) return false;
  FitDropWidth(Control<QComboBox>(this, "cmbTimezone"));
  return true;
}

void frmMain::DecorateEditorsStep() {
  auto* timePicture = Control<QAbstractButton>(this, ArrayName("comINTL", 0));
  auto* datePicture = Control<QAbstractButton>(this, ArrayName("comINTL", 1));
  // Index 1 takes its picture and size from index 0, so both buttons must exist before anything is
  // copied.
  if (timePicture && datePicture) {
    datePicture->setIcon(timePicture->icon());
    datePicture->setIconSize(timePicture->iconSize());
  }
  for (const char* name : {"txtFontSize", "txtLvFontSize", "txtPopBeforeSmtpWait"})
    SetNumericInput(Control<QLineEdit>(this, name));
}
