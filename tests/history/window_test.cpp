// Generations on a real frmMain after start-up: every writing button keeps one, the restore
// list puts one back through the guard and reloads the pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "dialogs/changetable.h"
#include "dialogs/controls.h"
#include "history/restoredialog.h"
#include "history/scripted_chooser.h"
#include "pages/pages.h"
#include "profile/ini.h"
#include "shell/settingsearch.h"
#include "support/install.h"
#include "support/standin.h"
#include "support/tempdir.h"
#include "support/xvfb.h"

namespace {

std::string ImportCsv() { return std::string(TAVI_FIXTURES) + "/addressbook/oe_japanese.csv"; }

// The bytes of every kept generation of a client file, newest first.
std::vector<std::string> Kept(const TestInstall& install, const char* file) {
  // The bytes are read back through each generation's own path, so comparing the result with a
  // vector checks content, number and order in one step. A file without generations gives an empty
  // vector.
  std::vector<std::string> out;
  for (const Generation& g : FileGenerations(install.clientDir.File(file)).List())
    out.push_back(ReadBytes(g.path));
  return out;
}

// A save normalises SaveMsg and adds the other keys; the repair replaces the width 77.
const std::string kIni = "[GENERAL]\r\nSaveMsg=2\r\nFontSize=9\r\nLvColSize-0=77\r\n;mine\r\n";

// Starts one window per test on a Tavi.ini of the test's choosing, with the restore list answered
// by chooser and the message boxes by install.dialogs. Tests press real buttons and then read the
// client folder's files back, so what counts is the bytes on disk.
class HistoryWindow : public ::testing::Test {
 protected:
  // The file and the chooser are in place before the window starts, so start-up already meets
  // both.
  void Start(const std::string& ini) {
    WriteBytes(Client("Tavi.ini"), ini);
    install.restoreChooser = &chooser;
    window = install.StartWindow();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // TearDown also runs after a failed Start, when window is still null.
    if (window) window->SuppressOwnSave = true;
  }
  std::string Client(const char* name) const { return install.clientDir.File(name); }
  void Click(const char* name) {
    auto* button = Control<QPushButton>(window.get(), name);
    ASSERT_NE(button, nullptr) << name;
    // click() runs the connected handlers before it returns, so a test can read the files on the
    // next line. It does nothing on a disabled button.
    button->click();
  }
  void OpenRestoreList() {
    auto* action = window->findChild<QAction*>("actRestore");
    ASSERT_NE(action, nullptr);
    action->trigger();
  }
  // A restore of the newest generation that is refused with one message and writes nothing.
  void ExpectRefusedRestore(const std::string& fileNow, const std::string& title) {
    // Index 0 is the newest generation. The caller must have saved exactly once over kIni, since
    // the last check expects that single generation.
    chooser.answer = 0;
    // Messages of earlier steps are dropped, so the two counted below are the question and the
    // refusal.
    install.dialogs.Clear();
    install.dialogs.Answer(MsgResult::Yes);  // the question before the restore
    OpenRestoreList();
    EXPECT_EQ(ReadBytes(Client("Tavi.ini")), fileNow);
    const auto messages = install.dialogs.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].title, title);
    // The refused attempt must not keep a generation of its own either: the list is the same as
    // before it.
    EXPECT_EQ(Kept(install, "Tavi.ini"), std::vector<std::string>{kIni});
  }
  QLineEdit* FontSize() { return Control<QLineEdit>(window.get(), "txtFontSize"); }

  TestInstall install;
  ScriptedChooser chooser;
  // Declared last and so destroyed first, while the install and the chooser it was started with
  // still exist.
  std::unique_ptr<frmMain> window;
};

// Each case gets a fresh install holding both files, so a button that kept a generation of the
// wrong file would show up as well. The cases differ in the file written, the dialogs answered and
// the action recorded.
TEST(HistoryButtons, EachWritingButtonKeepsTheFileItReplacesOnce) {
  struct Case {
    const char* button;
    const char* file;
    // Called just before the click to queue the answers that button's dialogs will need; buttons
    // that need none pass an empty function.
    std::function<void(TestInstall&)> answer;
    GenerationAction action;
    const char* caption;
  };
  const Case cases[] = {
      {"comOK", "Tavi.ini", [](TestInstall&) {}, GenerationAction::Save, "保存"},
      {"comDef", "Tavi.ini", [](TestInstall& i) { i.dialogs.Answer(MsgResult::Yes); },
       GenerationAction::Reset, "標準に戻す"},
      {"comColumHead", "Tavi.ini", [](TestInstall&) {}, GenerationAction::Repair, "カラム修復"},
      {"comCsvtoAdd", "Address.lst",
       [](TestInstall& i) {
         // The import needs three answers: a Yes, the path of the CSV file and an accepted
         // preview.
         i.dialogs.Answer(MsgResult::Yes);
         i.dialogs.AnswerText(ImportCsv());
         i.dialogs.AnswerPreview(true);
       },
       GenerationAction::Import, "インポート"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    TestInstall install;
    WriteBytes(install.clientDir.File("Tavi.ini"), kIni);
    const std::string book = "previous@example.jp\r\n";
    WriteBytes(install.clientDir.File("Address.lst"), book);
    ::chmod(install.clientDir.File(c.file).c_str(), 0604);
    auto window = install.StartWindow();
    ASSERT_TRUE(window);
    // Read after start-up, so the comparison below covers only what the click changes.
    const std::string before = ReadBytes(install.clientDir.File(c.file));
    c.answer(install);
    Control<QPushButton>(window.get(), c.button)->click();
    // The click must really change the file: a write of identical bytes keeps no generation, and
    // the checks after this would then fail for the wrong reason.
    ASSERT_NE(ReadBytes(install.clientDir.File(c.file)), before);
    EXPECT_EQ(Kept(install, c.file), std::vector<std::string>{before});
    const auto list = FileGenerations(install.clientDir.File(c.file)).List();
    ASSERT_EQ(list.size(), 1u);
    // 0604 is an unlikely default (the owner reads and writes, others read, the group has
    // nothing), so finding it here shows that the mode came from the replaced file.
    EXPECT_EQ(list[0].mode, 0604u);
    EXPECT_EQ(list[0].action, c.action);
    EXPECT_STREQ(GenerationActionCaption(list[0].action), c.caption);
    // The other file is untouched and has none; the import's backup is as it always was.
    EXPECT_TRUE(
        Kept(install, std::string(c.file) == "Tavi.ini" ? "Address.lst" : "Tavi.ini").empty());
    if (std::string(c.button) == "comCsvtoAdd") {
      EXPECT_EQ(ReadBytes(install.clientDir.File("Address.lst.bak")), book);
    }
    // This test does not use the HistoryWindow fixture, so it does for its own window what
    // TearDown does there.
    window->SuppressOwnSave = true;
  }
}

TEST_F(HistoryWindow, AWriteThatChangesNoByteKeepsNothing) {
  Start(kIni);
  Click("comOK");
  const std::string saved = ReadBytes(Client("Tavi.ini"));
  // Of these three clicks only the first repair changes bytes, because it replaces the width 77.
  // The second save and the second repair would write what the file already holds.
  Click("comOK");
  Click("comColumHead");
  Click("comColumHead");
  EXPECT_EQ(Kept(install, "Tavi.ini").size(), 2u);  // the first save, the first repair
  EXPECT_EQ(Kept(install, "Tavi.ini").back(), kIni);
  // The repair kept the file as the first save had left it, so the newest generation equals saved
  // and the oldest is the original text.
  EXPECT_EQ(Kept(install, "Tavi.ini").front(), saved);
}

TEST_F(HistoryWindow, RestorePutsTaviIniBackReloadsThePagesAndCanBeUndone) {
  Start(kIni);
  FontSize()->setText("12");
  Click("comOK");
  const std::string saved = ReadBytes(Client("Tavi.ini"));
  ASSERT_EQ(ReadIni(Client("Tavi.ini"), "GENERAL", "FontSize", ""), "12");

  chooser.answer = 0;
  install.dialogs.Answer(MsgResult::Yes);
  OpenRestoreList();
  ASSERT_EQ(chooser.shown.size(), 1u);
  ASSERT_EQ(chooser.shown[0].size(), 1u);
  // The reference points into chooser.shown, which grows with every opening of the list; it is
  // read only before the second opening.
  const RestoreEntry& entry = chooser.shown[0][0];
  EXPECT_EQ(entry.fileName, "Tavi.ini");
  EXPECT_EQ(entry.generation.size, kIni.size());
  const auto fontSize = std::find_if(entry.keyChanges.begin(), entry.keyChanges.end(),
                                     [](const KeyChange& c) { return c.key == "FontSize"; });
  ASSERT_NE(fontSize, entry.keyChanges.end());
  // "before" is the value in the file now and "after" the one the restore would bring, so the edit
  // from 9 to 12 appears here as 12 to 9.
  EXPECT_EQ(fontSize->before, "12");
  EXPECT_EQ(fontSize->after, "9");
  EXPECT_EQ(ReadBytes(Client("Tavi.ini")), kIni);
  // The text box must follow the file: without the reload it would still show 12, and the next
  // save would write that back.
  EXPECT_EQ(FontSize()->text(), "9");
  // The question names the generation and how many keys change; the notice after it says
  // what was put back and how to undo it.
  const auto messages = install.dialogs.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "Tavi.ini を " + entry.When() + " の世代に戻します。\n変わるキー: " +
                                  std::to_string(entry.keyChanges.size()) +
                                  " 件\nこの世代に戻しますか？");
  EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
  // The second button of a Yes/No box is No, so pressing Enter without reading does not restore.
  EXPECT_EQ(messages[0].defaultButton, MsgDefault::Button2);
  EXPECT_EQ(messages[1].buttons, MsgButtons::Ok);
  // rfind with position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(messages[1].text.rfind(entry.When() + " の Tavi.ini に戻しました。", 0), 0u);
  EXPECT_NE(messages[1].text.find("Ctrl+Shift+R"), std::string::npos);

  // Undone by restoring the generation the restore made.
  EXPECT_EQ(Kept(install, "Tavi.ini"), (std::vector<std::string>{saved, kIni}));
  EXPECT_EQ(FileGenerations(Client("Tavi.ini")).List().at(0).action, GenerationAction::Restore);
  // chooser.answer is still 0, but that index now means another generation: the first restore put
  // the saved file in front of kIni, so this one brings back the 12.
  install.dialogs.Answer(MsgResult::Yes);
  OpenRestoreList();
  EXPECT_EQ(ReadBytes(Client("Tavi.ini")), saved);
  EXPECT_EQ(FontSize()->text(), "12");
}

TEST_F(HistoryWindow, ClosedListWritesNothingAndAFailedRestoreSaysSo) {
  Start(kIni);
  Click("comOK");
  const std::string saved = ReadBytes(Client("Tavi.ini"));
  // chooser.answer has not been set yet, and its empty optional plays the closed list.
  OpenRestoreList();  // closed without a choice
  EXPECT_EQ(ReadBytes(Client("Tavi.ini")), saved);
  EXPECT_TRUE(install.dialogs.calls.empty());

  ::chmod(Client("Tavi.ini").c_str(), 0444);
  // The file became read-only only after the save, so the save went through and the restore alone
  // meets the mode 0444.
  ExpectRefusedRestore(saved, "Tavi カスタマイザ [失敗]");
  // Checked again because an ASSERT inside the helper leaves only the helper; without this, the
  // index 1 below could reach past the end.
  ASSERT_EQ(install.dialogs.Messages().size(), 2u);
  EXPECT_EQ(install.dialogs.Messages()[1].text,
            "復元に失敗しました\n" + Client("Tavi.ini") + ": 読み取り専用のファイルです");
  EXPECT_EQ(install.dialogs.Messages()[1].icon, MsgIcon::Error);
}

// The book's first byte, 0x90, cannot begin a UTF-8 sequence, so a restore that passed the
// contents through UTF-8 text would show in the byte comparisons.
TEST_F(HistoryWindow, RestorePutsTheAddressBookBackByteForByte) {
  const std::string book("\x90\x56 <new@example.jp>\tmemo\r\n", 25);
  WriteBytes(Client("Address.lst"), book);
  Start(kIni);
  install.dialogs.Answer(MsgResult::Yes);
  install.dialogs.AnswerText(ImportCsv());
  install.dialogs.AnswerPreview(true);
  Click("comCsvtoAdd");
  const std::string imported = ReadBytes(Client("Address.lst"));
  ASSERT_NE(imported, book);
  install.dialogs.Clear();

  chooser.answer = 0;
  install.dialogs.Answer(MsgResult::Yes);
  OpenRestoreList();
  ASSERT_EQ(chooser.shown.at(0).size(), 1u);
  EXPECT_EQ(chooser.shown[0][0].fileName, "Address.lst");
  // The address book's summary is a plain sentence saying that the contents differ, where that of
  // Tavi.ini names keys.
  EXPECT_EQ(chooser.shown[0][0].Summary(), "内容が異なります");
  EXPECT_EQ(ReadBytes(Client("Address.lst")), book);
  // The backup made by the import still holds the first book. Had the restore written a backup
  // there too, it would now hold the imported one.
  EXPECT_EQ(ReadBytes(Client("Address.lst.bak")), book);
  EXPECT_EQ(ReadBytes(Client("Tavi.ini")), kIni);
  EXPECT_EQ(Kept(install, "Address.lst"), (std::vector<std::string>{imported, book}));
}

TEST_F(HistoryWindow, RestoreIsRefusedWhileTheClientRuns) {
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb could not be started";
  Start(kIni);
  Click("comOK");
  const std::string saved = ReadBytes(Client("Tavi.ini"));
  ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
  {
    TempDir programs;
    StandInClient client(xvfb.Display(), programs.File("Tavi.exe"));
    // Without this wait the restore could come before the client has a window to be found by, and
    // might go through.
    ASSERT_TRUE(client.WaitForWindow("Tavi"));
    // The title tells the two refusals apart: a running client is reported under [プロセス], a failed
    // write under [失敗].
    ExpectRefusedRestore(saved, "Tavi カスタマイザ [プロセス]");
  }
  ::unsetenv("DISPLAY");
}

// Ctrl+Shift+Z would be a text box's redo; Ctrl+Shift+R reaches the window from any control.
TEST_F(HistoryWindow, CtrlShiftROpensTheListWhereverTheFocusIs) {
  Start(kIni);
  // A window shortcut fires only in the active window, so the window has to be shown and activated
  // before keys are sent.
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->pages.page(1)->show();  // the page of the font size
  // A button and a text box, because a text box gets the first chance at key combinations and may
  // claim them for editing.
  QWidget* const focused[] = {Control<QPushButton>(window.get(), "comOK"), FontSize()};
  std::size_t opened = 0;
  for (QWidget* w : focused) {
    ASSERT_NE(w, nullptr);
    SCOPED_TRACE(w->objectName().toStdString());
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
    QTest::keyClick(w, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // The chooser records one entry per opening, so the count must grow by exactly one for each
    // key press. Its answer is empty, so nothing is restored in between.
    EXPECT_EQ(chooser.shown.size(), ++opened);
  }
}

TEST_F(HistoryWindow, TheListIsInTheWindowsContextMenuAndAWindowShortcut) {
  Start(kIni);
  auto* action = window->findChild<QAction*>("actRestore");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
  // The bar passes its right clicks on to the window, whose menu holds the action.
  EXPECT_EQ(window->bar->contextMenuPolicy(), Qt::DefaultContextMenu);
  // The menu is filled but not executed, since executing it would wait for a user.
  QMenu menu;
  window->FillWindowMenu(menu);
  EXPECT_TRUE(menu.actions().contains(action));
}

TEST_F(HistoryWindow, TheDialogShowsTimeSizeAndChangesOfEachGeneration) {
  Start(kIni);
  FontSize()->setText("12");
  Click("comOK");
  Click("comColumHead");
  // Newest first, these are the file before the repair (FontSize 12, width 77) and the original
  // (FontSize 9, width 77). The file now has FontSize 12 and width 150.
  const std::vector<RestoreEntry> entries = ListRestorable(install.ClientFolder());
  ASSERT_EQ(entries.size(), 2u);
  RestoreDialog dialog(entries, window.get());
  ASSERT_EQ(dialog.list->topLevelItemCount(), 2);
  for (int row = 0; row < 2; ++row) {
    const QTreeWidgetItem* item = dialog.list->topLevelItem(row);
    const RestoreEntry& e = entries[static_cast<std::size_t>(row)];
    EXPECT_EQ(item->text(0), "Tavi.ini");
    EXPECT_EQ(item->text(1).toStdString(), e.When());
    EXPECT_EQ(item->text(2).toStdString(), std::to_string(e.generation.size) + " バイト");
    EXPECT_EQ(item->text(3).toStdString(), e.Summary());
    EXPECT_EQ(item->text(4).toStdString(), e.Action());
  }
  EXPECT_EQ(entries[0].Action(), "カラム修復");
  EXPECT_EQ(entries[1].Action(), "保存");
  EXPECT_EQ(dialog.list->headerItem()->text(4), QString::fromUtf8("操作"));
  // The newest, made by the repair, differs in the one width the save left alone.
  EXPECT_EQ(entries[0].Summary(), "LvColSize-0");
  EXPECT_EQ(entries[0].Details(),
            "復元すると変わるキー（現在 → この世代）:\nLvColSize-0: 150 → 77\n");
  EXPECT_NE(entries[1].Summary().find("FontSize"), std::string::npos);
  // The first row is selected as soon as the dialog opens, so the restore button is enabled
  // without a click.
  EXPECT_EQ(dialog.Selected(), std::optional<std::size_t>(0));
  EXPECT_TRUE(dialog.restoreButton->isEnabled());
  dialog.list->setCurrentItem(dialog.list->topLevelItem(1));
  // Column 1 of the details holds the key, column 2 the value in the file now and column 3 the one
  // in the generation.
  const QList<QTreeWidgetItem*> font = dialog.details->findItems("FontSize", Qt::MatchExactly, 1);
  ASSERT_EQ(font.size(), 1);
  EXPECT_EQ(font[0]->text(2), "12");
  EXPECT_EQ(font[0]->text(3), "9");
  // clearSelection leaves the current item where it is, so Selected() must go by the selection and
  // not by the current row.
  dialog.list->clearSelection();
  EXPECT_FALSE(dialog.restoreButton->isEnabled());
  EXPECT_EQ(dialog.Selected(), std::nullopt);

  RestoreDialog empty({}, window.get());
  EXPECT_EQ(empty.list->topLevelItemCount(), 0);
  EXPECT_FALSE(empty.restoreButton->isEnabled());
}

// Everything a tree shows of its rows, tooltips included.
std::string TreeTexts(const QTreeWidget* tree) {
  // Each cell adds its text, a bar, its tooltip and a line break, so that neighbouring cells do
  // not run together in a search.
  std::string all;
  for (int row = 0; row < tree->topLevelItemCount(); ++row)
    for (int c = 0; c < tree->columnCount(); ++c)
      all += tree->topLevelItem(row)->text(c).toStdString() + "|" +
             tree->topLevelItem(row)->toolTip(c).toStdString() + "\n";
  return all;
}

// The restore details name each change by its control's caption and show the values as the
// control does; the account's password is masked in the list, the details and the search,
// and reaches stderr nowhere.
TEST_F(HistoryWindow, TheDetailsSpeakTheWindowsWordsAndShowNoPassword) {
  TempDir capture;
  const std::string log = capture.File("stderr.txt");
  // Flushed before descriptor 2 is redirected, so output still buffered goes to the real stderr
  // and not into the log. Redirecting the descriptor catches C++ streams and direct writes as well
  // as stdio, and start-up is included.
  fflush(stderr);
  const int saved = ::dup(2);
  ASSERT_GE(saved, 0);
  const int to = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(to, 0);
  ::dup2(to, 2);
  ::close(to);

  Start(
      "[GENERAL]\r\nLvDefSelectPos=1\r\nMailBoxCnt=1\r\n[MAILBOX-0]\r\nName=私用\r\n"
      "Pass=hunter2\r\nReplyTo=me@example.jp\r\n");
  // Moves the setting from 1 to 0, so the details below must show 0 for the file and 1 for the
  // generation.
  Control<QComboBox>(window.get(), "cmbLvDefSelectPos")->setCurrentIndex(0);
  Click("comOK");
  // Another program changes the password after the save.
  std::string now = ReadBytes(Client("Tavi.ini"));
  const auto at = now.find("hunter2");
  ASSERT_NE(at, std::string::npos);
  // The save left the password as it was, so only this edit makes Pass a change to be listed. The
  // 7 is the length of "hunter2". With a different secret on each side, a leak of either value can
  // be found.
  WriteBytes(Client("Tavi.ini"), now.replace(at, 7, "swordfish"));

  const std::vector<RestoreEntry> entries = ListRestorable(install.ClientFolder());
  ASSERT_EQ(entries.size(), 1u);
  RestoreDialog dialog(entries, window.get(),
                       [this](const KeyChange& c) { return window->DescribeFileChange(c); });
  // Looks a change up by its key column and gives null unless exactly one row matches, so a
  // duplicate row fails like a missing one.
  auto row = [&dialog](const char* key) -> QTreeWidgetItem* {
    const QList<QTreeWidgetItem*> found = dialog.details->findItems(key, Qt::MatchExactly, 1);
    return found.size() == 1 ? found[0] : nullptr;
  };
  QTreeWidgetItem* pos = row("LvDefSelectPos");
  ASSERT_NE(pos, nullptr) << TreeTexts(dialog.details);
  EXPECT_EQ(pos->text(0), QString::fromUtf8("未読が無い場合の選択位置(v0.8.4～)"));
  EXPECT_EQ(pos->text(2), QString::fromUtf8("一番上のアイテム"));  // the file now
  EXPECT_EQ(pos->text(3), QString::fromUtf8("一番下のアイテム"));  // the generation
  EXPECT_EQ(pos->text(4), QString::fromUtf8("0 → 1"));
  // Keys outside [GENERAL] carry their section in front; those of [GENERAL], such as
  // LvDefSelectPos above, stand alone.
  QTreeWidgetItem* pass = row("[MAILBOX-0] Pass");
  ASSERT_NE(pass, nullptr) << TreeTexts(dialog.details);
  // Both sides show the same four marks although the passwords have 7 and 9 characters, so not
  // even the length is given away. The raw column, "0 → 1" for the setting above, stays empty.
  EXPECT_EQ(pass->text(2), QString::fromUtf8("●●●●"));
  EXPECT_EQ(pass->text(3), QString::fromUtf8("●●●●"));
  EXPECT_EQ(pass->text(4), "");
  // A key the save added and the generation lacks.
  QTreeWidgetItem* added = row("ESMTP");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->text(0), QString::fromUtf8("ESMTPを使用する"));
  EXPECT_EQ(added->text(2), QString::fromUtf8("無効"));
  EXPECT_EQ(added->text(3), QString::fromUtf8("（なし）"));

  // The dialog is as wide as the details need, as far as the screen allows.
  const int screen = dialog.screen()->availableGeometry().width();
  // For example, a table 900 wide on a screen of 1280 asks for at least 900, while one of 1500
  // asks for only 1240.
  EXPECT_GE(dialog.width(), std::min(ChangeTableWidth(dialog.details), screen - 40));

  // Without the window's words: the keys and the file's texts, the password masked all the same.
  RestoreDialog plain(entries, window.get());
  std::string shown = TreeTexts(dialog.list) + TreeTexts(dialog.details) + TreeTexts(plain.list) +
                      TreeTexts(plain.details) + dialog.detailsText->text().toStdString() +
                      entries[0].Summary() + entries[0].Details();
  for (const ChangeRow& r : ChangeDetailRows(entries[0]))
    shown += r.item + r.key + r.before + r.after + r.raw + r.note;
  // These two show that the password's row is part of the collected text; without them, the search
  // for the secrets would also pass on an empty string.
  EXPECT_NE(shown.find("Pass"), std::string::npos);
  EXPECT_NE(shown.find("●●●●"), std::string::npos);
  for (const char* secret : {"hunter2", "swordfish"})
    EXPECT_EQ(shown.find(secret), std::string::npos) << secret;

  // The search finds the key's neighbours by name, never a value.
  window->OpenSettingSearch();
  SettingSearch* search = window->settingSearch();
  ASSERT_NE(search, nullptr);
  for (const char* query : {"hunter2", "swordfish"}) {
    search->query->setText(query);
    EXPECT_EQ(search->results->count(), 0) << query;
  }
  search->hide();

  // Flushed again before descriptor 2 is put back, so that everything printed during the test is
  // in the log when it is read.
  fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  const std::string printed = ReadBytes(log);
  for (const char* secret : {"hunter2", "swordfish"})
    EXPECT_EQ(printed.find(secret), std::string::npos) << printed;
}

}  // namespace
