// The import preview dialog: what it shows, its safe default, its answers, in both palettes.
#include "dialogs/importpreviewdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

#include "shell/appidentity.h"
#include "support/envvar.h"

namespace {

ImportPreview SamplePreview() {
  ImportPreview p;
  p.title = "Tavi カスタマイザ [インポートの確認]";
  p.entries = 7;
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
  PaletteKeeper() : palette_(QApplication::palette()), style_(QApplication::style()->name()) {}
  ~PaletteKeeper() {
    QApplication::setStyle(style_);
    QApplication::setPalette(palette_);
  }

 private:
  QPalette palette_;
  QString style_;
};

TEST(ImportPreviewDialog, ShowsCountFormatEncodingAndTheFirstEntries) {
  PaletteKeeper keeper;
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
    EXPECT_EQ(table->item(1, 1)->text().toStdString(), "1行目 ↵ 2行目");
    EXPECT_EQ(table->item(2, 1)->text().toStdString(), "");
    // Enter cancels: replacing the book takes a deliberate click.
    EXPECT_TRUE(dialog.cancelButton()->isDefault());
    EXPECT_FALSE(dialog.replaceButton()->isDefault());
    // Text stays readable on the table's background in either palette.
    const QPalette p = table->palette();
    EXPECT_GT(std::abs(p.color(QPalette::Text).lightness() - p.color(QPalette::Base).lightness()),
              100)
        << palette;
    dialog.show();
    if (const char* dir = std::getenv("TAVI_PREVIEW_SCREENSHOTS")) {
      EXPECT_TRUE(dialog.grab().save(QString("%1/preview-%2.png").arg(dir, palette)));
    }
  }
}

TEST(ImportPreviewDialog, ButtonsAnswerReplaceOrCancel) {
  for (bool replace : {true, false}) {
    ImportPreviewDialog dialog(SamplePreview(), nullptr);
    QTimer::singleShot(
        0, &dialog, [&] { (replace ? dialog.replaceButton() : dialog.cancelButton())->click(); });
    EXPECT_EQ(dialog.exec(), replace ? QDialog::Accepted : QDialog::Rejected);
  }
}

}  // namespace
