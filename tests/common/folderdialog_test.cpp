// The folder dialog: start folder, OK only on a folder with the required file, status line.
#include "common/folderdialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <filesystem>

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
