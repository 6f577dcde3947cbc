// Connects the information page and the online version check to page 9.
#include "common/controls.h"
#include "shell/frmmain.h"
#include "shell/infopage.h"

void frmMain::AttachVersionCheck() {
  if (QWidget* picInfo = Control<QWidget>(this, "picInfo"))
    new InfoPage(this, picInfo, dialogs(), Own, ToolVersion);
}

void frmMain::FillInfoPageStep() {
  if (auto* page = findChild<InfoPage*>("InfoPage", Qt::FindDirectChildrenOnly)) page->Fill();
}
