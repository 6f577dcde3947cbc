// The settings editor on a real frmMain after start-up: files byte for byte, buttons, guard.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "pages/pagekit.h"
#include "platform/x11windows.h"
#include "profile/privateprofile.h"
#include "settings_fixture.h"
#include "support/install.h"
#include "support/standin.h"
#include "support/xvfb.h"

namespace {

class Window : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& client) {
    // The profile has to be on disk before the window starts, because start-up loads it.
    WriteBytes(install.clientDir.File("Tavi.ini"), IniBytes(client));
    window = install.StartWindow();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // Set before the window member is destroyed, and skipped when a start failed and left no
    // window.
    if (window) window->SuppressOwnSave = true;
  }
  std::string Bytes() const { return ReadBytes(install.clientDir.File("Tavi.ini")); }
  std::string Stored(const std::string& key, const std::string& section = "GENERAL") const {
    return ReadIni(install.clientDir.File("Tavi.ini"), section, key, "<missing>");
  }
  template <class T>
  T* C(const char* name) {
    T* w = Control<T>(window.get(), name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QCheckBox* Chk(const char* name) { return C<QCheckBox>(name); }
  void Click(const char* name) { C<QPushButton>(name)->click(); }

  TestInstall install;
  // Declared after install, so the window goes away before the installation whose files it uses.
  std::unique_ptr<frmMain> window;
};

}  // namespace

TEST_F(Window, EveryCatalogueControlExistsWithItsKind) {
  Start({"[GENERAL]"});
  // Walks the editor's own table, so a renamed control or a wrong value form fails here under its
  // key rather than later as a setting that is not loaded or saved.
  for (const CatalogueEntry& e : kCatalogue) {
    const QString name = QString::fromUtf8(e.control);
    QWidget* w = Control<QWidget>(window.get(), name);
    ASSERT_NE(w, nullptr) << e.key;
    switch (e.form) {
      case ValueForm::Flag:
        // A flag with an entry number is one line of a check list; a negative entry means a check
        // box of its own.
        EXPECT_TRUE(e.entry >= 0 ? qobject_cast<QListWidget*>(w) != nullptr
                                 : qobject_cast<QCheckBox*>(w) != nullptr)
            << e.key;
        break;
      case ValueForm::OptionalText:
        EXPECT_NE(qobject_cast<QCheckBox*>(w), nullptr) << e.key;
        // An optional text needs two controls: the check box that switches it on and the text box
        // that holds it.
        EXPECT_NE(Control<QLineEdit>(window.get(), QString::fromUtf8(e.textBox)), nullptr) << e.key;
        break;
      case ValueForm::Text:
      case ValueForm::NumberText:
        EXPECT_NE(qobject_cast<QLineEdit*>(w), nullptr) << e.key;
        break;
      case ValueForm::Index:
      case ValueForm::Code:
        EXPECT_NE(qobject_cast<QComboBox*>(w), nullptr) << e.key;
        // Index and code values must come from the list, so their combo boxes take no typing,
        // unlike the ComboText ones below.
        EXPECT_FALSE(qobject_cast<QComboBox*>(w)->isEditable()) << e.key;
        break;
      case ValueForm::ComboText:
        ASSERT_NE(qobject_cast<QComboBox*>(w), nullptr) << e.key;
        EXPECT_TRUE(qobject_cast<QComboBox*>(w)->isEditable()) << e.key;
        EXPECT_EQ(qobject_cast<QComboBox*>(w)->count(), 8) << e.key;  // shipped suggestions
        break;
      case ValueForm::BitSet:
        break;
    }
  }
  for (const Interlock& row : kInterlocks) {
    EXPECT_NE(Control<QCheckBox>(window.get(), QString::fromUtf8(row.checkBox)), nullptr)
        << row.checkBox;
    for (auto c : row.controls)
      EXPECT_NE(Control<QWidget>(window.get(), QString::fromUtf8(c)), nullptr) << c;
  }
  EXPECT_EQ(C<QListWidget>("lstLvStyleEx")->count(), 15);
  EXPECT_EQ(C<QComboBox>("cmbLvStyle")->count(), 4);
  // The profile names no accounts, so the account list is empty and the Reply-To box has nothing
  // to edit.
  EXPECT_EQ(C<QComboBox>("cmbAccount")->count(), 0);
  EXPECT_FALSE(C<QLineEdit>("txtReplyTo")->isEnabled());
}

TEST_F(Window, WriteWithoutChangeNormalisesAndKeepsUnknownKeysByteForByte) {
  // Values that do not fit their setting stand beside an unknown key, an unknown section and a gap
  // in the column widths (there is no LvColSize-2), so one save shows how each is treated.
  const std::vector<std::string> client = {"[GENERAL]",
                                           "SaveMsg=2",
                                           "FontSize=abc",
                                           "LvAutoSort=7",
                                           "LvStyle=65",
                                           "LvStyleEx=4129",
                                           "FontName=ＭＳ Ｐゴシック",
                                           "ClientOwnKey=残す",
                                           "LvColSize-0=0",
                                           "LvColSize-1=",
                                           "LvColSize-3=90",
                                           "[Filter]",
                                           "Rule1=x"};
  Start(client);
  Click("comOK");
  // The save neither asks nor reports anything.
  EXPECT_TRUE(install.dialogs.calls.empty());
  const std::string once = Bytes();
  // Keys already in the file keep their places, and missing ones follow, starting with
  // DataFileDir. Invalid values are replaced: SaveMsg=2 becomes 0, FontSize=abc becomes empty. Of
  // the bit sets only some bits stay: 65 is 64 + 1 and becomes 1, 4129 is 4096 + 32 + 1 and
  // becomes 33. Column width 0 becomes 150, while an empty width is left alone.
  const std::string head =
      IniBytes({"[GENERAL]", "SaveMsg=0", "FontSize=", "LvAutoSort=-1", "LvStyle=1", "LvStyleEx=33",
                "FontName=ＭＳ Ｐゴシック", "ClientOwnKey=残す", "LvColSize-0=150",
                "LvColSize-1=", "LvColSize-3=90", "DataFileDir="});
  EXPECT_EQ(once.substr(0, head.size()), head);
  // The missing column width is added after the catalogue keys, still inside [GENERAL] and ahead
  // of the next section, which is carried over unchanged.
  const std::string tail = IniBytes({"EVH_ReplyTo=0", "LvColSize-2=120", "[Filter]", "Rule1=x"});
  ASSERT_GE(once.size(), tail.size());
  EXPECT_EQ(once.substr(once.size() - tail.size()), tail);
  for (const CatalogueEntry& e : kCatalogue) EXPECT_NE(Stored(std::string(e.key)), "<missing>");
  // The first save leaves only normalised values, so a second one must reproduce the file exactly.
  Click("comOK");
  EXPECT_EQ(Bytes(), once);
}

TEST_F(Window, AccountsEditSwitchAndSave) {
  // MailBoxCnt is 3 although four account sections exist. The fourth lies beyond the count: it is
  // not listed and must come through the save untouched.
  Start({"[GENERAL]", "MailBoxCnt=3", "[MAILBOX-0]", "Name=a", "ReplyTo=a@example.jp",
         "[MAILBOX-1]", "Name=b", "[MAILBOX-2]", "Name=c", "ReplyTo=c@example.jp", "[MAILBOX-3]",
         "Name=d", "ReplyTo=d@example.jp"});
  auto* accounts = C<QComboBox>("cmbAccount");
  auto* text = C<QLineEdit>("txtReplyTo");
  ASSERT_EQ(accounts->count(), 3);
  EXPECT_TRUE(text->isEnabled());
  accounts->setCurrentIndex(1);
  // The second account has no ReplyTo, so selecting it leaves the text box greyed out.
  EXPECT_FALSE(text->isEnabled());
  Chk("chkReplyTo")->setChecked(true);
  text->setText("b@example.jp");
  // Switching accounts must store the edit just made; coming back to the second account below
  // shows it again before anything is written to disk.
  accounts->setCurrentIndex(2);
  Chk("chkReplyTo")->setChecked(false);
  accounts->setCurrentIndex(1);
  EXPECT_EQ(text->text(), "b@example.jp");
  Click("comOK");
  const std::string bytes = Bytes();
  // Compares from the first account section to the end of the file, leaving out the keys the save
  // adds to [GENERAL]. An unticked Reply-To is written as an empty value; the key is not removed.
  EXPECT_EQ(bytes.substr(bytes.find("[MAILBOX-0]")),
            IniBytes({"[MAILBOX-0]", "Name=a", "ReplyTo=a@example.jp", "[MAILBOX-1]", "Name=b",
                      "ReplyTo=b@example.jp", "[MAILBOX-2]", "Name=c", "ReplyTo=", "[MAILBOX-3]",
                      "Name=d", "ReplyTo=d@example.jp"}));
  EXPECT_TRUE(install.dialogs.calls.empty());
}

TEST_F(Window, InterlocksHoldAfterStartUpAndOnClick) {
  Start({"[GENERAL]", "TrayIconToggle=0", "StartHide=1", "EditApp=", "EditAppCmdLine=%1",
         "ViewApp=/usr/bin/less", "ViewAppCmdLine=%1", "DataFileDir="});
  EXPECT_FALSE(Chk("chkStartHide")->isEnabled());
  // Greying out does not clear the setting: StartHide=1 stays ticked while the tray option it
  // depends on is off.
  EXPECT_TRUE(Chk("chkStartHide")->isChecked());
  // An empty EditApp leaves its check box off, which disables both the command line check box and
  // the text box behind it, although the profile does hold a command line.
  EXPECT_FALSE(Chk("chkEditAppCmdLine")->isEnabled());
  EXPECT_FALSE(C<QLineEdit>("txtEditAppCmdLine")->isEnabled());
  EXPECT_FALSE(C<QLineEdit>("txtDataFileDir")->isEnabled());
  EXPECT_FALSE(C<QPushButton>("comDataFileDir")->isEnabled());
  EXPECT_TRUE(C<QLineEdit>("txtViewAppCmdLine")->isEnabled());
  EXPECT_TRUE(C<QWidget>("txtViewFileHeaderPre")->isEnabled());
  // The command line box depends on two check boxes. Switching off the outer one greys it out
  // while the inner one stays ticked, so switching the outer one on again is enough to bring it
  // back.
  Chk("chkViewApp")->setChecked(false);
  EXPECT_FALSE(C<QLineEdit>("txtViewAppCmdLine")->isEnabled());
  EXPECT_FALSE(C<QWidget>("txtViewFileHeaderPre")->isEnabled());
  Chk("chkViewApp")->setChecked(true);
  EXPECT_TRUE(C<QLineEdit>("txtViewAppCmdLine")->isEnabled());
  Chk("chkTimeZone")->setChecked(true);
  EXPECT_TRUE(C<QComboBox>("cmbTimezone")->isEnabled());
  Chk("chkTimeZone")->setChecked(false);
  EXPECT_FALSE(C<QComboBox>("cmbTimezone")->isEnabled());
}

TEST_F(Window, ResetAsksAndWritesTheDefaults) {
  Start(
      {"[GENERAL]", "MailBoxCnt=1", "SaveMsg=0", "[MAILBOX-0]", "Name=a", "ReplyTo=a@example.jp"});
  // The answer must be queued before the click, because the question is asked while the click is
  // being handled.
  install.dialogs.Answer(MsgResult::Yes);
  Click("comDef");
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  EXPECT_EQ(install.dialogs.calls[0].title, "Tavi カスタマイザ [設定リセット]");
  // No click on comOK follows: the reset itself writes the file. It empties the account's Reply-To
  // but leaves its name alone.
  EXPECT_EQ(Stored("SaveMsg"), "1");
  EXPECT_EQ(Stored("HeadEncoding"), "2");
  EXPECT_EQ(Stored("ReplyTo", "MAILBOX-0"), "");
  EXPECT_EQ(Stored("Name", "MAILBOX-0"), "a");
}

TEST_F(Window, ReloadMovesToTheChosenFolder) {
  Start({"[GENERAL]", "MailBoxCnt=1", "[MAILBOX-0]", "Name=a", "ReplyTo=a@example.jp"});
  TempDir other;
  WriteBytes(other.File("Tavi.ini"), IniBytes({"[GENERAL]", "SendHelo=other.example.jp"}));
  // An empty answer stands for a cancelled folder choice, after which the target folder must be
  // the same as before.
  install.dialogs.AnswerText("");
  Click("comDir");
  EXPECT_EQ(window->Target.ClientFolder, install.ClientFolder());
  install.dialogs.AnswerText(other.path());
  Click("comDir");
  ASSERT_EQ(install.dialogs.calls.size(), 2u);
  // The folder request starts at the current client folder, which the cancelled first try did not
  // move.
  EXPECT_EQ(install.dialogs.calls[1].folder.startFolder, install.clientDir.path());
  EXPECT_EQ(window->windowTitle().toStdString(), "カスタマイズ対象 " + other.File("Tavi.ini"));
  EXPECT_EQ(C<QLineEdit>("txtSendHelo")->text(), "other.example.jp");
  // The new profile has no accounts, so those of the old folder must be gone from the list.
  EXPECT_EQ(C<QComboBox>("cmbAccount")->count(), 0);
  Click("comOK");
  // Nothing of the earlier client's accounts may leak into the newly chosen file. The search is
  // case-sensitive, so it finds section names such as [MAILBOX-0] but not the key MailBoxCnt.
  EXPECT_EQ(ReadBytes(other.File("Tavi.ini")).find("MAILBOX"), std::string::npos);
}

TEST_F(Window, ColumnRepairAndFontButtons) {
  Start({"[GENERAL]", "LvColSize-0=500", "FontName=IPAGothic", "FontSize="});
  // The repair writes to the file at once, without comOK: the width 500 is replaced by 150, and
  // the missing fourth width is added as 60.
  Click("comColumHead");
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  EXPECT_EQ(install.dialogs.calls[0].text, "修復は成功しました");
  EXPECT_EQ(Stored("LvColSize-0"), "150");
  EXPECT_EQ(Stored("LvColSize-3"), "60");

  // Drops the recorded repair message, so the count below covers the font button alone.
  install.dialogs.Clear();
  FontResponse answer;
  answer.faceName = "IPAMincho";
  answer.height = -18;
  install.dialogs.AnswerFont(answer);
  Click("comFontName");
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  EXPECT_EQ(install.dialogs.calls[0].font.faceName, "IPAGothic");
  // The empty FontSize opens the dialog at height 12, which is 9 points at 96 dots per inch.
  EXPECT_EQ(install.dialogs.calls[0].font.height, 12);
  EXPECT_EQ(C<QLineEdit>("txtFontName")->text(), "IPAMincho");
  // The height returned is turned back into points: 18 * 72 / 96 = 13.5, rounded to 14.
  EXPECT_EQ(C<QLineEdit>("txtFontSize")->text(), "14");
}

TEST_F(Window, WriteResetAndRepairAreRefusedWhileTheClientRuns) {
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb could not be started";
  Start({"[GENERAL]", "SaveMsg=2", "LvColSize-0=0"});
  ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
  TempDir programs;
  {
    // The client lives in an inner block, so it is gone before DISPLAY is unset; the folder
    // holding its program is declared outside and outlives it.
    StandInClient client(xvfb.Display(), programs.File("Tavi.exe"));
    // The clicks must wait until the client's window is up, or the running check could come too
    // early and find nothing.
    ASSERT_TRUE(client.WaitForWindow("Tavi"));
    const std::string before = Bytes();
    Click("comOK");
    Click("comDef");
    Click("comColumHead");
    EXPECT_EQ(Bytes(), before);
    const auto messages = install.dialogs.Messages();
    // One message for each button, all with the process title: the reset is refused before it gets
    // to ask its own question.
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& m : messages) EXPECT_EQ(m.title, "Tavi カスタマイザ [プロセス]");
  }
  ::unsetenv("DISPLAY");
}

TEST_F(Window, CloseAnsweredSaveWhileTheClientRunsKeepsTheWindowAndTheFile) {
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb could not be started";
  Start({"[GENERAL]", "SaveMsg=0"});
  // The tool's own settings file is compared too, because a refused close must not save that one
  // either.
  const std::string own = ReadBytes(install.OwnIni());
  ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
  TempDir programs;
  {
    StandInClient client(xvfb.Display(), programs.File("Tavi.exe"));
    ASSERT_TRUE(client.WaitForWindow("Tavi"));
    // Creates an unsaved change, without which closing would have no reason to ask.
    C<QListWidget>("lstSave")->item(0)->setCheckState(Qt::Checked);
    const std::string before = Bytes();
    // Answers the save question with Yes; the save that follows is what the running client blocks.
    install.dialogs.Answer(MsgResult::Yes);
    window->show();
    // QWidget::close returns false when the close event is ignored, so the window stays open with
    // the edit still in it.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(ReadBytes(install.OwnIni()), own);
    const auto messages = install.dialogs.Messages();
    // First the save question, then the refusal. The order shows that the running check comes
    // after the answer.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].buttons, MsgButtons::SaveDiscardCancel);
    EXPECT_EQ(messages[1].title, "Tavi カスタマイザ [プロセス]");
  }
  ::unsetenv("DISPLAY");
}

TEST_F(Window, EachCheckBoxGreysOutExactlyItsOwnFields) {
  // The table as the pages are meant to work, written out here rather than taken from the
  // editor, so a wrong row in the editor's own table shows up.
  struct Row {
    const char* checkBox;
    std::vector<const char*> fields;
  };
  // A nested dependency appears in both rows: chkViewApp lists txtViewAppCmdLine as well as the
  // inner check box, because switching off either one greys the text box.
  const Row rows[] = {
      {"chkDataFileDir", {"txtDataFileDir", "comDataFileDir"}},
      {"chkNewMailSoundFile",
       {"txtNewMailSoundFile", "comNewMailSoundFile", "comNewMailSoundFile_P"}},
      {"chkExecEndSoundFile",
       {"txtExecEndSoundFile", "comExecEndSoundFile", "comExecEndSoundFile_P"}},
      {"chkLvFontName", {"txtLvFontName", "txtLvFontSize", "comLvFontName"}},
      {"chkDateFormat", {"txtDateFormat", "comDateFormat"}},
      {"chkTimeFormat", {"txtTimeFormat", "comTimeFormat"}},
      {"chkTimeZone", {"txtTimeZone", "cmbTimezone", "comTimeZone"}},
      {"chkTrayIconToggle", {"chkStartHide"}},
      {"chkSendHelo", {"txtSendHelo"}},
      {"chkReSubject", {"txtReSubject"}},
      {"chkReplyTo", {"txtReplyTo"}},
      {"chkViewApp",
       {"txtViewApp", "comViewApp", "chkViewAppCmdLine", "txtViewFileSuffix", "txtViewFileHeader",
        "comViewFileHeader", "txtViewFileHeaderPre", "chkDefViewApp", "chkViewAppClose",
        "txtViewAppCmdLine"}},
      {"chkViewAppCmdLine", {"txtViewAppCmdLine"}},
      {"chkEditApp",
       {"txtEditApp", "comEditApp", "chkEditAppCmdLine", "chkDefEditApp", "txtEditFileSuffix",
        "txtEditAppCmdLine"}},
      {"chkEditAppCmdLine", {"txtEditAppCmdLine"}},
      {"chkURLApp", {"txtURLApp", "comURLApp"}},
  };
  Start({"[GENERAL]"});
  // Gathers every widget on the six pages, not just the fields in the table, so a check box that
  // greys out something extra is noticed too.
  QList<QWidget*> all;
  for (int page = 0; page <= 5; ++page)
    all +=
        Control<QWidget>(window.get(), pages::Indexed("picTable", page))->findChildren<QWidget*>();
  auto enabledNames = [&all] {
    std::set<std::string> names;
    for (QWidget* w : all)
      if (w->isEnabled() && !w->objectName().isEmpty()) names.insert(w->objectName().toStdString());
    return names;
  };
  // All boxes are ticked first. Otherwise a field held back by another check box would be missing
  // from the baseline.
  for (const Row& row : rows) Chk(row.checkBox)->setChecked(true);
  const std::set<std::string> allOn = enabledNames();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.checkBox);
    Chk(row.checkBox)->setChecked(false);
    std::set<std::string> expected = allOn;
    // erase returns 1 only if the field was enabled in the baseline, so a misspelt or permanently
    // disabled field fails here.
    for (const char* field : row.fields) EXPECT_EQ(expected.erase(field), 1u) << field;
    // Comparing whole sets catches both a field that stays enabled and one that is greyed out
    // without being listed.
    EXPECT_EQ(enabledNames(), expected);
    Chk(row.checkBox)->setChecked(true);
    // Ticking the box again must restore everything, which also gives the next row a clean start.
    EXPECT_EQ(enabledNames(), allOn);
  }
}

TEST_F(Window, LoadedTextsShowFromTheirFirstCharacter) {
  // Far longer than the box is wide; QLineEdit::setText leaves the cursor at the end, which would
  // scroll the start of such a text out of view.
  const std::string longPath = "/home/user/" + std::string(120, 'm') + "/viewer";
  Start({"[GENERAL]", "ViewApp=" + longPath, "MailBoxCnt=1", "[MAILBOX-0]", "Name=a",
         "ReplyTo=山田 太郎 <taro.yamada.very.long.address@example.jp>"});
  for (const char* name : {"txtViewApp", "txtReplyTo"}) {
    auto* box = C<QLineEdit>(name);
    // An empty box has its cursor at 0 anyway, so the position check needs some text to be worth
    // anything.
    EXPECT_FALSE(box->text().isEmpty()) << name;
    EXPECT_EQ(box->cursorPosition(), 0) << name;
  }
}

namespace {

// Values a Linux editor or another tool can leave in Tavi.ini: UTF-8 ("メール", "€"), pairs
// and single bytes CP932 does not define, lone lead bytes at the end and inside a value.
const std::string kUtf8Folder = "/home/user/\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB";
const std::string kInvalidPair = "Re\x81\xFF\x80:";
const std::string kLoneLeadAtEnd = "host.example.jp\x81";
// The last literal is split in two because a hex escape takes in every hex digit that follows:
// joined up, the b of "bom" would become part of the escape.
const std::string kOtherOddValues[] = {"a\x81 b", "\x80\xA0\xFD", "\xE2\x82\xAC uro",
                                       "\xEF\xBB\xBF"
                                       "bom"};

// A Tavi.ini whose sixty keys already hold values in their saved form, the texts among
// them odd bytes, so that a save without a change has nothing to normalise.
std::string OddBytesClientIni() {
  std::string text = "[GENERAL]\r\nMailBoxCnt=2\r\n";
  // Counts the texts that have no odd value of their own, so they take the four values above in
  // turn and the fifth starts again with the first.
  std::size_t next = 0;
  for (const CatalogueEntry& e : kCatalogue) {
    std::string value;
    switch (e.form) {
      case ValueForm::Flag:
      case ValueForm::Index:
        value = "1";
        break;
      case ValueForm::NumberText:
        value = "9";
        break;
      case ValueForm::Code:
        // Every number here has to be one that a save leaves as it is; a value outside a setting's
        // choices would be normalised and spoil the byte comparison.
        value = e.key == "HeadEncoding" || e.key == "BodyEncoding" ? "2" : "128";
        break;
      case ValueForm::BitSet:
        value = e.key == "LvStyle" ? "9" : "33";
        break;
      case ValueForm::Text:
      case ValueForm::OptionalText:
      case ValueForm::ComboText:
        if (e.key == "DataFileDir")
          value = kUtf8Folder;
        else if (e.key == "ReSubject")
          value = kInvalidPair;
        else if (e.key == "SendHelo")
          value = kLoneLeadAtEnd;
        else
          value = kOtherOddValues[next++ % std::size(kOtherOddValues)];
        break;
    }
    text += std::string(e.key) + "=" + value + "\r\n";
  }
  // All four widths are present and not zero, because a save fills in a missing width and replaces
  // a zero one.
  for (int i = 0; i < 4; ++i) text += "LvColSize-" + std::to_string(i) + "=100\r\n";
  text += "ClientOwn=\xFF\xFE\r\n";
  text += "[MAILBOX-0]\r\nName=a\r\nReplyTo=\xE5\xB1\xB1\xE7\x94\xB0 <y@example.jp>\r\n";
  text += "[MAILBOX-1]\r\nName=b\r\nReplyTo=b@example.jp\x81\r\n";
  return text;
}

// Replaces the first match only. If the text is not found, the test is marked as failed and the
// input comes back unchanged, so callers pass a whole line with its line end to hit the right
// place.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST_F(Window, ValuesShownAndNotEditedKeepTheirBytes) {
  const std::string original = OddBytesClientIni();
  // Written directly instead of through Start, whose lines are converted from UTF-8 to CP932 and
  // could not carry these bytes.
  WriteBytes(install.clientDir.File("Tavi.ini"), original);
  window = install.StartWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(Chk("chkDataFileDir")->isChecked());
  EXPECT_TRUE(Chk("chkSendHelo")->isChecked());
  // The box cannot show the lone lead byte at the end. What is displayed therefore differs from
  // what is stored, and a save that wrote the displayed text back would lose the byte.
  EXPECT_EQ(C<QLineEdit>("txtSendHelo")->text(), "host.example.jp");
  Click("comOK");
  EXPECT_TRUE(install.dialogs.calls.empty());
  EXPECT_EQ(Bytes(), original);

  // An edit of one box changes that value alone; the other odd values keep their bytes.
  C<QLineEdit>("txtReSubject")->setText("Re:");
  Click("comOK");
  std::string expected =
      Replaced(original, "ReSubject=" + kInvalidPair + "\r\n", "ReSubject=Re:\r\n");
  EXPECT_EQ(Bytes(), expected);
  // So does an edit of one account's Reply-To.
  C<QComboBox>("cmbAccount")->setCurrentIndex(1);
  C<QLineEdit>("txtReplyTo")->setText("b2@example.jp");
  // Going back to the first account makes the editor take over the edit of the second before the
  // save.
  C<QComboBox>("cmbAccount")->setCurrentIndex(0);
  Click("comOK");
  // The edited value is written from the box, so the odd byte it ended with is gone, while the
  // first account keeps its bytes.
  expected = Replaced(expected, "ReplyTo=b@example.jp\x81\r\n", "ReplyTo=b2@example.jp\r\n");
  EXPECT_EQ(Bytes(), expected);

  // A reload shows the file again; a save after it changes nothing.
  install.dialogs.AnswerText(install.clientDir.path());
  Click("comDir");
  Click("comOK");
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(Window, ResetWritesTheDefaultsWithTheirBytes) {
  const std::string definition = install.exeDir.File("TaviCust.opt");
  // The defaults are put into the definition file of the test's own installation before the window
  // starts.
  ASSERT_TRUE(WritePrivateProfileBytes("Default", "ReSubject", kInvalidPair, definition));
  ASSERT_TRUE(WritePrivateProfileBytes("Default", "DataFileDir", kUtf8Folder, definition));
  // Both keys begin with values other than the defaults, so the reset has something to change.
  Start({"[GENERAL]", "ReSubject=Re:", "DataFileDir="});
  install.dialogs.Answer(MsgResult::Yes);
  Click("comDef");
  const std::string ini = install.clientDir.File("Tavi.ini");
  // Read as bytes, because the defaults hold sequences that are not valid CP932 and might not
  // survive a conversion to text.
  EXPECT_EQ(GetPrivateProfileBytes("GENERAL", "ReSubject", "<missing>", 1024, ini), kInvalidPair);
  EXPECT_EQ(GetPrivateProfileBytes("GENERAL", "DataFileDir", "<missing>", 1024, ini), kUtf8Folder);
}
