// Qt's own button texts come out in Japanese once the translations are installed.
#include "shell/qttexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

TEST(QtTexts, MessageBoxButtonsAreJapanese) {
  ASSERT_TRUE(InstallJapaneseQtTexts(*QCoreApplication::instance()));
  QMessageBox box(QMessageBox::Information, "t", "x",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QString::fromUtf8("はい")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QString::fromUtf8("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QString::fromUtf8("キャンセル")));
}
