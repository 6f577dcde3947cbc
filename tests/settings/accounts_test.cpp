// Per-account Reply-To: the three lists, switching accounts, saving, reset and reload.
#include "settings_fixture.h"

namespace {
// The count says three, but four sections follow: [MAILBOX-3] lies past the end and is there to
// show that neither a save nor a reset touches it. The other three cover a full account (0), one
// with no ReplyTo line (1) and one with an empty ReplyTo and no Name (2).
const std::vector<std::string> kThreeAccounts = {"[GENERAL]",
                                                 "MailBoxCnt=3",
                                                 "[MAILBOX-0]",
                                                 "Name=仕事",
                                                 "ReplyTo=work@example.jp",
                                                 "[MAILBOX-1]",
                                                 "Name=自宅",
                                                 "[MAILBOX-2]",
                                                 "ReplyTo=",
                                                 "[MAILBOX-3]",
                                                 "Name=old",
                                                 "ReplyTo=old@example.jp"};
}  // namespace

using Accounts = EditorTest;

// The check box has no key of its own, its state follows from the ReplyTo text. Account 0 has an
// address, so the box is ticked and the text enabled; account 1 has no ReplyTo line, so the box is
// off and the text empty and disabled.
TEST_F(Accounts, LoadShowsTheFirstAccount) {
  WriteClient(kThreeAccounts);
  editor->LoadSettings(false);
  QComboBox* accounts = Cmb("cmbAccount");
  ASSERT_EQ(accounts->count(), 3);
  EXPECT_EQ(accounts->itemText(0).toStdString(), "仕事");
  // Account 2 has no Name line and still gets an entry, an empty one, because the position in the
  // list is the account number.
  EXPECT_EQ(accounts->itemText(2), "");
  EXPECT_EQ(accounts->currentIndex(), 0);
  EXPECT_TRUE(Chk("chkReplyTo")->isChecked());
  EXPECT_TRUE(Txt("txtReplyTo")->isEnabled());
  EXPECT_EQ(Txt("txtReplyTo")->text().toStdString(), "work@example.jp");
  accounts->setCurrentIndex(1);
  EXPECT_FALSE(Chk("chkReplyTo")->isChecked());
  EXPECT_FALSE(Txt("txtReplyTo")->isEnabled());
  EXPECT_EQ(Txt("txtReplyTo")->text(), "");
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Accounts, EditSwitchAndSwitchBackThenSave) {
  WriteClient(kThreeAccounts);
  editor->LoadSettings(false);
  QComboBox* accounts = Cmb("cmbAccount");
  accounts->setCurrentIndex(1);
  Chk("chkReplyTo")->setChecked(true);
  Txt("txtReplyTo")->setText("home@example.jp");
  // Leaving account 1 has to keep its edited boxes in memory before account 0's values replace
  // them on the page; nothing has been saved yet.
  accounts->setCurrentIndex(0);
  EXPECT_EQ(Txt("txtReplyTo")->text().toStdString(), "work@example.jp");
  Chk("chkReplyTo")->setChecked(false);  // account 0 off: its text stays in memory
  accounts->setCurrentIndex(1);
  EXPECT_TRUE(Chk("chkReplyTo")->isChecked());
  EXPECT_EQ(Txt("txtReplyTo")->text().toStdString(), "home@example.jp");
  ASSERT_TRUE(editor->SaveSettings());

  const std::string bytes = Bytes();
  const std::string mailbox = bytes.substr(bytes.find(IniBytes({"[MAILBOX-0]"})));
  // The text runs to the end of the file, so extra lines or a changed order fail too. Account 0 is
  // off and gets an empty ReplyTo, account 1 gains a line at the end of its section, and account 2
  // gets no Name line.
  EXPECT_EQ(mailbox, IniBytes({"[MAILBOX-0]", "Name=仕事", "ReplyTo=", "[MAILBOX-1]", "Name=自宅",
                               "ReplyTo=home@example.jp", "[MAILBOX-2]", "ReplyTo=", "[MAILBOX-3]",
                               "Name=old", "ReplyTo=old@example.jp"}));
  // Account 0's text stayed in memory, and shows again when the account is chosen.
  accounts->setCurrentIndex(0);
  EXPECT_EQ(Txt("txtReplyTo")->text().toStdString(), "work@example.jp");
  Chk("chkReplyTo")->setChecked(true);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("ReplyTo", "MAILBOX-0"), "work@example.jp");
}

TEST_F(Accounts, ResetKeepsNamesAndEmptiesEveryReplyTo) {
  WriteClient(kThreeAccounts);
  editor->LoadSettings(false);
  dialogs.Answer(MsgResult::Yes);
  editor->comDef_Click();
  // Account 1 starts without a ReplyTo line. An empty string here, not "<missing>", shows that the
  // reset wrote one for it.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Stored("ReplyTo", "MAILBOX-" + std::to_string(n)), "") << n;
  EXPECT_EQ(Stored("Name", "MAILBOX-0"), "仕事");
  EXPECT_EQ(Stored("ReplyTo", "MAILBOX-3"), "old@example.jp");
  EXPECT_EQ(Cmb("cmbAccount")->count(), 3);
  EXPECT_FALSE(Chk("chkReplyTo")->isChecked());
}

TEST_F(Accounts, WithoutAccountCountNoAccountSectionIsWritten) {
  // The editor is the same in each round. The first count stands for no MailBoxCnt line, and the
  // last is the smallest 32-bit int, for which count - 1 would overflow.
  for (const char* count :
       {"", "MailBoxCnt=0", "MailBoxCnt=-2", "MailBoxCnt=x", "MailBoxCnt=-2147483648"}) {
    std::vector<std::string> lines = {"[GENERAL]"};
    if (*count) lines.push_back(count);
    lines.insert(lines.end(), {"[MAILBOX-0]", "Name=a", "ReplyTo=a@example.jp"});
    WriteClient(lines);
    editor->LoadSettings(false);
    EXPECT_EQ(Cmb("cmbAccount")->count(), 0) << count;
    EXPECT_FALSE(Txt("txtReplyTo")->isEnabled());
    ASSERT_TRUE(editor->SaveSettings());
    EXPECT_EQ(Stored("ReplyTo", "MAILBOX-0"), "a@example.jp");
    EXPECT_EQ(Bytes().find("MAILBOX-1"), std::string::npos);
  }
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Accounts, ReloadOfAnotherClientWithoutAccountsEmptiesTheLists) {
  WriteClient(kThreeAccounts);
  editor->LoadSettings(false);
  TempDir other;
  WriteBytes(other.File("Tavi.ini"), IniBytes({"[GENERAL]", "SaveMsg=1"}));
  // comDir_Click gets this folder as the user's choice, so the save further down goes to the other
  // client's file.
  nextFolder = other.path();
  editor->comDir_Click();
  EXPECT_EQ(target.ClientIniPath, other.File("Tavi.ini"));
  EXPECT_EQ(Cmb("cmbAccount")->count(), 0);
  EXPECT_FALSE(Chk("chkReplyTo")->isChecked());
  EXPECT_EQ(Txt("txtReplyTo")->text(), "");
  EXPECT_FALSE(Txt("txtReplyTo")->isEnabled());
  // No account is left in memory: text typed now is saved for none.
  Txt("txtReplyTo")->setText("typed@example.jp");
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(ReadBytes(other.File("Tavi.ini")).find("MAILBOX"), std::string::npos);
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Accounts, SwitchingWithoutListsShowsTheError) {
  editor->LoadSettings(false);
  // The handler is called directly, because without accounts the combo box has no entry to switch
  // to.
  editor->cmbAccount_Click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "アカウントを切り替えられませんでした");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [Error]");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
}

TEST_F(Accounts, HugeCountIsCapped) {
  WriteClient({"[GENERAL]", "MailBoxCnt=2147483647", "[MAILBOX-0]", "Name=a"});
  editor->LoadSettings(false);
  // 2147483647 is the largest 32-bit int. The file holds section 0 alone, so the cap, not the
  // number of sections, sets the length.
  EXPECT_EQ(Cmb("cmbAccount")->count(), 1000);
  EXPECT_EQ(Cmb("cmbAccount")->itemText(0), "a");
}
