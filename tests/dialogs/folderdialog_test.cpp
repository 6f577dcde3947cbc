// The folder dialog: start folder, OK only on a folder with the required file, status line,
// the typed path, the found folders.
#include "dialogs/folderdialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/envvar.h"
#include "support/tempdir.h"
#include "wine/typedpath.h"

namespace {

// A request as the tool makes it: typed folders read as the command line reads them.
FolderDialogRequest ShellRequest() {
  FolderDialogRequest r;
  // The typed-path tests depend on this reader: it is what turns ~/Client into a folder below HOME
  // and c:\MAIL\tavi into one below the prefix named by WINEPREFIX.
  r.readTyped = ReadTypedFolder;
  return r;
}

}  // namespace

// One dialog is moved from a folder with the file to one without it and back, so OK has to be
// worked out again at each selection, not just when the dialog is built.
TEST(FolderDialog, OkFollowsTheRequiredFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("with"));
  std::filesystem::create_directory(dir.File("without"));
  // An empty file is enough, because what counts here is that the file exists, not what it holds.
  WriteBytes(dir.File("with/Tavi.ini"), "");
  FolderDialogRequest r = ShellRequest();
  r.caption = "Tavi カスタマイザ [フォルダ選択]";
  r.prompt = "選択してください。\r\n";
  r.startFolder = dir.File("with") + "/";  // a trailing separator is selected all the same
  r.extraHeight = 100;
  r.requiredFile = "Tavi.ini";
  FolderDialog dialog(r, nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), r.caption);
  EXPECT_EQ(dialog.SelectedFolder(), dir.File("with"));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  // Just the presence of text is checked, since the line may show a shortened path; the exact text
  // has its own test further down.
  EXPECT_FALSE(dialog.statusLine()->text().isEmpty());
  dialog.SelectFolder(QString::fromStdString(dir.File("without")));
  EXPECT_EQ(dialog.SelectedFolder(), dir.File("without"));
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  dialog.SelectFolder(QString::fromStdString(dir.File("with")));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(FolderDialog, WithoutRequiredFileOkStaysEnabled) {
  TempDir dir;
  FolderDialogRequest r = ShellRequest();
  // requiredFile keeps its default here and nothing is written into the folder, so OK must not
  // depend on what the folder contains.
  r.startFolder = dir.path();
  FolderDialog dialog(r, nullptr);
  EXPECT_EQ(dialog.SelectedFolder(), dir.path());
  EXPECT_TRUE(dialog.okButton()->isEnabled());
}

namespace {

// <root>/home (HOME) with Tavi/ (a client) and Client/ (no Tavi.ini); <root>/pfx, whose c: is
// its drive_c, holding Mail/Tavi and Mail/Other (clients) and Mail/Empty.
struct Tree {
  // root is initialized from dir, so dir has to stay declared before it.
  TempDir dir;
  // Expected paths are built from root and compared as strings with what the dialog reports.
  // Resolving symbolic links first keeps a linked temp directory from giving one folder two
  // spellings.
  std::string root = std::filesystem::canonical(dir.path()).string();
  Tree() {
    // create_directories also makes the missing parents, so /home and /pfx/drive_c need no entries
    // of their own and the order of the list does not matter.
    for (const char* folder :
         {"/home/Client", "/home/Tavi", "/pfx/dosdevices", "/pfx/drive_c/Mail/Tavi",
          "/pfx/drive_c/Mail/Other", "/pfx/drive_c/Mail/Empty"})
      std::filesystem::create_directories(root + folder);
    // A relative link target is read from the folder holding the link, not from the working
    // directory: from pfx/dosdevices, ../drive_c leads to pfx/drive_c.
    std::filesystem::create_symlink("../drive_c", root + "/pfx/dosdevices/c:");
    for (const char* client : {"/home/Tavi", "/pfx/drive_c/Mail/Tavi", "/pfx/drive_c/Mail/Other"})
      WriteBytes(root + client + "/Tavi.ini", "");
    // A plain file where a folder could be, for the case that types ~/file and expects to hear
    // that it is not a folder.
    WriteBytes(root + "/home/file", "");
  }
};

// Shows the dialog and waits until it can take keys.
void Shown(FolderDialog& dialog) {
  dialog.show();
  // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

}  // namespace

TEST(FolderDialog, TheTreeFollowsTheEditBoxWhileItNamesAFolder) {
  Tree t;
  const std::string& root = t.root;
  EnvVar home("HOME", root + "/home");
  EnvVar prefix("WINEPREFIX", root + "/pfx");
  FolderDialogRequest r = ShellRequest();
  r.startFolder = root + "/pfx/drive_c/Mail/Empty";
  r.requiredFile = "Tavi.ini";
  struct Case {
    QString typed;
    std::string selected;
  } cases[] = {
      {"~/Client", root + "/home/Client"},
      {"c:\\MAIL\\tavi", root + "/pfx/drive_c/Mail/Tavi"},
      {"C:\\Mail\\Missing", root + "/pfx/drive_c/Mail/Empty"},  // no folder: the tree stays
      {"..", root + "/pfx/drive_c"},  // taken from the folder holding the tree's folder
      {"Other", root + "/pfx/drive_c/Mail/Other"},
  };
  // Each case gets its own dialog because relative text depends on where the tree stands. From
  // Mail/Empty the holding folder is Mail, so ".." gives drive_c and "Other" gives Mail/Other; a
  // tree moved by an earlier case would change both results.
  for (const Case& c : cases) {
    FolderDialog dialog(r, nullptr);
    // The tree starts on Mail/Empty, which has no Tavi.ini. OK is therefore off until text is
    // typed, which makes the check at the end of the loop meaningful.
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    QLineEdit* edit = dialog.editBox();
    // The box shows the last part of the path alone, which is why a bare name typed over it is
    // looked up among the folder's siblings.
    EXPECT_EQ(edit->text(), "Empty");
    edit->setText(c.typed);
    // setText does not emit textEdited, which Qt keeps for changes made by the user, so the signal
    // is sent by hand to stand for typing.
    emit edit->textEdited(c.typed);
    EXPECT_EQ(dialog.SelectedFolder(), c.selected) << c.typed.toStdString();
    // Moving the tree normally puts the folder's name in the box. While the user types that must
    // not happen, or "~/Client" would turn into "Client" under the cursor.
    EXPECT_EQ(edit->text(), c.typed);
    // Typed text is checked when OK is pressed, so OK is there to say what is wrong with it.
    EXPECT_TRUE(dialog.okButton()->isEnabled()) << c.typed.toStdString();
  }
}

// Enter in the edit box takes the folder it names, or says why not and stays open.
TEST(FolderDialog, EnterOnATypedFolderTakesItOrSaysWhyNot) {
  Tree t;
  const std::string& root = t.root;
  EnvVar home("HOME", root + "/home");
  struct Case {
    const char* typed;
    std::string prefix;  // $WINEPREFIX
    std::string chosen;  // empty: refused
    std::string message;
  } cases[] = {
      {"~/Tavi", root + "/pfx", root + "/home/Tavi", ""},
      {"c:\\mail\\TAVI\\", root + "/pfx", root + "/pfx/drive_c/Mail/Tavi", ""},
      {"Other", root + "/pfx", root + "/pfx/drive_c/Mail/Other", ""},
      {"~/Client", root + "/pfx", "",
       "このフォルダは選べません: " + root + "/home/Client に Tavi.ini がありません"},
      {"C:\\Mail\\Missing", root + "/pfx", "",
       "このフォルダは選べません: フォルダ " + root + "/pfx/drive_c/Mail/Missing がありません"},
      {"/no/such/folder", root + "/pfx", "",
       "このフォルダは選べません: フォルダ /no/such/folder がありません"},
      {"~/file", root + "/pfx", "",
       "このフォルダは選べません: " + root + "/home/file はフォルダではありません"},
      {"C:\\Program Files\\Tavi", root + "/nowine", "",
       "このフォルダは選べません: Wine のプレフィックス " + root + "/nowine がありません"},
      {"E:\\Tavi", root + "/pfx", "",
       "このフォルダは選べません: Wine のプレフィックス " + root +
           "/pfx にドライブ E: がありません"},
      {"", root + "/pfx", "", "このフォルダは選べません: フォルダが指定されていません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The prefix is set per case because one case needs a prefix folder that does not exist, while
    // the others need the real one, including the case asking for a drive it lacks.
    EnvVar prefix("WINEPREFIX", c.prefix);
    FolderDialogRequest r = ShellRequest();
    // With the tree on an acceptable folder, an Enter that ignored the typed text would accept.
    // The refused cases therefore show that the text decides, not the tree.
    r.startFolder = root + "/pfx/drive_c/Mail/Tavi";  // the tree is on a client all along
    r.requiredFile = "Tavi.ini";
    FolderDialog dialog(r, nullptr);
    Shown(dialog);
    QLineEdit* edit = dialog.editBox();
    edit->setFocus();
    edit->selectAll();
    // Real key events are used here, so the box emits textEdited by itself. Delete is needed for
    // the case with empty text: keyClicks then sends nothing, and the deletion is the only edit
    // made.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    if (c.chosen.empty()) {
      // A QDialog's result is Rejected before it has been closed at all, so the result alone
      // cannot show that the dialog stayed open; visibility does.
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(dialog.messageLine()->isVisible());
      EXPECT_EQ(dialog.messageLine()->text().toStdString(), c.message);
      // A click in the tree goes back to what the tree names; the message goes with the text.
      dialog.SelectFolder(QString::fromStdString(root + "/pfx/drive_c/Mail/Tavi"));
      // Refused text may have moved the tree already, as ~/Client does. Selecting a folder has to
      // clear the message and put the folder's own name back in the box, so that the next Enter
      // succeeds.
      EXPECT_FALSE(dialog.messageLine()->isVisible());
      EXPECT_EQ(edit->text(), "Tavi");
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.SelectedFolder(), root + "/pfx/drive_c/Mail/Tavi");
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.SelectedFolder(), c.chosen);
    }
  }
}

TEST(FolderDialog, OpensWideAndTellsTheWidthTheUserGaveIt) {
  Tree t;
  EnvVar home("HOME", t.root + "/home");
  // 0 stands for no useful width and must be raised to kLeastWidth by the max below; a larger
  // remembered width is used as it is. Each value is tried with a dialog left alone and one
  // resized.
  for (const int remembered : {0, 500, 800}) {
    SCOPED_TRACE(remembered);
    // An optional tells "not called" apart from any width. It is declared outside both dialogs
    // because the callback holds a reference to it.
    std::optional<int> told;
    FolderDialogRequest r = ShellRequest();
    r.startFolder = t.root + "/home";
    r.width = remembered;
    r.widthChanged = [&told](int width) { told = width; };
    {
      FolderDialog dialog(r, nullptr);
      Shown(dialog);
      EXPECT_EQ(dialog.width(), std::max(FolderDialog::kLeastWidth, remembered));
      dialog.reject();
      EXPECT_FALSE(told.has_value()) << "the width the dialog gave itself is not the user's";
    }
    FolderDialog dialog(r, nullptr);
    Shown(dialog);
    // The step starts from the actual width, not the remembered one, so it is a real change even
    // where the dialog raised the width itself. For 0 the callback must report kLeastWidth + 120.
    dialog.resize(dialog.width() + 120, dialog.height());
    dialog.accept();
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(*told, std::max(FolderDialog::kLeastWidth, remembered) + 120);
  }
}

// The path line uses the width it has: shortened only where the path does not fit.
TEST(FolderDialog, ThePathLineShowsThePathWholeWhereItFits) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  const std::string deep = root + "/drive_c/Program Files/A rather long maker name/Tavi";
  std::filesystem::create_directories(deep);
  FolderDialogRequest r = ShellRequest();
  r.startFolder = deep;
  FolderDialog dialog(r, nullptr);
  Shown(dialog);
  dialog.resize(1000, dialog.height());
  // The label gets its new width and text through the event loop, so the test waits for the whole
  // path instead of reading it right after the resize.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.statusLine()->text().toStdString() == deep; }))
      << dialog.statusLine()->text().toStdString();
  dialog.resize(FolderDialog::kLeastWidth, dialog.height());
  // 200 characters stay within the usual 255-byte limit for one file name, yet make the path too
  // wide for the line at the least width.
  const std::string longer = deep + "/" + std::string(200, 'x');
  std::filesystem::create_directories(longer);
  dialog.SelectFolder(QString::fromStdString(longer));
  const QString shown = dialog.statusLine()->text();
  EXPECT_NE(shown.toStdString(), longer);
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  // U+2026 is the ellipsis. The first characters of the path must survive, so the cut may not fall
  // at the start.
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(root.substr(0, 4))));
  // The text is measured in the label's own font against the room inside its margins, which proves
  // that it fits whatever font the platform picks.
  EXPECT_LE(dialog.statusLine()->fontMetrics().horizontalAdvance(shown),
            dialog.statusLine()->contentsRect().width());
  // The tool tip keeps the full path when the line is shortened, so other tests read the tool tip
  // to learn which folder the line names.
  EXPECT_EQ(dialog.statusLine()->toolTip().toStdString(), longer);
}

TEST(FolderDialog, TheTreeScrollsToTheStartFolder) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  // Many folders before the start folder push it far below the tree's first rows.
  for (int i = 0; i < 80; ++i)
    std::filesystem::create_directories(root + "/a" + std::to_string(100 + i));
  std::filesystem::create_directories(root + "/z/Tavi");
  FolderDialogRequest r = ShellRequest();
  r.startFolder = root + "/z/Tavi";
  FolderDialog dialog(r, nullptr);
  Shown(dialog);
  QTreeView* tree = dialog.folderTree();
  const auto visible = [tree] {
    // visualRect gives an invalid rectangle for a row that is not laid out, for example under a
    // collapsed parent, so validity is checked first. contains then asks for the whole row, not
    // just an edge of it.
    const QRect row = tree->visualRect(tree->currentIndex());
    return row.isValid() && tree->viewport()->rect().contains(row);
  };
  // The scroll may come some time after the window is shown, so the condition is polled for up to
  // 10 seconds, twice the default of qWaitFor.
  EXPECT_TRUE(QTest::qWaitFor(visible, 10000));
  EXPECT_EQ(dialog.SelectedFolder(), root + "/z/Tavi");
}

TEST(FolderDialog, TheNoteItWasOpenedWithStaysUntilTheUserTypes) {
  Tree t;
  EnvVar home("HOME", t.root + "/home");
  FolderDialogRequest r = ShellRequest();
  r.requiredFile = "Tavi.ini";
  r.note = "--client-folder /x: フォルダ /x がありません";
  // The search answer is ready before the dialog opens, so filling the list and moving to the
  // found prefix must not clear the note either.
  r.offered = QtFuture::makeReadyFuture(std::vector<OfferedFolder>{
      {t.root + "/pfx/drive_c/Mail/Tavi", "Tavi", "~/pfx", t.root + "/pfx/drive_c"}});
  FolderDialog dialog(r, nullptr);
  Shown(dialog);
  EXPECT_TRUE(dialog.messageLine()->isVisible());
  EXPECT_EQ(dialog.messageLine()->text().toStdString(), r.note);
  dialog.SelectFolder(QString::fromStdString(t.root + "/home"));
  // A note given at opening outlives a move in the tree, unlike the refusal message after Enter,
  // which goes away with such a move.
  EXPECT_TRUE(dialog.messageLine()->isVisible());
  QTest::keyClicks(dialog.editBox(), "x");
  EXPECT_FALSE(dialog.messageLine()->isVisible());
}

namespace {

// A search whose answer the test gives when it wants.
struct PendingSearch {
  QPromise<std::vector<OfferedFolder>> promise;
  // QFuture relies on start() to know that the work has begun, so the dialog is handed a search
  // that is running and not finished.
  PendingSearch() { promise.start(); }
  void Answer(std::vector<OfferedFolder> found) {
    // The result has to go in before finish(), after which the promise takes no more; Answer
    // therefore works once per search. processEvents delivers any queued notice, so callers can
    // check the list as soon as this returns.
    promise.addResult(std::move(found));
    promise.finish();
    QCoreApplication::processEvents();
  }
};

std::vector<std::string> Rows(const QTreeWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    // Joining the columns into one string per row lets a single comparison check text, row order
    // and row count together.
    rows.push_back((item->text(0) + " | " + item->text(1) + " | " + item->text(2)).toStdString());
  }
  return rows;
}

}  // namespace

TEST(FolderDialog, FoundFoldersAppearWhenTheSearchEnds) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  for (const char* folder : {"/home", "/pfx/drive_c/Mail/Tavi", "/pfx2/drive_c/Q"})
    std::filesystem::create_directories(root + folder);
  WriteBytes(root + "/pfx/drive_c/Mail/Tavi/Tavi.ini", "");
  WriteBytes(root + "/pfx2/drive_c/Q/Tavi.ini", "");
  EnvVar home("HOME", root + "/home");
  const std::vector<OfferedFolder> found = {
      {root + "/pfx/drive_c/Mail/Tavi", "Tavi, TaviQ", root + "/pfx", root + "/pfx/drive_c"},
      {root + "/pfx2/drive_c/Q", "TaviQ", root + "/pfx2", root + "/pfx2/drive_c", "登録不可"}};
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
    FolderDialogRequest r = ShellRequest();
    r.startFolder = c.startFolder;
    r.requiredFile = "Tavi.ini";
    r.offered = search.promise.future();
    FolderDialog dialog(r, nullptr);
    ASSERT_NE(dialog.offeredList(), nullptr);
    // Without a start folder the dialog opens on HOME, so the three cases all begin on root/home.
    // What differs is whether the folder was asked for, or the user moved, before the answer came.
    EXPECT_EQ(dialog.SelectedFolder(), root + "/home");  // the window never waits for the search
    // isHidden is used because this dialog is not shown: isVisible would be false for its children
    // whatever their own state.
    EXPECT_TRUE(dialog.offeredList()->isHidden());
    if (c.clickBeforeAnswer) dialog.SelectFolder(QString::fromStdString(root + "/pfx2"));
    search.Answer(found);
    EXPECT_FALSE(dialog.offeredList()->isHidden());
    // The fifth field of the second entry appears in full-width brackets after its prefix; the
    // first entry has no such field and gets no brackets.
    EXPECT_EQ(Rows(*dialog.offeredList()),
              (std::vector<std::string>{
                  root + "/pfx/drive_c/Mail/Tavi | Tavi, TaviQ | " + root + "/pfx",
                  root + "/pfx2/drive_c/Q | TaviQ | " + root + "/pfx2（登録不可）"}));
    // In the first case the tree goes to the fourth field of the first entry, its drive_c, not to
    // the found folder itself, so no row may appear selected.
    EXPECT_EQ(dialog.SelectedFolder(), c.openedOn);
    EXPECT_TRUE(dialog.offeredList()->selectedItems().isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
}

namespace {

// A dialog on <root>/home with two found clients, shown, the list ready for the mouse.
struct FoundRows {
  TempDir dir;
  std::string root = std::filesystem::canonical(dir.path()).string();
  std::string first = root + "/pfx/drive_c/Mail/Tavi";
  std::string second = root + "/pfx2/drive_c/Q";
  // The comma expression creates the home folder before HOME is pointed at it. Members initialize
  // in declaration order, so root must stay above this one.
  EnvVar home{"HOME", (std::filesystem::create_directories(root + "/home"), root + "/home")};
  // Held by pointer because the dialog can be built only after the constructor has written the
  // client folders. Being declared last, it is destroyed before HOME and the temp folder.
  std::unique_ptr<FolderDialog> dialog;
  FoundRows() {
    for (const std::string& folder : {first, second}) {
      std::filesystem::create_directories(folder);
      WriteBytes(folder + "/Tavi.ini", "");
    }
    FolderDialogRequest r = ShellRequest();
    r.startFolder = root + "/home";
    r.requiredFile = "Tavi.ini";
    r.offered = QtFuture::makeReadyFuture(
        std::vector<OfferedFolder>{{first, "Tavi", "~/pfx", root + "/pfx/drive_c"},
                                   {second, "TaviQ", "~/pfx2", root + "/pfx2/drive_c"}});
    dialog = std::make_unique<FolderDialog>(r, nullptr);
    dialog->show();
    // EXPECT and not ASSERT, since a fatal gtest assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  QTreeWidget* list() const { return dialog->offeredList(); }
  // The rectangle is in viewport coordinates, so clicks must be sent to list()->viewport(), not to
  // the list. Just rows 0 and 1 exist; beyond them topLevelItem returns null.
  QPoint Row(int i) const { return list()->visualItemRect(list()->topLevelItem(i)).center(); }
};

}  // namespace

// Enter takes what the path line names: the list's current row only once it is selected.
TEST(FolderDialog, EnterOnTheFoundListTakesThePathLinesFolder) {
  {
    FoundRows f;
    f.list()->setFocus();  // the list makes its first row current, selecting nothing
    // Focus arrives through the event loop, and the first row becomes current with it, so the key
    // may be sent only after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.list()->hasFocus(); }));
    EXPECT_TRUE(f.list()->selectedItems().isEmpty());
    QTest::keyClick(f.list(), Qt::Key_Return);
    EXPECT_EQ(f.dialog->result(), QDialog::Rejected) << "the tree's folder holds no Tavi.ini";
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->SelectedFolder(), f.root + "/home");
  }
  {
    // The tree on a client: Enter takes it, not the list's first row.
    FoundRows f;
    const std::string client = f.root + "/home/Client";
    std::filesystem::create_directories(client);
    WriteBytes(client + "/Tavi.ini", "");
    f.dialog->SelectFolder(QString::fromStdString(client));
    f.list()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.list()->hasFocus(); }));
    QTest::keyClick(f.list(), Qt::Key_Return);
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(f.dialog->SelectedFolder(), client);
  }
  {
    // A row selected by the keyboard moves the tree there; Enter then takes it.
    FoundRows f;
    f.list()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.list()->hasFocus(); }));
    QTest::keyClick(f.list(), Qt::Key_Down);
    ASSERT_EQ(f.list()->selectedItems().size(), 1);
    // Which row Down reaches depends on the row that was current, so the folder is read from the
    // first column instead of being assumed.
    const std::string chosen = f.list()->selectedItems().front()->text(0).toStdString();
    EXPECT_EQ(f.dialog->SelectedFolder(), chosen);
    EXPECT_NE(f.dialog->result(), QDialog::Accepted);
    QTest::keyClick(f.list(), Qt::Key_Return);
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(f.dialog->SelectedFolder(), chosen);
  }
}

TEST(FolderDialog, OneClickSelectsAFoundRowOkOrADoubleClickTakesIt) {
  {
    FoundRows f;
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.Row(1));
    EXPECT_NE(f.dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->SelectedFolder(), f.second);
    EXPECT_EQ(f.dialog->statusLine()->toolTip().toStdString(), f.second);
    EXPECT_TRUE(f.dialog->okButton()->isEnabled());
    // Moving away in the tree leaves the row.
    f.dialog->SelectFolder(QString::fromStdString(f.root + "/home"));
    // A row left selected would name another folder than the path line, and Enter or OK would
    // become ambiguous.
    EXPECT_TRUE(f.list()->selectedItems().isEmpty());
    // The same row is clicked again after the tree moved away, so a click must select it anew and
    // bring the tree back before OK takes it.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.Row(1));
    QTest::mouseClick(f.dialog->okButton(), Qt::LeftButton);
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(f.dialog->SelectedFolder(), f.second);
  }
  {
    // A double click comes as a click and then the second press.
    FoundRows f;
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.Row(0));
    EXPECT_NE(f.dialog->result(), QDialog::Accepted);
    QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, f.Row(0));
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(f.dialog->SelectedFolder(), f.first);
  }
}

TEST(FolderDialog, AFoundFolderWhoseFileWentAwayIsNotAccepted) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directories(root + "/pfx/drive_c/Tavi");
  std::filesystem::create_directories(root + "/home");
  EnvVar home("HOME", root + "/home");
  FolderDialogRequest r = ShellRequest();
  r.requiredFile = "Tavi.ini";
  // Found, but its Tavi.ini went away before the double click.
  r.offered = QtFuture::makeReadyFuture(std::vector<OfferedFolder>{
      {root + "/pfx/drive_c/Tavi", "Tavi", "~/pfx", root + "/pfx/drive_c"}});
  FolderDialog dialog(r, nullptr);
  // With no start folder and the answer ready at once, the dialog stands on the entry's drive_c as
  // soon as it is built, with no event processing needed.
  EXPECT_EQ(dialog.SelectedFolder(), root + "/pfx/drive_c");
  ASSERT_EQ(dialog.offeredList()->topLevelItemCount(), 1);
  // The dialog is not shown, so there is no row on screen to click; emitting the signal reaches
  // the same handler.
  emit dialog.offeredList()->itemDoubleClicked(dialog.offeredList()->topLevelItem(0), 0);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The refused folder still becomes the selected one, so the message, the disabled OK and the
  // tree all speak of the same folder.
  EXPECT_EQ(dialog.SelectedFolder(), root + "/pfx/drive_c/Tavi");
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  EXPECT_EQ(dialog.messageLine()->text().toStdString(),
            "このフォルダは選べません: " + root + "/pfx/drive_c/Tavi に Tavi.ini がありません");
}

TEST(FolderDialog, NothingFoundShowsNoList) {
  TempDir dir;
  // A default-constructed QFuture is already canceled and finished and holds no result, so taking
  // a result from it is invalid. The second future did finish with a result, an empty one. Both
  // must leave the list hidden and the start folder selected.
  for (QFuture<std::vector<OfferedFolder>> offered :
       {QFuture<std::vector<OfferedFolder>>(),
        QtFuture::makeReadyFuture(std::vector<OfferedFolder>{})}) {
    FolderDialogRequest r = ShellRequest();
    r.startFolder = dir.path();
    r.offered = offered;
    FolderDialog dialog(r, nullptr);
    EXPECT_TRUE(dialog.offeredList()->isHidden());
    EXPECT_EQ(dialog.offeredList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.SelectedFolder(), dir.path());
  }
}
