// The steps that replace the values on the pages of a real frmMain (a reload, a switch of client
// folder, a restore) ask before a pending edit goes; a save over a Tavi.ini that another
// program changed asks first; the registration buttons follow the client folder.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

#include "history/restoredialog.h"
#include "platform/text.h"
#include "registry/registrationcontroller.h"
#include "settings_fixture.h"
#include "shell/frmmain.h"
#include "support/install.h"

namespace {

// Every key a write stores, each already in the form the write stores it: a write without
// an edit leaves this file as it is.
std::string FixtureWith(const std::map<std::string, std::string>& replaced) {
  const std::string text = ReadBytes(std::string(TAVI_FIXTURES) + "/settings/pending_tavi.ini.txt");
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, "\n")) lines.emplace_back(line);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (auto& line : lines)
    if (auto it = replaced.find(line); it != replaced.end()) line = it->second;
  return IniBytes(lines);
}

// Another program's write, replacing the file by a rename as editors and atomic writers do.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".other~";
  WriteBytes(temporary, bytes);
  ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

struct ScriptedChooser : RestoreChooser {
  std::optional<std::size_t> answer;
  int shown = 0;
  std::optional<std::size_t> ChooseGeneration(const std::vector<RestoreEntry>&) override {
    ++shown;
    return answer;
  }
};

const char kQuestion[] = "変更が保存されていません。保存しますか？";

class EditGuards : public ::testing::Test {
 protected:
  void Start(bool withChooser = true) {
    WriteBytes(Client(), FixtureWith({}));
    if (withChooser) I().restoreChooser = &chooser;
    window = I().StartWindow();
    ASSERT_TRUE(window);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    caption = "カスタマイズ対象 " + Client();
  }
  void TearDown() override {
    if (window) window->SuppressOwnSave = true;
  }
  // A new client folder and window, for the next case of a table.
  void Fresh() {
    if (window) window->SuppressOwnSave = true;
    window.reset();
    owned = std::make_unique<TestInstall>();
    chooser = ScriptedChooser();
  }
  TestInstall& I() const { return *owned; }
  std::string Client() const { return I().clientDir.File("Tavi.ini"); }
  std::string Bytes() const { return ReadBytes(Client()); }
  std::string Title() const { return window->windowTitle().toStdString(); }
  QLineEdit* ReSubject() { return Control<QLineEdit>(window.get(), "txtReSubject"); }
  QCheckBox* ViewAppClose() { return Control<QCheckBox>(window.get(), "chkViewAppClose"); }
  void Save() { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); }
  void WaitForTitle(const std::string& title) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return Title() == title; })) << Title();
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const DialogCall& c : I().dialogs.Messages()) texts.push_back(c.text);
    return texts;
  }

  std::unique_ptr<TestInstall> owned = std::make_unique<TestInstall>();
  ScriptedChooser chooser;
  std::unique_ptr<frmMain> window;
  std::string caption;
};

// The three steps, each with a pending edit and each answer of the question.
TEST_F(EditGuards, EveryStepThatReplacesThePagesAsksAboutPendingEditsFirst) {
  enum Step { Reload, Switch, Restore };
  struct Case {
    Step step;
    MsgResult answer;
  };
  const std::string original = FixtureWith({});
  const std::string saved = FixtureWith({{"ViewAppClose=0", "ViewAppClose=1"}});
  const std::string edited =
      FixtureWith({{"ViewAppClose=0", "ViewAppClose=1"}, {"ReSubject=Re:", "ReSubject=Re2:"}});
  for (Step step : {Reload, Switch, Restore}) {
    for (MsgResult answer : {MsgResult::Cancel, MsgResult::No, MsgResult::Yes}) {
      const Case c{step, answer};
      SCOPED_TRACE(std::to_string(step) + "/" + std::to_string(static_cast<int>(answer)));
      Fresh();
      Start();
      // A first write, so that the restore has the original file to put back.
      ViewAppClose()->setChecked(true);
      Save();
      ASSERT_EQ(Bytes(), saved);
      TempDir other;
      WriteBytes(other.File("Tavi.ini"), IniBytes({"[GENERAL]", "ReSubject=Other:"}));
      const std::string otherBytes = ReadBytes(other.File("Tavi.ini"));

      ReSubject()->setText("Re2:");
      I().dialogs.Clear();
      switch (c.step) {
        case Reload:
          I().dialogs.AnswerText(I().clientDir.path());
          break;
        case Switch:
          I().dialogs.AnswerText(other.path());
          break;
        case Restore:
          chooser.answer = 0;
          I().dialogs.Answer(MsgResult::Yes);  // この世代に戻しますか？
          break;
      }
      I().dialogs.Answer(c.answer);
      if (c.step == Restore)
        window->findChild<QAction*>("actRestore")->trigger();
      else
        Control<QPushButton>(window.get(), "comDir")->click();

      const auto messages = I().dialogs.Messages();
      const std::size_t at = c.step == Restore ? 1 : 0;
      ASSERT_GT(messages.size(), at);
      EXPECT_EQ(messages[at].text, kQuestion);
      EXPECT_EQ(messages[at].buttons, MsgButtons::SaveDiscardCancel);
      EXPECT_EQ(messages[at].title, c.step == Restore ? "Tavi カスタマイザ [復元]"
                                                      : "Tavi カスタマイザ [設定読み直し]");
      const bool goesOn = c.answer != MsgResult::Cancel;
      const std::string folderNow =
          c.step == Switch && goesOn ? other.path() + "/" : I().ClientFolder();
      EXPECT_EQ(window->Target.ClientFolder, folderNow);
      // The client's file: the edit written by 保存 before the step, never lost unasked.
      const std::string expected = c.answer == MsgResult::Yes ? edited : saved;
      if (c.step == Restore && goesOn) {
        EXPECT_EQ(Bytes(), original);
        const auto kept = FileGenerations(Client()).List();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(ReadBytes(kept.front().path), expected);
      } else {
        EXPECT_EQ(Bytes(), expected);
      }
      EXPECT_EQ(ReadBytes(other.File("Tavi.ini")), otherBytes);
      // The pages: the edit stays on キャンセル; otherwise they show the file now in use.
      const std::string shown = !goesOn                      ? "Re2:"
                                : c.step == Switch           ? "Other:"
                                : c.step == Restore          ? "Re:"
                                : c.answer == MsgResult::Yes ? "Re2:"
                                                             : "Re:";
      EXPECT_EQ(ReSubject()->text().toStdString(), shown);
      EXPECT_EQ(Title(), "カスタマイズ対象 " + folderNow + "Tavi.ini" + (goesOn ? "" : " *"));
      window->SuppressOwnSave = true;
      window.reset();
    }
  }
}

TEST_F(EditGuards, WithoutPendingEditsTheStepsAskNoQuestion) {
  Start();
  ReSubject()->setText("Re2:");
  Save();
  const std::string saved = Bytes();
  TempDir other;
  WriteBytes(other.File("Tavi.ini"), IniBytes({"[GENERAL]", "ReSubject=Other:"}));

  I().dialogs.Clear();
  I().dialogs.AnswerText(I().clientDir.path());
  Control<QPushButton>(window.get(), "comDir")->click();
  EXPECT_EQ(I().dialogs.Messages().size(), 0u);
  EXPECT_EQ(Bytes(), saved);

  chooser.answer = 0;
  I().dialogs.Answer(MsgResult::Yes);
  window->findChild<QAction*>("actRestore")->trigger();
  // The confirmation and the notice only.
  const auto texts = MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("この世代に戻しますか？"), std::string::npos);
  EXPECT_NE(texts[1].find("に戻しました"), std::string::npos);
  EXPECT_EQ(Bytes(), FixtureWith({}));

  I().dialogs.Clear();
  I().dialogs.AnswerText(other.path());
  Control<QPushButton>(window.get(), "comDir")->click();
  EXPECT_TRUE(I().dialogs.Messages().empty());
  EXPECT_EQ(ReSubject()->text(), "Other:");
}

// A restore the confirmation declines writes nothing and asks nothing more.
TEST_F(EditGuards, ARestoreAnsweredNoChangesNoByte) {
  Start();
  ReSubject()->setText("Re2:");
  Save();
  const std::string saved = Bytes();
  ReSubject()->setText("Re3:");
  I().dialogs.Clear();
  chooser.answer = 0;
  for (MsgResult answer : {MsgResult::No, MsgResult::Cancel}) {
    I().dialogs.Answer(answer);
    window->findChild<QAction*>("actRestore")->trigger();
  }
  EXPECT_EQ(Bytes(), saved);
  EXPECT_EQ(I().dialogs.Messages().size(), 2u);
  EXPECT_EQ(ReSubject()->text(), "Re3:");
}

TEST_F(EditGuards, CtrlShiftRThenEnterChangesNoByte) {
  Start(false);
  ReSubject()->setText("Re2:");
  Save();
  const std::string saved = Bytes();
  const auto kept = FileGenerations(Client()).List();
  I().dialogs.Clear();
  bool sawDialog = false;
  std::string defaultButton;
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<RestoreDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    press.stop();
    sawDialog = true;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->isDefault())
        defaultButton = b->objectName().toStdString() + " " + b->text().toStdString();
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key_Return);
  });
  press.start(10);
  QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(defaultButton, "comRestoreClose キャンセル");
  EXPECT_EQ(Bytes(), saved);
  EXPECT_EQ(FileGenerations(Client()).List().size(), kept.size());
  EXPECT_TRUE(I().dialogs.calls.empty());
}

// Another program changes ViewAppClose (the user did not); the user edits ReSubject.
TEST_F(EditGuards, ASaveOverAFileChangedOnDiskAsksAndEachAnswerDoesItsPart) {
  const std::string theirs = FixtureWith({{"ViewAppClose=0", "ViewAppClose=1"}});
  const std::string both =
      FixtureWith({{"ViewAppClose=0", "ViewAppClose=1"}, {"ReSubject=Re:", "ReSubject=Re2:"}});
  const std::string mineOnly = FixtureWith({{"ReSubject=Re:", "ReSubject=Re2:"}});
  struct Case {
    const char* what;
    std::vector<std::function<void(ScriptedDialogs&)>> answers;
    std::string file;   // after the save
    bool stillChanged;  // the title still says the file changed
  };
  const Case cases[] = {
      {"cancel", {[](ScriptedDialogs& d) { d.Answer(MsgResult::Cancel); }}, theirs, true},
      {"reload", {[](ScriptedDialogs& d) { d.Answer(MsgResult::Reload); }}, theirs, false},
      {"overwrite", {[](ScriptedDialogs& d) { d.Answer(MsgResult::Overwrite); }}, mineOnly, false},
      {"review closed, then cancel",
       {[](ScriptedDialogs& d) { d.Answer(MsgResult::Review); },
        [](ScriptedDialogs& d) { d.AnswerReview(false); },
        [](ScriptedDialogs& d) { d.Answer(MsgResult::Cancel); }},
       theirs,
       true},
      {"write from the review",
       {[](ScriptedDialogs& d) { d.Answer(MsgResult::Review); },
        [](ScriptedDialogs& d) { d.AnswerReview(true); }},
       mineOnly,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Start();
    ReSubject()->setText("Re2:");
    ReplaceByRename(Client(), theirs);
    WaitForTitle(caption + " *" + frmMain::kChangedOnDiskMark);
    I().dialogs.Clear();
    for (const auto& answer : c.answers) answer(I().dialogs);
    Save();
    EXPECT_EQ(I().dialogs.Pending(), 0u);
    const auto messages = I().dialogs.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].buttons, MsgButtons::ReloadOverwriteReviewCancel);
    EXPECT_EQ(messages[0].title, "Tavi カスタマイザ [ファイルの変更]");
    // The key an overwrite would put back is named.
    EXPECT_NE(messages[0].text.find("ViewAppClose"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].text.find("ReSubject"), std::string::npos) << messages[0].text;
    for (const DialogCall& call : I().dialogs.calls)
      if (call.kind == "ReviewChanges") {
        bool listed = false;
        for (const ChangeRow& row : call.changes)
          if (row.key == "ViewAppClose") {
            listed = true;
            EXPECT_EQ(row.before, "有効");
            EXPECT_EQ(row.after, "無効");
            EXPECT_EQ(row.note, "ほかのプログラムの変更を戻す");
          }
        EXPECT_TRUE(listed);
      }
    EXPECT_EQ(Bytes(), c.file);
    EXPECT_EQ(ReSubject()->text().toStdString(), "Re2:");
    EXPECT_EQ(ViewAppClose()->isChecked(), std::string(c.what) == "reload");
    const bool pending = c.file == theirs;
    EXPECT_EQ(Title(), caption + (pending ? " *" : "") +
                           (c.stillChanged ? frmMain::kChangedOnDiskMark : ""));
    if (std::string(c.what) == "reload") {
      // The other program's value is on the page; the edit went on and the next save asks
      // nothing and keeps both.
      I().dialogs.Clear();
      Save();
      EXPECT_TRUE(I().dialogs.calls.empty());
      EXPECT_EQ(Bytes(), both);
    }
    window->SuppressOwnSave = true;
    window.reset();
  }
}

TEST_F(EditGuards, AReloadKeepsOnlyTheEditsWhoseKeysTheFileDidNotChange) {
  Start();
  ReSubject()->setText("Re2:");                                // changed by the other program too
  Control<QLineEdit>(window.get(), "txtBura")->setText("。");  // changed here only
  auto* accounts = Control<QComboBox>(window.get(), "cmbAccount");
  accounts->setCurrentIndex(1);
  Control<QCheckBox>(window.get(), "chkReplyTo")->setChecked(true);
  Control<QLineEdit>(window.get(), "txtReplyTo")->setText("work@example.jp");
  const std::string theirs =
      FixtureWith({{"ReSubject=Re:", "ReSubject=Theirs:"}, {"ViewAppClose=0", "ViewAppClose=1"}});
  ReplaceByRename(Client(), theirs);
  I().dialogs.Clear();
  I().dialogs.Answer(MsgResult::Reload);
  Save();
  EXPECT_EQ(Bytes(), theirs);
  const auto messages = I().dialogs.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].buttons, MsgButtons::Ok);
  EXPECT_NE(messages[1].text.find("ReSubject"), std::string::npos) << messages[1].text;
  EXPECT_EQ(ReSubject()->text(), "Theirs:");
  EXPECT_TRUE(ViewAppClose()->isChecked());
  EXPECT_EQ(Control<QLineEdit>(window.get(), "txtBura")->text(), "。");
  I().dialogs.Clear();
  Save();
  EXPECT_TRUE(I().dialogs.calls.empty());
  EXPECT_EQ(Bytes(), FixtureWith({{"ReSubject=Re:", "ReSubject=Theirs:"},
                                  {"ViewAppClose=0", "ViewAppClose=1"},
                                  {"Bura=、。", "Bura=。"},
                                  {"ReplyTo=", "ReplyTo=work@example.jp"}}));
}

// The window's own writes are its own: no question, no mark; a later change behind it, again
// by a rename, is noticed all the same.
TEST_F(EditGuards, OwnWritesAreNotNoticedAndTheWatchOutlivesARename) {
  Start();
  for (const char* text : {"Re2:", "Re3:"}) {
    ReSubject()->setText(text);
    Save();
    I().dialogs.Clear();
    Control<QPushButton>(window.get(), "comColumHead")->click();  // a write of its own too
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"修復は成功しました"});
    I().dialogs.Clear();
  }
  EXPECT_EQ(Title(), caption);
  const std::string ours = Bytes();
  auto with = [&ours](const std::string& from, const std::string& to) {
    std::string bytes = ours;
    const auto at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
  };
  for (const char* value : {"ViewAppClose=1", "ViewAppClose=2"}) {
    // Each change is noticed, the watch renewed after each rename; the file's own bytes back
    // take the mark away again.
    ReplaceByRename(Client(), with("ViewAppClose=0", value));
    WaitForTitle(caption + frmMain::kChangedOnDiskMark);
    ReplaceByRename(Client(), ours);
    WaitForTitle(caption);
  }
  // Written in place, by a program that keeps the file.
  WriteBytes(Client(), with("SaveMsg=1", "SaveMsg=0"));
  WaitForTitle(caption + frmMain::kChangedOnDiskMark);
  I().dialogs.Answer(MsgResult::Overwrite);
  Save();
  EXPECT_EQ(Bytes(), ours);
  WaitForTitle(caption);
}

// The address book is watched as well: another program's change shows in the title, the
// import's own write does not.
TEST_F(EditGuards, AnAddressBookChangedBehindTheWindowShowsInTheTitle) {
  WriteBytes(I().clientDir.File("Address.lst"), "a@example.jp\r\n");
  Start();
  ReplaceByRename(I().clientDir.File("Address.lst"), "a@example.jp\r\nb@example.jp\r\n");
  WaitForTitle(caption + frmMain::kBookChangedMark);
  I().dialogs.Answer(MsgResult::Yes);
  I().dialogs.AnswerText(std::string(TAVI_FIXTURES) + "/addressbook/oe_japanese.csv");
  I().dialogs.AnswerPreview(true);
  Control<QPushButton>(window.get(), "comCsvtoAdd")->click();
  ASSERT_NE(ReadBytes(I().clientDir.File("Address.lst")).find("@"), std::string::npos);
  EXPECT_EQ(Title(), caption);
  // A change after the import is noticed again.
  WriteBytes(I().clientDir.File("Address.lst"), "c@example.jp\r\n");
  WaitForTitle(caption + frmMain::kBookChangedMark);
}

// Switching to a folder without TaviQ.exe works the registration buttons and the launch
// button out again, as start-up does; switching back enables them again.
TEST_F(EditGuards, RegistrationButtonsFollowTheClientFolder) {
  WriteBytes(I().clientDir.File("Tavi.exe"), "");
  WriteBytes(I().clientDir.File("TaviQ.exe"), "");
  Start();
  TempDir other;
  WriteBytes(other.File("Tavi.ini"), IniBytes({"[GENERAL]"}));
  WriteBytes(other.File("Tavi.exe"), "");
  auto* registration = window->findChild<RegistrationController*>();
  ASSERT_NE(registration, nullptr);
  window->pages.other->cmbMail->setCurrentIndex(1);
  window->pages.other->cmbApps->setCurrentIndex(1);
  window->bar->cmbShell->setCurrentIndex(1);
  auto states = [&] {
    std::vector<bool> s;
    for (QPushButton* b :
         {window->pages.other->comMail[0], window->pages.other->comApps[0], window->bar->comShell})
      s.push_back(b->isEnabled());
    return s;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return registration->Settled(); }));
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));
  for (const std::string& folder : {other.path(), I().clientDir.path()}) {
    SCOPED_TRACE(folder);
    I().dialogs.AnswerText(folder);
    Control<QPushButton>(window.get(), "comDir")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return registration->Settled(); }));
    const bool taviQ = folder == I().clientDir.path();
    EXPECT_EQ(states(), (std::vector<bool>{taviQ, taviQ, taviQ}));
  }
}

}  // namespace
