// The folder dialog: start folder, OK only on a folder with the required file, status line,
// the typed path, the found folders.
#include "common/folderdialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "support/envvar.h"
#include "support/tempdir.h"

// Builds the folder dialog on temporary folder trees and checks it without running its event loop.
// Each test fills a FolderDialogRequest, constructs the dialog from it, moves the selection and
// reads back the selected folder and the state of OK. The last three tests also hand in found
// folders as a QFuture, either ready beforehand or answered in mid-test through PendingSearch.
// HOME and WINEPREFIX belong to the whole process, so tests that depend on them point them into
// the temporary tree before the dialog is built.
TEST(FolderDialog, OkFollowsTheRequiredFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("with"));
  std::filesystem::create_directory(dir.File("without"));
  // An empty file is enough: what enables OK here is a file of that name in the selected folder,
  // not its contents.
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
  // Going from "with" to "without" and back turns OK on, off and on again, so its state has to be
  // worked out for each new selection and not just once at construction.
  dialog.SelectFolder(QString::fromStdString(dir.File("without")));
  EXPECT_EQ(dialog.SelectedFolder(), dir.File("without"));
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  dialog.SelectFolder(QString::fromStdString(dir.File("with")));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
}

// requiredFile stays unset and the folder is empty, so nothing but a missing condition can explain
// the enabled OK.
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
  // Paths are compared as plain strings below. Resolving the root first keeps a temporary folder
  // reached through a symbolic link from having two spellings.
  const std::string root = std::filesystem::canonical(dir.path()).string();
  for (const char* folder : {"/home/Client", "/pfx/dosdevices", "/pfx/drive_c/Mail/Tavi"})
    std::filesystem::create_directories(root + folder);
  // A Wine prefix maps its drive letters through links in dosdevices. The target is relative to
  // the link's own folder, so c: leads to pfx/drive_c.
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
  // The rows share one dialog and run in order, each starting from the selection the last one
  // left. Row three names no folder, so Mail/Tavi stays selected with OK enabled. Row four takes
  // ".." from Mail, the parent of the selected Tavi, and so ends in drive_c and not in Mail.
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
    // setText() does not raise textEdited, which Qt keeps for the user's own edits, so the signal
    // is emitted by hand to play the typing.
    emit edit->textEdited(c.typed);
    EXPECT_EQ(dialog.SelectedFolder(), c.selected) << c.typed.toStdString();
    EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok) << c.typed.toStdString();
  }
}

namespace {

// A search whose answer the test gives when it wants.
struct PendingSearch {
  QPromise<std::vector<OfferedFolder>> promise;
  // The promise must be started before a result is added. Until Answer() the future then stands
  // for a search that is still running.
  PendingSearch() { promise.start(); }
  void Answer(std::vector<OfferedFolder> found) {
    promise.addResult(std::move(found));
    promise.finish();
    // The test runs no event loop, so notifications queued by the finished promise are delivered
    // here, and the dialog can be checked as soon as Answer() returns.
    QCoreApplication::processEvents();
  }
};

std::vector<std::string> Rows(const QTreeWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    rows.push_back((item->text(0) + " | " + item->text(1) + " | " + item->text(2)).toStdString());
  }
  return rows;
}

}  // namespace

TEST(FolderDialog, FoundFoldersAppearWhenTheSearchEndsAndOneClickChoosesOne) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  for (const char* folder : {"/home", "/pfx/drive_c/Mail/Tavi", "/pfx2/drive_c/Q"})
    std::filesystem::create_directories(root + folder);
  WriteBytes(root + "/pfx/drive_c/Mail/Tavi/Tavi.ini", "");
  WriteBytes(root + "/pfx2/drive_c/Q/Tavi.ini", "");
  EnvVar home("HOME", root + "/home");
  // Each entry's first three values become the columns of its row. The fourth is the folder the
  // dialog opens on when nobody has chosen another place.
  const std::vector<OfferedFolder> found = {
      {root + "/pfx/drive_c/Mail/Tavi", "Tavi, TaviQ", root + "/pfx", root + "/pfx/drive_c"},
      {root + "/pfx2/drive_c/Q", "TaviQ", root + "/pfx2", root + "/pfx2/drive_c"}};
  // All rows begin at root/home: an empty startFolder falls back to HOME, and the second row names
  // that same folder. The answer moves the selection only in the first row, where neither the
  // caller nor the user has picked a place.
  struct Case {
    const char* what;
    std::string startFolder;
    bool clickBeforeAnswer;  // the user moves in the tree before the search ends
    std::string openedOn;    // selected once the answer came
  } cases[] = {
      {"no start folder: opens in the first one's prefix", "", false, root + "/pfx/drive_c"},
      {"a start folder stays selected", root + "/home", false, root + "/home"},
      {"where the user moved stays selected", "", true, root + "/pfx2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingSearch search;
    FolderDialogRequest r;
    r.startFolder = c.startFolder;
    r.requiredFile = "Tavi.ini";
    r.offered = search.promise.future();
    FolderDialog dialog(r, nullptr);
    ASSERT_NE(dialog.offeredList(), nullptr);
    EXPECT_EQ(dialog.SelectedFolder(), root + "/home");  // the window never waits for the search
    EXPECT_TRUE(dialog.offeredList()->isHidden());
    if (c.clickBeforeAnswer) dialog.SelectFolder(QString::fromStdString(root + "/pfx2"));
    search.Answer(found);
    EXPECT_FALSE(dialog.offeredList()->isHidden());
    EXPECT_EQ(
        Rows(*dialog.offeredList()),
        (std::vector<std::string>{root + "/pfx/drive_c/Mail/Tavi | Tavi, TaviQ | " + root + "/pfx",
                                  root + "/pfx2/drive_c/Q | TaviQ | " + root + "/pfx2"}));
    EXPECT_EQ(dialog.SelectedFolder(), c.openedOn);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The second row is clicked, whose folder is not selected in any of the cases, so the click
    // itself must both select the folder and accept the dialog.
    emit dialog.offeredList()->itemClicked(dialog.offeredList()->topLevelItem(1), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedFolder(), root + "/pfx2/drive_c/Q");
  }
}

TEST(FolderDialog, AnAnswerAlreadyThereIsShownAtOnceAndAGoneFolderIsNotAccepted) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directories(root + "/pfx/drive_c/Tavi");
  std::filesystem::create_directories(root + "/home");
  EnvVar home("HOME", root + "/home");
  FolderDialogRequest r;
  r.requiredFile = "Tavi.ini";
  // Found, but its Tavi.ini went away before the click.
  r.offered = QtFuture::makeReadyFuture(std::vector<OfferedFolder>{
      {root + "/pfx/drive_c/Tavi", "Tavi", "~/pfx", root + "/pfx/drive_c"}});
  FolderDialog dialog(r, nullptr);
  // No events were processed since construction, so a finished future has to be taken up by the
  // constructor itself. Otherwise the selection would still be HOME.
  EXPECT_EQ(dialog.SelectedFolder(), root + "/pfx/drive_c");
  ASSERT_EQ(dialog.offeredList()->topLevelItemCount(), 1);
  // The click still moves the selection to the row's folder, but being in the found list is not
  // enough to accept it: the required file has to be there at that moment.
  emit dialog.offeredList()->itemClicked(dialog.offeredList()->topLevelItem(0), 0);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedFolder(), root + "/pfx/drive_c/Tavi");
  EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST(FolderDialog, NothingFoundShowsNoList) {
  TempDir dir;
  // A default-constructed QFuture holds no result at all, while the second one holds an empty
  // vector. The dialog has to cope with both, and neither may move the selection away from
  // startFolder.
  for (QFuture<std::vector<OfferedFolder>> offered :
       {QFuture<std::vector<OfferedFolder>>(),
        QtFuture::makeReadyFuture(std::vector<OfferedFolder>{})}) {
    FolderDialogRequest r;
    r.startFolder = dir.path();
    r.offered = offered;
    FolderDialog dialog(r, nullptr);
    EXPECT_TRUE(dialog.offeredList()->isHidden());
    EXPECT_EQ(dialog.offeredList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.SelectedFolder(), dir.path());
  }
}
