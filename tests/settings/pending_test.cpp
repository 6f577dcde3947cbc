// Edits not yet written on a real frmMain: the tab and caption marks, the close question with
// each answer, Ctrl+S, the written notice and the review of what a write would change.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "platform/codepage.h"
#include "platform/text.h"
#include "settings_fixture.h"
#include "shell/frmmain.h"
#include "support/golden.h"
#include "support/install.h"
#include "widgets/tabstrip.h"

namespace {

// Every key a write stores, each already in the form the write stores it, and two accounts:
// a write without an edit leaves this file as it is.
std::vector<std::string> FixtureLines() {
  const std::string text = ReadBytes(std::string(TAVI_FIXTURES) + "/settings/pending_tavi.ini.txt");
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, "\n")) lines.emplace_back(line);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The fixture with some of its lines replaced, as the bytes on disk.
std::string FixtureWith(const std::map<std::string, std::string>& replaced) {
  std::vector<std::string> lines = FixtureLines();
  for (auto& line : lines)
    if (auto it = replaced.find(line); it != replaced.end()) line = it->second;
  return IniBytes(lines);
}

// Each section and key whose value differs between two profile files, a missing key included.
std::set<std::string> DifferingKeys(const std::string& beforePath, const std::string& afterPath) {
  std::set<std::string> keys;
  std::string section;
  for (const std::string& path : {beforePath, afterPath}) {
    const std::string text = FromCp932(ReadBytes(path));
    for (std::string_view piece : Split(text, "\r\n")) {
      const std::string line(piece);
      if (line.size() > 1 && line.front() == '[') {
        section = line.substr(1, line.size() - 2);
        continue;
      }
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      if (ReadIni(beforePath, section, key, "\x01") != ReadIni(afterPath, section, key, "\x01"))
        keys.insert("[" + section + "] " + key);
    }
  }
  return keys;
}

class Pending : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Client(), FixtureWith({}));
    window = install.StartWindow();
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    caption = "カスタマイズ対象 " + install.ClientFolder() + "Tavi.ini";
  }
  void TearDown() override {
    if (window) window->SuppressOwnSave = true;
  }
  std::string Client() const { return install.clientDir.File("Tavi.ini"); }
  std::string Bytes() const { return ReadBytes(Client()); }
  std::string Title() const { return window->windowTitle().toStdString(); }
  cTabStrip* Strip() const {
    return window->findChild<cTabStrip*>("clsTabStrip", Qt::FindDirectChildrenOnly);
  }
  std::vector<int> MarkedTabs() const {
    std::vector<int> marked;
    for (int i = 0; i < Strip()->TabsCount(); ++i)
      if (Strip()->TabMarked(i)) marked.push_back(i);
    return marked;
  }
  template <class T>
  T* C(const char* name) {
    T* w = Control<T>(window.get(), name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The review's rows as "item | key | before | after | raw | note".
  std::vector<std::string> Review() {
    install.dialogs.Clear();
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    std::vector<std::string> rows;
    if (install.dialogs.calls.size() != 1 || install.dialogs.calls[0].kind != "ReviewChanges") {
      ADD_FAILURE() << "Ctrl+D showed no review";
      return rows;
    }
    for (const ChangeRow& r : install.dialogs.calls[0].changes)
      rows.push_back(r.item + " | " + r.key + " | " + r.before + " | " + r.after + " | " + r.raw +
                     " | " + r.note);
    install.dialogs.Clear();
    return rows;
  }

  TestInstall install;
  std::unique_ptr<frmMain> window;
  std::string caption;
};

}  // namespace

TEST_F(Pending, NothingIsPendingAfterStartUpAndAWriteKeepsTheFile) {
  EXPECT_EQ(Title(), caption);
  EXPECT_TRUE(MarkedTabs().empty());
  for (int i = 0; i < Strip()->TabsCount(); ++i)
    EXPECT_EQ(Strip()->TabCaption(i), pages::TabCaption(i)) << i;
  EXPECT_TRUE(Review().empty());
  const std::string before = Bytes();
  C<QPushButton>("comOK")->click();
  // The fixture holds every key a write stores, in its stored form; a run that updates the
  // golden files takes a new key's line from this write.
  EXPECT_TRUE(
      MatchesGolden("tests/fixtures/settings/pending_tavi.ini.txt", ReadableProfileText(Bytes())));
  if (!UpdatingGolden()) {
    EXPECT_EQ(Bytes(), before);
  }
  // No question: the window closes at once and keeps the own settings as always.
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(install.dialogs.calls.empty());
  EXPECT_EQ(ReadIni(install.OwnIni(), "General", "Ver", ""), "10402");
}

TEST_F(Pending, AnEditMarksItsPageAndTheCaptionAndUndoingItClearsThem) {
  struct Case {
    const char* what;
    int page;
    std::function<void()> edit, undo;
  };
  auto* lstSave = C<QListWidget>("lstSave");
  auto* lstEVH = C<QListWidget>("lstEVH");
  auto* close = C<QCheckBox>("chkViewAppClose");
  auto* tray = C<QCheckBox>("chkTrayIconToggle");
  auto* bura = C<QLineEdit>("txtBura");
  auto* sort = C<QComboBox>("cmbLvAutoSort");
  auto* style = C<QComboBox>("cmbLvStyle");
  auto* charset = C<QComboBox>("cmbHeadCharset");
  auto* accounts = C<QComboBox>("cmbAccount");
  auto* replyTo = C<QLineEdit>("txtReplyTo");
  const Case cases[] = {
      {"check list entry", 0, [&] { lstSave->item(1)->setCheckState(Qt::Checked); },
       [&] { lstSave->item(1)->setCheckState(Qt::Unchecked); }},
      {"drop-down list", 0, [&] { sort->setCurrentIndex(2); }, [&] { sort->setCurrentIndex(1); }},
      {"list-view style", 2, [&] { style->setCurrentIndex(3); },
       [&] { style->setCurrentIndex(1); }},
      {"check box", 4, [&] { close->setChecked(true); }, [&] { close->setChecked(false); }},
      {"text typed and taken back", 6, [&] { bura->insert("x"); }, [&] { bura->backspace(); }},
      {"combo text", 6, [&] { charset->setEditText("UTF-8"); },
       [&] { charset->setEditText("ISO-2022-JP"); }},
      {"TaviQ header line", 7, [&] { lstEVH->item(6)->setCheckState(Qt::Checked); },
       [&] { lstEVH->item(6)->setCheckState(Qt::Unchecked); }},
      // Account 1's Reply-To typed, then account 0 shown: the edit is still pending.
      {"Reply-To of another account", 3,
       [&] {
         accounts->setCurrentIndex(1);
         C<QCheckBox>("chkReplyTo")->setChecked(true);
         replyTo->setText("work@example.jp");
         accounts->setCurrentIndex(0);
       },
       [&] {
         accounts->setCurrentIndex(1);
         C<QCheckBox>("chkReplyTo")->setChecked(false);
         accounts->setCurrentIndex(0);
       }},
      // An off check box keeps its text: a text typed behind it changes nothing a write stores.
      {"text behind an off check box", -1, [&] { C<QLineEdit>("txtSendHelo")->setText("h"); },
       [&] { C<QLineEdit>("txtSendHelo")->clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    if (c.page < 0) {
      EXPECT_TRUE(MarkedTabs().empty());
      EXPECT_EQ(Title(), caption);
    } else {
      EXPECT_EQ(MarkedTabs(), std::vector<int>{c.page});
      EXPECT_EQ(Title(), caption + " *");
      // The caption stays the page's own, for the dump and assistive technology alike.
      EXPECT_EQ(Strip()->TabCaption(c.page), pages::TabCaption(c.page));
    }
    c.undo();
    EXPECT_TRUE(MarkedTabs().empty());
    EXPECT_EQ(Title(), caption);
  }
  // Two pages at once; Ctrl+S writes them as comOK does and clears both marks.
  close->setChecked(true);
  tray->setChecked(false);
  EXPECT_EQ(MarkedTabs(), (std::vector<int>{2, 4}));
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(MarkedTabs().empty());
  EXPECT_EQ(Title(), caption);
  EXPECT_EQ(Bytes(), FixtureWith({{"ViewAppClose=0", "ViewAppClose=1"},
                                  {"TrayIconToggle=1", "TrayIconToggle=0"}}));
  // The notice says so without a box.
  auto* notice = window->findChild<QLabel*>("lblWritten");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text().toStdString(), "書き込みました");
  EXPECT_TRUE(install.dialogs.calls.empty());
}

TEST_F(Pending, CloseWithEditsAsksAndEachAnswerDoesItsPart) {
  struct Case {
    MsgResult answer;
    bool closes;
    bool written;
  };
  const std::string own = ReadBytes(install.OwnIni());
  const std::string edited = FixtureWith({{"ReSubject=Re:", "ReSubject=Re2:"}});
  for (const Case c : {Case{MsgResult::Cancel, false, false}, Case{MsgResult::No, true, false},
                       Case{MsgResult::Yes, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    if (!window) SetUp();
    const std::string before = Bytes();
    C<QLineEdit>("txtReSubject")->setText("Re2:");
    install.dialogs.Answer(c.answer);
    EXPECT_EQ(window->close(), c.closes);
    const auto messages = install.dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "変更が保存されていません。保存しますか？");
    EXPECT_EQ(messages[0].title, "Tavi カスタマイザ [終了]");
    EXPECT_EQ(messages[0].buttons, MsgButtons::SaveDiscardCancel);
    EXPECT_EQ(Bytes(), c.written ? edited : before);
    // The own settings are written by a close that goes on, as without edits.
    EXPECT_EQ(ReadBytes(install.OwnIni()) != own, c.closes);
    if (!c.closes) {
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(Title(), caption + " *");
      C<QLineEdit>("txtReSubject")->setText("Re:");
      install.dialogs.Clear();
      EXPECT_TRUE(window->close());  // nothing pending any more: no question
      EXPECT_TRUE(install.dialogs.calls.empty());
    }
    EXPECT_FALSE(window->isVisible());
    window.reset();
    WriteBytes(Client(), FixtureWith({}));
    WriteBytes(install.OwnIni(), own);
    install.dialogs.Clear();
  }
}

TEST_F(Pending, TheReviewListsExactlyWhatTheWriteChangesInTheClientsWords) {
  // A list, flags, texts and the accounts, each shown as its control shows it, the file's
  // text beside where the control shows another.
  WriteBytes(Client(), FixtureWith({{"LvDefSelectPos=0", "LvDefSelectPos=1"}}));
  install.dialogs.AnswerText(install.clientDir.path());
  C<QPushButton>("comDir")->click();  // the reload reads the changed file
  install.dialogs.Clear();
  C<QComboBox>("cmbLvDefSelectPos")->setCurrentIndex(0);
  C<QCheckBox>("chkSendHelo")->setChecked(true);
  C<QLineEdit>("txtSendHelo")->setText("mail.example.jp");
  C<QListWidget>("lstMail")->item(7)->setCheckState(Qt::Checked);
  C<QComboBox>("cmbHeadEncoding")->setCurrentIndex(2);
  auto* accounts = C<QComboBox>("cmbAccount");
  accounts->setCurrentIndex(1);
  C<QCheckBox>("chkReplyTo")->setChecked(true);
  C<QLineEdit>("txtReplyTo")->setText("work@example.jp");
  accounts->setCurrentIndex(0);
  C<QCheckBox>("chkReplyTo")->setChecked(false);
  // Changed and changed back: not listed.
  C<QLineEdit>("txtBura")->setText("x");
  C<QLineEdit>("txtBura")->setText("、。");
  // Another program removes a key and sets a width to 0: the write would add the one and
  // repair the other, though nobody edited them.
  WriteBytes(Client(), FixtureWith({{"LvDefSelectPos=0", "LvDefSelectPos=1"},
                                    {"EVH_Cc=0", "; no EVH_Cc"},
                                    {"LvColSize-2=120", "LvColSize-2=0"}}));

  const std::vector<std::string> expected = {
      "未読が無い場合の選択位置(v0.8.4～) | LvDefSelectPos | 一番下のアイテム | 一番上のアイテム | "
      "1 → 0 | ",
      "ESMTPを使用する | ESMTP | 無効 | 有効 | 0 → 1 | ",
      "SMTPの HELO に付加する文字列を指定 >> | SendHelo | 無効 | mail.example.jp |  | ",
      "送信時のヘッダのエンコード方法 (v0.7.9～) >> | HeadEncoding | 7bit | BASE64 | 0 → 2 | ",
      "Cc | EVH_Cc | （なし） | 無効 | （なし） → 0 | ほかのプログラムの変更を戻す",
      "私用: 指定されていない場合に付加する Reply-To >> | [MAILBOX-0] ReplyTo | me@example.jp | "
      "無効 |  | ",
      "仕事: 指定されていない場合に付加する Reply-To >> | [MAILBOX-1] ReplyTo | 無効 | "
      "work@example.jp |  | ",
      "列幅 | LvColSize-2 | 0 | 120 |  | ほかのプログラムの変更を戻す",
  };
  // The window notices the change on disk by itself.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return Title() == caption + " *" + frmMain::kChangedOnDiskMark;
  })) << Title();
  EXPECT_EQ(Review(), expected);

  // The list is what the write changes: the keys differing in the written file.
  TempDir copy;
  WriteBytes(copy.File("Tavi.ini"), Bytes());
  install.dialogs.AnswerReview(true);            // the write asked for from the list
  install.dialogs.Answer(MsgResult::Overwrite);  // over the other program's change
  QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(
      DifferingKeys(copy.File("Tavi.ini"), Client()),
      (std::set<std::string>{"[GENERAL] LvDefSelectPos", "[GENERAL] ESMTP", "[GENERAL] SendHelo",
                             "[GENERAL] HeadEncoding", "[GENERAL] EVH_Cc", "[MAILBOX-0] ReplyTo",
                             "[MAILBOX-1] ReplyTo", "[GENERAL] LvColSize-2"}));
  EXPECT_EQ(Title(), caption);
  EXPECT_TRUE(Review().empty());
}

TEST_F(Pending, AResetsDefaultsArePendingUntilWrittenAndAReloadDropsTheEdits) {
  // The reset writes at once: nothing stays pending.
  install.dialogs.Answer(MsgResult::Yes);
  C<QPushButton>("comDef")->click();
  EXPECT_TRUE(MarkedTabs().empty());
  EXPECT_EQ(Title(), caption);
  // A reload replaces the edits with the file's values.
  C<QCheckBox>("chkViewAppClose")->setChecked(!C<QCheckBox>("chkViewAppClose")->isChecked());
  EXPECT_EQ(MarkedTabs(), std::vector<int>{4});
  install.dialogs.Clear();
  install.dialogs.AnswerText(install.clientDir.path());
  install.dialogs.Answer(MsgResult::No);
  C<QPushButton>("comDir")->click();
  EXPECT_TRUE(MarkedTabs().empty());
  EXPECT_EQ(Title(), caption);
}
