// The application's identity: its desktop file name names the shipped menu entry, and its
// window icon has the title bar and switcher sizes, each one a picture of its own that the
// icon theme ships as well.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>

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
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {48, 48}, {64, 64}}));
  for (int size : {32, 48, 64}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size));
    const QImage themed(QStringLiteral(TAVI_SOURCE_DIR "/data/icons/tavicust-%1.png").arg(size));
    EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              themed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}
