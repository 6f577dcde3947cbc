// A short notice over the window's lower right corner that the settings were written; it fades
// out by itself and never takes the focus or a click.
#pragma once
#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

class SaveNotice : public QLabel {
  Q_OBJECT
 public:
  // Placed on window, right-aligned just above bottom (the bottom bar), hidden until shown.
  SaveNotice(QWidget* window, const QWidget* bottom);
  void Show(const QString& text);

 private:
  const QWidget* bottom_;
  QGraphicsOpacityEffect* opacity_;
  QPropertyAnimation* fade_;
  QTimer* hold_;
};
