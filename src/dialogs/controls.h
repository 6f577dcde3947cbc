// Finding a window's controls by their objectName ("comOK", "comMail(0)"): for the keyboard-order
// table, the control dump and the tests; the product otherwise holds its controls as members,
// apart from the settings editor, which looks up the catalogue's names once when it is made.
#pragma once
#include <QString>
#include <QWidget>
#include <string>

template <class T>
T* Control(const QWidget* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return qobject_cast<T*>(const_cast<QWidget*>(root));
  return root->findChild<T*>(name);
}
template <class T>
T* Control(const QWidget* root, const char* name) {
  return Control<T>(root, QString::fromUtf8(name));
}
