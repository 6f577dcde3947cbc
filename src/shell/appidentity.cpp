// Window icon from the built-in pictures of the menu icon, desktop file name of the menu entry.
#include "shell/appidentity.h"

#include <QApplication>
#include <QIcon>

void ApplyAppIdentity() {
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  QIcon icon;
  for (int size : {32, 48, 64, 128, 256})
    icon.addFile(QString(":/icons/tavicust-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}
