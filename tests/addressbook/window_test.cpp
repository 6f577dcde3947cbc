// The export and import buttons of page 8 on a real frmMain after start-up.
#include <QCheckBox>
#include <QPushButton>

#include "abtest.h"
#include "common/controls.h"
#include "support/install.h"

namespace {

// Presses the real export and import buttons of a started window and checks the files they leave
// in a test installation. Each test first writes the address books, then calls Start, queues the
// answers to the coming dialogs and only then clicks, because the handlers use up those answers
// while they run.
class AddressBookWindow : public ::testing::Test {
 protected:
  void Start() {
    window = install.StartWindow();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // Runs while the members are still alive; the window is null if the test ended before Start
    // created it.
    if (window) window->SuppressOwnSave = true;
  }
  std::string Client(const char* name) const { return install.clientDir.File(name); }
  void Click(const char* name) {
    auto* button = Control<QPushButton>(window.get(), name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }

  TestInstall install;
  // Declared after install and therefore destroyed before it, so the window never outlives the
  // installation it came from.
  std::unique_ptr<frmMain> window;
};

// Both books exist with different entries, so the CSV shows which one was read. In the old format
// To: supplies name and address, and Subject: the comment.
TEST_F(AddressBookWindow, ExportFollowsChkOldAddress) {
  WriteBytes(Client("Address.lst"), Sj("新 <new@example.jp>\tlst\r\n"));
  WriteBytes(Client("Address.dat"), Sj("To: 旧 <old@example.jp>\r\nSubject: dat\r\n.\r\n"));
  Start();
  auto* chkOldAddress = Control<QCheckBox>(window.get(), "chkOldAddress");
  ASSERT_NE(chkOldAddress, nullptr);
  const std::string csv = install.exeDir.File("out.csv");

  chkOldAddress->setChecked(true);
  install.dialogs.AnswerText(csv);
  Click("comAddtoCsv");
  EXPECT_EQ(ReadBytes(csv), Sj("表示名,電子メール アドレス,メモ\r\n旧,old@example.jp,dat\r\n"));
  ExpectLastMessage(install.dialogs, "エクスポートが完了しました", "Tavi カスタマイザ [成功]",
                    MsgIcon::Information);

  // The second export goes to the same path; the exact comparison shows that it replaces the
  // first.
  chkOldAddress->setChecked(false);
  install.dialogs.AnswerText(csv);
  Click("comAddtoCsv");
  EXPECT_EQ(ReadBytes(csv), Sj("表示名,電子メール アドレス,メモ\r\n新,new@example.jp,lst\r\n"));
}

TEST_F(AddressBookWindow, ImportReplacesTheBookWithTheShippedRecipes) {
  WriteBytes(Client("Address.lst"), "previous@example.jp\r\n");
  Start();
  install.dialogs.Answer(MsgResult::Yes);
  install.dialogs.AnswerText(Fixture("oe_japanese.csv"));
  install.dialogs.AnswerPreview(true);
  Click("comCsvtoAdd");
  EXPECT_EQ(ReadBytes(Client("Address.lst")), ReadBytes(Fixture("oe_expected.lst")));
  EXPECT_EQ(ReadBytes(Client("Address.lst.bak")), "previous@example.jp\r\n");
  // The first message is the one answered with Yes; its second button is the default.
  EXPECT_EQ(install.dialogs.Messages().front().defaultButton, MsgDefault::Button2);
  ExpectLastMessage(install.dialogs,
                    "インポートが完了しました\r\n\r\n3 件を書き込みました。\r\n以前のアドレス帳: " +
                        Client("Address.lst.bak"),
                    "Tavi カスタマイザ [成功]", MsgIcon::Information);
}

}  // namespace
