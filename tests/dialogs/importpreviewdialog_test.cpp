// The import preview dialog: what it shows, its safe default, its answers, in both palettes.
#include "dialogs/importpreviewdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

#include "shell/appidentity.h"
#include "support/envvar.h"

namespace {

// Seven entries are counted but only three are listed, so a test can tell the count in the summary
// from the number of table rows. Nothing is set for adding, encodings or rereading; tests that
// need those fill them in on their copy.
ImportPreview SamplePreview() {
  ImportPreview p;
  p.title = "Tavi カスタマイザ [インポートの確認]";
  p.entries = 7;
  // One row each for a plain name, a quoted name with a comma, and a bare address with an empty
  // note. The second note has a line break, to show how the table puts it on one line.
  p.first = {{"山田 太郎 <taro@example.jp>", "友人"},
             {"\"Doe, John\" <john@example.com>", "1行目\n2行目"},
             {"bare@example.jp", ""}};
  p.format = "Thunderbird";
  p.encoding = "UTF-8 (BOM)";
  p.bookPath = "/home/user/Tavi/Address.lst";
  return p;
}

// Restores the application's palette and style after a test that changes them.
class PaletteKeeper {
 public:
  // The style is kept by name, not by pointer, because QApplication deletes the old style object
  // when another is set.
  PaletteKeeper() : palette_(QApplication::palette()), style_(QApplication::style()->name()) {}
  ~PaletteKeeper() {
    QApplication::setStyle(style_);
    // The palette goes back last, so that nothing the style switch does to the palette remains.
    QApplication::setPalette(palette_);
  }

 private:
  QPalette palette_;
  QString style_;
};

TEST(ImportPreviewDialog, ShowsCountFormatEncodingAndTheFirstEntries) {
  PaletteKeeper keeper;
  // The default palette has to come first: the dark one, once applied, stays on the application
  // until keeper is destroyed at the end of the test.
  for (const char* palette : {"default", "dark"}) {
    if (std::string(palette) == "dark") {
      EnvVar dark("TAVICUST_PALETTE", "dark");
      ASSERT_TRUE(ApplyPaletteFromEnvironment());
    }
    const ImportPreview preview = SamplePreview();
    ImportPreviewDialog dialog(preview, nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), preview.title);
    const std::string summary = dialog.summary()->text().toStdString();
    for (const char* part : {"7 件", "Thunderbird", "UTF-8 (BOM)", "/home/user/Tavi/Address.lst"})
      EXPECT_NE(summary.find(part), std::string::npos) << part << " in " << summary;
    QTableWidget* table = dialog.entries();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text().toStdString(), "山田 太郎 <taro@example.jp>");
    EXPECT_EQ(table->item(0, 1)->text().toStdString(), "友人");
    EXPECT_EQ(table->item(1, 0)->text().toStdString(), "\"Doe, John\" <john@example.com>");
    // The line break in the note becomes a visible mark, so the row stays one line high.
    EXPECT_EQ(table->item(1, 1)->text().toStdString(), "1行目 ↵ 2行目");
    // An empty note still needs an item in its cell, as item() would otherwise return null here.
    EXPECT_EQ(table->item(2, 1)->text().toStdString(), "");
    // Enter cancels: replacing the book takes a deliberate click.
    EXPECT_TRUE(dialog.cancelButton()->isDefault());
    EXPECT_FALSE(dialog.replaceButton()->isDefault());
    // Text stays readable on the table's background in either palette.
    const QPalette p = table->palette();
    // Lightness runs from 0 to 255, and the absolute difference serves dark on light and light on
    // dark alike. Black on white gives 255 and passes; 128 on 200 gives 72 and fails.
    EXPECT_GT(std::abs(p.color(QPalette::Text).lightness() - p.color(QPalette::Base).lightness()),
              100)
        << palette;
    dialog.show();
    // Pictures are written only when the variable names a folder, as preview-default.png and
    // preview-dark.png. The folder must exist, or save() returns false and the test fails.
    if (const char* dir = std::getenv("TAVI_PREVIEW_SCREENSHOTS")) {
      EXPECT_TRUE(dialog.grab().save(QString("%1/preview-%2.png").arg(dir, palette)));
    }
  }
}

TEST(ImportPreviewDialog, ButtonsAnswerReplaceAddOrCancel) {
  for (bool offerAdd : {false, true}) {
    ImportPreview preview = SamplePreview();
    preview.offerAdd = offerAdd;
    preview.added = 4;
    preview.skipped = 3;
    ImportPreviewDialog sample(preview, nullptr);
    // The dialog is not shown here, so isVisible() would be false either way; isVisibleTo() tells
    // whether the button would appear with its dialog.
    EXPECT_EQ(sample.addButton()->isVisibleTo(&sample), offerAdd);
    // This takes the last label in child order for the explanation of adding, so a label created
    // after it in the dialog would break the check.
    EXPECT_EQ(sample.findChildren<QLabel*>().back()->text().contains(
                  "追加: 4 件を今のアドレス帳の後ろに加え、既にある 3 件は省きます。"),
              offerAdd);
    for (int answer : {kImportReplace, kImportAdd, kImportCancelled}) {
      if (answer == kImportAdd && !offerAdd) continue;
      // Each answer gets a fresh dialog, since exec() ends with the click.
      ImportPreviewDialog dialog(preview, nullptr);
      QPushButton* button = answer == kImportReplace ? dialog.replaceButton()
                            : answer == kImportAdd   ? dialog.addButton()
                                                     : dialog.cancelButton();
      // exec() blocks, so the click is queued beforehand and runs once the dialog's event loop
      // starts.
      QTimer::singleShot(0, &dialog, [button] { button->click(); });
      EXPECT_EQ(dialog.exec(), answer);
    }
  }
}

// Picking another encoding reads the file again at once and shows what that gave; a choice
// that gives nothing keeps the preview and the encoding it showed.
TEST(ImportPreviewDialog, TheEncodingBoxReadsTheFileAgain) {
  ImportPreview preview = SamplePreview();
  preview.encodings = {"UTF-8", "Shift_JIS (CP932)", "Windows-1252 (CP1252)"};
  preview.encodingIndex = 0;
  std::vector<std::size_t> asked;
  // Index 1 plays the encoding that cannot read the file; another index gives a one-entry preview
  // in Windows-1252. The lambda holds asked by reference, so asked is declared before the dialog
  // that may call it.
  preview.reread = [&](std::size_t index) -> std::optional<ImportPreview> {
    asked.push_back(index);
    if (index == 1) return std::nullopt;
    ImportPreview again = SamplePreview();
    again.entries = 1;
    again.first = {{"Jürgen <j@example.de>", ""}};
    again.encoding = "Windows-1252 (CP1252)";
    again.encodings = {"UTF-8", "Shift_JIS (CP932)", "Windows-1252 (CP1252)"};
    again.encodingIndex = 2;
    return again;
  };
  preview.offerAdd = true;
  preview.added = 5;
  preview.skipped = 2;
  preview.withoutAddress = 1;
  preview.withoutAddressNames = {"鈴木花子"};
  preview.duplicates = 2;
  ImportPreviewDialog dialog(preview, nullptr);
  if (const char* dir = std::getenv("TAVI_PREVIEW_SCREENSHOTS")) {
    EXPECT_TRUE(dialog.grab().save(QString("%1/preview-choices.png").arg(dir)));
  }
  QComboBox* box = dialog.encodingBox();
  ASSERT_TRUE(box->isVisibleTo(&dialog));
  EXPECT_EQ(box->currentText(), "UTF-8");
  // The signal is emitted by hand because setCurrentIndex() does not emit activated(). The reread
  // for index 1 gives nothing, so index 0 and the old summary must remain.
  box->activated(1);
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_TRUE(dialog.summary()->text().contains("文字コード: UTF-8 (BOM)"));
  box->setCurrentIndex(2);
  box->activated(2);
  // One request for each activated(): had the setCurrentIndex(2) above caused a reread too, 2
  // would appear twice.
  EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(dialog.summary()->text().contains("文字コード: Windows-1252 (CP1252)"));
  EXPECT_TRUE(dialog.summary()->text().contains("見つかった件数: 1 件"));
  ASSERT_EQ(dialog.entries()->rowCount(), 1);
  EXPECT_EQ(dialog.entries()->item(0, 0)->text(), "Jürgen <j@example.de>");

  // Without a list of encodings there is nothing to choose, and the box stays hidden.
  ImportPreviewDialog plain(SamplePreview(), nullptr);
  EXPECT_FALSE(plain.encodingBox()->isVisibleTo(&plain));
}

TEST(ImportPreviewDialog, CountsContactsWithoutAddressAndDuplicates) {
  ImportPreview preview = SamplePreview();
  preview.withoutAddress = 7;
  // Two names for seven contacts: the summary lists the names it has and ends with an ellipsis
  // because the count is larger.
  preview.withoutAddressNames = {"鈴木花子", "No Mail"};
  preview.duplicates = 2;
  ImportPreviewDialog dialog(preview, nullptr);
  EXPECT_TRUE(
      dialog.summary()->text().contains("\n住所のない連絡先: 7 件（鈴木花子、No Mail、…）"));
  EXPECT_TRUE(dialog.summary()->text().contains("\n既にあるアドレスと重複: 2 件"));
  // With no such contacts counted, the summary leaves the line out instead of showing a zero.
  EXPECT_FALSE(ImportPreviewDialog(SamplePreview(), nullptr).summary()->text().contains("住所"));
}

}  // namespace
