// The application's identity: its desktop file name names the shipped menu entry, and its
// window icon has every size the icon theme ships.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "shell/appidentity.h"

TEST(AppIdentity, NamesTheShippedDesktopFileAndCarriesTheIcon) {
  ApplyAppIdentity();
  const QString name = QGuiApplication::desktopFileName();
  EXPECT_EQ(name, "tavicust");
  QFile desktop(QStringLiteral(TAVI_SOURCE_DIR "/data/") + name + ".desktop");
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly)) << desktop.fileName().toStdString();
  // The menu entry shows the same icon as the window, from the icon theme.
  EXPECT_TRUE(desktop.readAll().contains("\nIcon=tavicust\n"));
  const QIcon icon = QApplication::windowIcon();
  for (int size : {32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size));
  }
}
