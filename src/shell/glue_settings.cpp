// Connects the settings editor (catalogue, load and save, accounts, interlocks) to frmMain.
#include "settings/settingseditor.h"
#include "shell/frmmain.h"

// Hands the settings editor a set of callbacks into the window, so it asks for the target or the
// definition file at the moment of use. The two step methods find the editor again with findChild
// and do nothing before AttachSettings has run.
void frmMain::AttachSettings() {
  SettingsHost host;
  host.CheckClientRunning = [this] { return CheckClientRunning(); };
  host.SelectClientFolder = [this](const std::string& start) { return SelectClientFolder(start); };
  host.SetClientFolder = [this](const std::string& folder) { SetClientFolder(folder); };
  host.Target = [this] { return Target; };
  host.DefinitionFilePath = [this] { return DefinitionFilePath; };
  host.dialogs = context().dialogs;
  new SettingsEditor(this, std::move(host), this);
}

void frmMain::FillSettingListsStep() {
  if (auto* editor = findChild<SettingsEditor*>()) editor->FillSettingLists();
}

void frmMain::LoadSettingsStep() {
  if (auto* editor = findChild<SettingsEditor*>()) editor->LoadSettings(false);
}
