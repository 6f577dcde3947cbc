// A bare tree of page controls with the editor's objectNames, and an editor on temporary files.
#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/controls.h"
#include "profile/ini.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

// Every control the editor looks for, by the kind its name prefix says.
inline void BuildSettingsTree(QWidget* root) {
  std::set<std::string> names = {
      "cmbAccount",    "chkReplyTo",  "txtReplyTo",          "comOK",
      "comDir",        "comDef",      "comColumHead",        "comFontName",
      "comLvFontName", "cmbTimezone", "txtViewFileHeaderPre"};
  for (const CatalogueEntry& e : kCatalogue) {
    names.insert(std::string(e.control));
    if (!e.textBox.empty()) names.insert(std::string(e.textBox));
  }
  for (const Interlock& row : kInterlocks) {
    names.insert(std::string(row.checkBox));
    for (auto c : row.controls) names.insert(std::string(c));
  }
  for (const std::string& name : names) {
    const QString q = QString::fromStdString(name);
    QWidget* w = nullptr;
    const std::string kind = name.substr(0, 3);
    if (kind == "chk") {
      w = new QCheckBox(root);
    } else if (kind == "lst") {
      w = new QListWidget(root);
    } else if (kind == "cmb") {
      auto* box = new QComboBox(root);
      box->setEditable(name == "cmbHeadCharset" || name == "cmbBodyCharset");
      w = box;
    } else if (kind == "txt") {
      w = new QLineEdit(root);
    } else {
      w = new QPushButton(root);
    }
    w->setObjectName(q);
  }
}

// Text given as UTF-8 lines, as the CP932 CR LF bytes of a profile file.
inline std::string IniBytes(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return Cp932Lines(text);
}

inline std::string ShippedDefinition() { return std::string(TAVI_BINARY_DIR) + "/TaviCust.opt"; }

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSettingsTree(&root);
    target.ClientFolder = dir.path() + "/";
    target.ClientIniPath = target.ClientFolder + "Tavi.ini";
    definition = ShippedDefinition();
    SettingsHost host;
    host.CheckClientRunning = [this] {
      ++guardCalls;
      return clientRunning;
    };
    host.SelectClientFolder = [this](const std::string& start) {
      selectStarts.push_back(start);
      return nextFolder;
    };
    host.SetClientFolder = [this](const std::string& folder) {
      target.ClientFolder = folder + "/";
      target.ClientIniPath = target.ClientFolder + "Tavi.ini";
    };
    host.Target = [this] { return target; };
    host.DefinitionFilePath = [this] { return definition; };
    host.dialogs = &dialogs;
    editor = std::make_unique<SettingsEditor>(&root, host);
    editor->FillSettingLists();
  }

  void WriteClient(const std::vector<std::string>& lines) {
    WriteBytes(target.ClientIniPath, IniBytes(lines));
  }
  std::string Bytes() const { return ReadBytes(target.ClientIniPath); }
  std::string Stored(const std::string& key, const std::string& section = "GENERAL") const {
    return ReadIni(target.ClientIniPath, section, key, "<missing>");
  }

  template <class T>
  T* C(const char* name) {
    T* w = Control<T>(&root, name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QCheckBox* Chk(const char* name) { return C<QCheckBox>(name); }
  QLineEdit* Txt(const char* name) { return C<QLineEdit>(name); }
  QComboBox* Cmb(const char* name) { return C<QComboBox>(name); }
  QListWidget* Lst(const char* name) { return C<QListWidget>(name); }
  bool Ticked(const char* list, int entry) {
    return Lst(list)->item(entry)->checkState() == Qt::Checked;
  }

  TempDir dir;
  QWidget root;
  ScriptedDialogs dialogs;
  TargetClient target;
  std::string definition;
  bool clientRunning = false;
  int guardCalls = 0;
  std::vector<std::string> selectStarts;
  std::string nextFolder;
  std::unique_ptr<SettingsEditor> editor;
};
