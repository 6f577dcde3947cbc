// The ten pages of frmMain, the tab strip and the window layout.
#include "shell/frmmain.h"

void frmMain::BuildPages() {}
void frmMain::LayoutWindow() {}
void frmMain::ApplyUiFont(const std::string&, const std::string&) {}
void frmMain::ShowPage() {}
void frmMain::SetTabOrder(int) {}
