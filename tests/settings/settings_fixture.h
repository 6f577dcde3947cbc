// The page controls on a bare window, and an editor on them working on temporary files.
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

#include "dialogs/controls.h"
#include "profile/ini.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

// Text given as UTF-8 lines, as the CP932 CR LF bytes of a profile file.
inline std::string IniBytes(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too, so no list of lines leaves an unterminated one.
  for (const auto& l : lines) text += l + "\n";
  return Cp932Lines(text);
}

inline std::string ShippedDefinition() { return std::string(TAVI_BINARY_DIR) + "/TaviCust.opt"; }

// Tests write a profile with WriteClient, drive the editor or its controls, then read the result
// through Bytes or Stored. SetUp itself writes no Tavi.ini.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = new pages::BottomBar(&root);
    pages = pages::Pages(&root);
    // The folder keeps its trailing slash because the profile path is made by plain appending.
    target.ClientFolder = dir.path() + "/";
    target.ClientIniPath = target.ClientFolder + "Tavi.ini";
    definition = ShippedDefinition();
    // Built last, since it takes the pages, the bar and the target filled in above.
    editor = std::make_unique<SettingsEditor>(pages, *bar,
                                              SettingsHost{target, definition, &dialogs, window});
    editor->FillSettingLists();
  }

  void WriteClient(const std::vector<std::string>& lines) {
    WriteBytes(target.ClientIniPath, IniBytes(lines));
  }
  std::string Bytes() const { return ReadBytes(target.ClientIniPath); }
  std::string Stored(const std::string& key, const std::string& section = "GENERAL") const {
    // The default tells a key the file lacks from one stored with an empty value, which reads as
    // "".
    return ReadIni(target.ClientIniPath, section, key, "<missing>");
  }

  template <class T>
  T* C(const char* name) {
    T* w = Control<T>(&root, name);
    // A wrong name is reported but does not stop the test; the null pointer is still returned.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QCheckBox* Chk(const char* name) { return C<QCheckBox>(name); }
  QLineEdit* Txt(const char* name) { return C<QLineEdit>(name); }
  QComboBox* Cmb(const char* name) { return C<QComboBox>(name); }
  QListWidget* Lst(const char* name) { return C<QListWidget>(name); }
  bool Ticked(const char* list, int entry) {
    // A partially checked entry counts as not ticked.
    return Lst(list)->item(entry)->checkState() == Qt::Checked;
  }

  TempDir dir;
  QWidget root;
  pages::BottomBar* bar = nullptr;
  pages::Pages pages;
  ScriptedDialogs dialogs;
  TargetClient target;
  std::string definition;
  // Tests set this to choose the answer of CheckClientRunning; guardCalls counts the questions
  // whatever the answer.
  bool clientRunning = false;
  int guardCalls = 0;
  std::vector<std::string> selectStarts;
  // The folder SelectClientFolder hands back, empty unless a test sets it; selectStarts keeps each
  // start folder in call order.
  std::string nextFolder;
  // The window's side of the target client: counts and scripts the editor's calls.
  struct Window : TargetWindow {
    explicit Window(EditorTest& t) : test(t) {}
    bool CheckClientRunning() override {
      ++test.guardCalls;
      return test.clientRunning;
    }
    std::string SelectClientFolder(const std::string& start) override {
      test.selectStarts.push_back(start);
      return test.nextFolder;
    }
    // Takes the folder without a trailing slash: "/a" gives "/a/Tavi.ini". WriteClient, Bytes and
    // Stored follow to the new file from then on.
    void SetClientFolder(const std::string& folder) override {
      test.target.ClientFolder = folder + "/";
      test.target.ClientIniPath = test.target.ClientFolder + "Tavi.ini";
    }
    EditorTest& test;
  } window{*this};
  // Declared last so that it is destroyed first, while the controls, dialogs and window it was
  // given still exist.
  std::unique_ptr<SettingsEditor> editor;
};
