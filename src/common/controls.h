// Finding a window's controls by their objectName ("comOK", "comMail(0)").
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
// name(k), the objectName of element k of a control array.
inline QString ArrayName(const char* name, int k) {
  return QString::fromUtf8(name) + "(" + QString::number(k) + ")";
}
