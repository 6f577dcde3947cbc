// Connects the format editors and pickers to frmMain.
#include "shell/frmmain.h"

void frmMain::AttachEditors() {}
bool frmMain::BuildTimeZonesStep() { return true; }
void frmMain::DecorateEditorsStep() {}
