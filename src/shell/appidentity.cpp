// Window icon from the built-in pictures of the menu icon, desktop file name of the menu entry,
// and the dark palette.
#include "shell/appidentity.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>

void ApplyAppIdentity() {
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  // The sizes of title bars and window switchers. Every size here is decoded at start-up and
  // sent to the X server with the window; the menu and docks find the larger ones through
  // the desktop file name in the icon theme.
  QIcon icon;
  for (int size : kWindowIconSizes)
    icon.addFile(QString(":/icons/tavicust-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}

bool ApplyPaletteFromEnvironment() {
  if (qgetenv("TAVICUST_PALETTE") != "dark") return false;
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(255, 80, 80));
  p.setColor(QPalette::Light, QColor(80, 80, 80));
  p.setColor(QPalette::Midlight, QColor(66, 66, 66));
  p.setColor(QPalette::Mid, QColor(40, 40, 40));
  p.setColor(QPalette::Dark, QColor(25, 25, 25));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::Link, QColor(90, 160, 235));
  p.setColor(QPalette::LinkVisited, QColor(170, 130, 230));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    p.setColor(QPalette::Disabled, role, disabled);
  QApplication::setPalette(p);
  return true;
}
