// Connects the settings editor (catalogue, load and save, accounts, interlocks) to frmMain.
#include "shell/frmmain.h"

void frmMain::AttachSettings() {}
void frmMain::FillSettingListsStep() {}
void frmMain::LoadSettingsStep() {}
