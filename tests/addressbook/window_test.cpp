// The export and import buttons of page 8 on a real frmMain after start-up.
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#include "abtest.h"
#include "addressbook/otherbooks.h"
#include "dialogs/controls.h"
#include "dialogs/importpreviewdialog.h"
#include "support/install.h"

namespace {

// Clicks the address book buttons and judges them by the bytes left on disk and the closing
// message. A test writes the client's book files, calls Start to build the window over them,
// queues the dialog answers and only then calls Click. The click runs the whole export or import
// before it returns, so the files can be read on the next line.
class AddressBookWindow : public ::testing::Test {
 protected:
  void Start() {
    window = install.StartWindow();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // Must happen here, while the window still lives: TearDown runs before the fixture's members
    // are destroyed. The window is null when Start failed.
    if (window) window->SuppressOwnSave = true;
  }
  std::string Client(const char* name) const { return install.clientDir.File(name); }
  void Click(const char* name) {
    auto* button = Control<QPushButton>(window.get(), name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }

  TestInstall install;
  // Declared after install, so it is destroyed first, while the folders and scripted dialogs it
  // uses still exist.
  std::unique_ptr<frmMain> window;
};

TEST_F(AddressBookWindow, ExportFollowsChkOldAddress) {
  // The two books hold different people, so the exported row tells which file was read.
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
  EXPECT_EQ(install.dialogs.Messages().front().defaultButton, MsgDefault::Button2);
  ExpectLastMessage(install.dialogs,
                    "インポートが完了しました\r\n\r\n3 件を書き込みました。\r\n以前のアドレス帳: " +
                        Client("Address.lst.bak"),
                    "Tavi カスタマイザ [成功]", MsgIcon::Information);
}

// A vCard whose note is 32 MB, through the window: the file is read and the book written
// behind the progress dialog, the book gets the whole note, and the preview's table the first
// 512 characters and the mark.
TEST_F(AddressBookWindow, AHugeNoteIsImportedWholeAndPreviewedCut) {
  WriteBytes(Client("Address.lst"), "previous@example.jp\r\n");
  // One round adds 6 bytes of UTF-8, so the loop stops at 33,554,436 bytes, the first multiple of
  // 6 not below 32 MiB.
  std::string note;
  while (note.size() < (32u << 20)) note += "メモ";
  const std::string card = install.exeDir.File("big.vcf");
  WriteBytes(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田\r\nEMAIL:taro@example.jp\r\nNOTE:" +
                       note + "\r\nEND:VCARD\r\n");
  Start();
  install.dialogs.Answer(MsgResult::Yes);
  install.dialogs.AnswerText(card);
  install.dialogs.AnswerPreview(true);
  Click("comCsvtoAdd");
  EXPECT_EQ(ReadBytes(Client("Address.lst")), Sj("山田 <taro@example.jp>\t" + note + "\r\n"));
  EXPECT_EQ(install.dialogs.progress.size(), 2u);
  const ImportPreview* preview = nullptr;
  for (const DialogCall& c : install.dialogs.calls)
    if (c.kind == "ImportPreview") preview = &c.preview;
  ASSERT_NE(preview, nullptr);
  // The scripted dialogs only record the preview, so the real dialog is built from that record to
  // see its table.
  ImportPreviewDialog dialog(*preview, window.get());
  ASSERT_EQ(dialog.entries()->rowCount(), 1);
  // Each character of the note takes 3 bytes, so 512 * 3 = 1536 bytes are exactly 512 characters
  // and the cut splits none.
  EXPECT_EQ(dialog.entries()->item(0, 1)->text().toStdString(),
            note.substr(0, 512 * 3) + kPreviewCut);
  ExpectLastMessage(install.dialogs,
                    "インポートが完了しました\r\n\r\n1 件を書き込みました。\r\n以前のアドレス帳: " +
                        Client("Address.lst.bak"),
                    "Tavi カスタマイザ [成功]", MsgIcon::Information);
}

}  // namespace
