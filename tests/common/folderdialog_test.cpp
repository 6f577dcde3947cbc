// The folder dialog: start folder, OK only on a folder with the required file, status line,
// the typed path.
#include "common/folderdialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "support/envvar.h"
#include "support/tempdir.h"

TEST(FolderDialog, OkFollowsTheRequiredFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("with"));
  std::filesystem::create_directory(dir.File("without"));
  WriteBytes(dir.File("with/Tavi.ini"), "");
  FolderDialogRequest r;
  r.caption = "Tavi カスタマイザ [フォルダ選択]";
  r.prompt = "選択してください。\r\n";
  r.startFolder = dir.File("with") + "/";  // a trailing separator is selected all the same
  r.extraHeight = 100;
  r.requiredFile = "Tavi.ini";
  FolderDialog dialog(r, nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), r.caption);
  EXPECT_EQ(dialog.SelectedFolder(), dir.File("with"));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  EXPECT_FALSE(dialog.statusLine()->text().isEmpty());
  dialog.SelectFolder(QString::fromStdString(dir.File("without")));
  EXPECT_EQ(dialog.SelectedFolder(), dir.File("without"));
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  dialog.SelectFolder(QString::fromStdString(dir.File("with")));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(FolderDialog, WithoutRequiredFileOkStaysEnabled) {
  TempDir dir;
  FolderDialogRequest r;
  r.startFolder = dir.path();
  FolderDialog dialog(r, nullptr);
  EXPECT_EQ(dialog.SelectedFolder(), dir.path());
  EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(FolderDialog, TheEditBoxTakesHomeAndWindowsPaths) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  for (const char* folder : {"/home/Client", "/pfx/dosdevices", "/pfx/drive_c/Mail/Tavi"})
    std::filesystem::create_directories(root + folder);
  std::filesystem::create_symlink("../drive_c", root + "/pfx/dosdevices/c:");
  WriteBytes(root + "/pfx/drive_c/Mail/Tavi/Tavi.ini", "");
  EnvVar home("HOME", root + "/home");
  EnvVar prefix("WINEPREFIX", root + "/pfx");
  FolderDialogRequest r;
  r.startFolder = root;
  r.requiredFile = "Tavi.ini";
  FolderDialog dialog(r, nullptr);
  auto* edit = dialog.findChild<QLineEdit*>("edit");
  ASSERT_NE(edit, nullptr);
  struct Case {
    QString typed;
    std::string selected;
    bool ok;
  } cases[] = {
      {"~/Client", root + "/home/Client", false},
      {"c:\\MAIL\\tavi", root + "/pfx/drive_c/Mail/Tavi", true},
      {"C:\\Mail\\Missing", root + "/pfx/drive_c/Mail/Tavi", true},  // no folder: stays
      {"..", root + "/pfx/drive_c", false},  // taken from the folder holding the selected one
  };
  for (const Case& c : cases) {
    edit->setText(c.typed);
    emit edit->textEdited(c.typed);
    EXPECT_EQ(dialog.SelectedFolder(), c.selected) << c.typed.toStdString();
    EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok) << c.typed.toStdString();
  }
}
