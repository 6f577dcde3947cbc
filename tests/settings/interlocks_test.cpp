// The interlocks: enabled states follow their check boxes on click and after every load.
#include "settings_fixture.h"

using Interlocks = EditorTest;

namespace {
// An unknown name counts as disabled, so the checks for true also prove that the control exists.
// Qt reports the effective state here: a widget inside a disabled parent is disabled too.
bool Enabled(QWidget* root, std::string_view name) {
  QWidget* w = Control<QWidget>(root, QString::fromUtf8(name));
  return w && w->isEnabled();
}
}  // namespace

TEST_F(Interlocks, EveryRowFollowsItsCheckBoxOnClick) {
  for (const Interlock& row : kInterlocks) {
    auto* box = C<QCheckBox>(std::string(row.checkBox).c_str());
    // A nested row's controls need the outer box on as well, so it is ticked first; otherwise
    // ticking the inner box would enable nothing.
    if (!row.outer.empty()) C<QCheckBox>(std::string(row.outer).c_str())->setChecked(true);
    box->setChecked(true);
    for (auto name : row.controls) EXPECT_TRUE(Enabled(&root, name)) << row.checkBox << " " << name;
    box->setChecked(false);
    for (auto name : row.controls)
      EXPECT_FALSE(Enabled(&root, name)) << row.checkBox << " " << name;
  }
}

TEST_F(Interlocks, EveryRowHoldsAfterALoadThatChangedNothing) {
  // The tree starts with everything enabled and every box off; an empty file changes no box.
  WriteClient({"[GENERAL]"});
  // No box changes state in this load, so no toggle signal can set the enabled states; the load
  // has to apply every row itself.
  editor->LoadSettings(false);
  for (const Interlock& row : kInterlocks)
    for (auto name : row.controls) EXPECT_FALSE(Enabled(&root, name)) << name;
  // These lists belong to no interlock that is off here and must stay usable.
  EXPECT_TRUE(Enabled(&root, "cmbLvFontCharset"));
  EXPECT_TRUE(Enabled(&root, "cmbFontCharset"));
  EXPECT_TRUE(Enabled(&root, "cmbAccount"));
}

// Ticked and enabled are separate states: StartHide=1 ticks its box although the tray box above it
// is off and greys it. The same holds for the edit command line under an empty EditApp.
TEST_F(Interlocks, LoadedStatesOfTheNestedBoxes) {
  WriteClient({"[GENERAL]", "TrayIconToggle=0", "StartHide=1", "EditApp=", "EditAppCmdLine=%1",
               "ViewApp=/usr/bin/less", "ViewAppCmdLine=%1"});
  editor->LoadSettings(false);
  EXPECT_TRUE(Chk("chkStartHide")->isChecked());
  EXPECT_FALSE(Chk("chkStartHide")->isEnabled());
  EXPECT_FALSE(Chk("chkEditApp")->isChecked());
  EXPECT_TRUE(Chk("chkEditAppCmdLine")->isChecked());
  EXPECT_FALSE(Chk("chkEditAppCmdLine")->isEnabled());
  EXPECT_FALSE(Txt("txtEditAppCmdLine")->isEnabled());
  EXPECT_TRUE(Txt("txtViewAppCmdLine")->isEnabled());

  // Switching the outer box off greys the inner controls but keeps the inner tick, so switching it
  // on again brings the command line straight back.
  Chk("chkViewApp")->setChecked(false);
  EXPECT_TRUE(Chk("chkViewAppCmdLine")->isChecked());
  EXPECT_FALSE(Txt("txtViewAppCmdLine")->isEnabled());
  EXPECT_FALSE(C<QWidget>("txtViewFileHeaderPre")->isEnabled());
  Chk("chkViewApp")->setChecked(true);
  EXPECT_TRUE(Txt("txtViewAppCmdLine")->isEnabled());
  Chk("chkEditApp")->setChecked(true);
  EXPECT_TRUE(Txt("txtEditAppCmdLine")->isEnabled());
  // The inner box governs only the command line; the suffix field follows the outer box alone.
  Chk("chkEditAppCmdLine")->setChecked(false);
  EXPECT_FALSE(Txt("txtEditAppCmdLine")->isEnabled());
  EXPECT_TRUE(Txt("txtEditFileSuffix")->isEnabled());
}

TEST_F(Interlocks, GreyedFieldsAreStillSavedByTheirForms) {
  WriteClient({"[GENERAL]", "ViewApp=", "ViewAppCmdLine=%1", "ViewFileSuffix=txt",
               "ViewFileHeader=From: %f", "DefViewApp=1"});
  editor->LoadSettings(false);
  EXPECT_FALSE(Txt("txtViewAppCmdLine")->isEnabled());
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("ViewAppCmdLine"), "%1");
  EXPECT_EQ(Stored("ViewFileSuffix"), "txt");
  EXPECT_EQ(Stored("ViewFileHeader"), "From: %f");
  // The default flag is the exception: with no viewer program it is written as 0, although the
  // file held 1.
  EXPECT_EQ(Stored("DefViewApp"), "0");
}

TEST_F(Interlocks, ListViewFontOffKeepsItsCharsetUsable) {
  WriteClient({"[GENERAL]", "LvFontName=IPAGothic"});
  editor->LoadSettings(false);
  EXPECT_TRUE(Txt("txtLvFontName")->isEnabled());
  // The box greys the name, size and button but neither clears the name nor touches the charset
  // list.
  Chk("chkLvFontName")->setChecked(false);
  for (const char* name : {"txtLvFontName", "txtLvFontSize", "comLvFontName"})
    EXPECT_FALSE(Enabled(&root, name)) << name;
  EXPECT_TRUE(Cmb("cmbLvFontCharset")->isEnabled());
  EXPECT_EQ(Txt("txtLvFontName")->text(), "IPAGothic");
}
