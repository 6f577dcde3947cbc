// The review of a write as the real dialog shows it: the rows in the window's words, the file's
// texts beside, and the dialog wide enough for both values whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "common/dialogs.h"
#include "dialogs/changetable.h"

namespace {

// Runs the review and hands the open dialog to look, which closes it.
bool Review(const ChangeReview& review, const std::function<void(QDialog*)>& look) {
  QWidget owner;
  owner.resize(400, 300);
  owner.show();
  QtDialogs dialogs(&owner);
  bool looked = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll.stop();
    looked = true;
    look(dialog);
    dialog->reject();
  });
  poll.start();
  const bool write = dialogs.ReviewChanges(review);
  EXPECT_TRUE(looked);
  return write;
}

TEST(ReviewDialog, RowsShowCaptionKeyBothValuesAndTheFileTextsSizedToTheirContents) {
  const std::string longBefore = "C:\\Program Files\\Tavi\\Data\\Mailbox\\00001";  // 40 characters
  const std::string longAfter = "D:\\Mail\\Tavi\\Boxes\\Private\\Archive\\2024\\";
  ASSERT_EQ(longBefore.size(), 40u);
  ASSERT_EQ(longAfter.size(), 40u);
  ChangeReview review;
  review.title = "Tavi カスタマイザ [変更の確認]";
  review.prompt = "設定書き込みで次の値が変わります。";
  review.rows = {
      {"未読が無い場合の選択位置(v0.8.4～)", "LvDefSelectPos", "一番下のアイテム",
       "一番上のアイテム", "1 → 0", ""},
      {"データファイルの場所", "DataFileDir", longBefore, longAfter, "", ""},
  };
  Review(review, [&](QDialog* dialog) {
    auto* table = dialog->findChild<QTreeWidget*>("lstReview");
    ASSERT_NE(table, nullptr);
    QStringList headings;
    for (int c = 0; c < table->columnCount(); ++c)
      if (!table->isColumnHidden(c)) headings << table->headerItem()->text(c);
    // No row has a note: the column is left out.
    EXPECT_EQ(headings, QStringList({"項目", "キー", "変更前", "変更後", "ファイルの値"}));
    ASSERT_EQ(table->topLevelItemCount(), 2);
    const QTreeWidgetItem* list = table->topLevelItem(0);
    EXPECT_EQ(list->text(0), QString::fromUtf8("未読が無い場合の選択位置(v0.8.4～)"));
    EXPECT_EQ(list->text(1), "LvDefSelectPos");
    EXPECT_EQ(list->text(2), QString::fromUtf8("一番下のアイテム"));
    EXPECT_EQ(list->text(3), QString::fromUtf8("一番上のアイテム"));
    EXPECT_EQ(list->text(4), QString::fromUtf8("1 → 0"));
    // Each value column holds its widest value whole.
    const QFontMetrics metrics(table->font());
    EXPECT_GE(table->columnWidth(2), metrics.horizontalAdvance(QString::fromStdString(longBefore)));
    EXPECT_GE(table->columnWidth(3), metrics.horizontalAdvance(QString::fromStdString(longAfter)));
    // The dialog is as wide as the columns need, as far as the screen allows.
    const int screen = dialog->screen()->availableGeometry().width();
    EXPECT_GE(dialog->width(), std::min(ChangeTableWidth(table), screen - 40));
    if (ChangeTableWidth(table) + 40 <= screen) {
      EXPECT_LE(table->header()->length(), table->viewport()->width());
    }
    // Enter closes the list; the write has its own button.
    bool defaultIsClose = false;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->isDefault()) defaultIsClose = b->text() == QString::fromUtf8("閉じる");
    EXPECT_TRUE(defaultIsClose);
  });
}

}  // namespace
