// Connects the information page and the online version check to page 9.
#include "shell/frmmain.h"

void frmMain::AttachVersionCheck() {}
void frmMain::FillInfoPageStep() {}
