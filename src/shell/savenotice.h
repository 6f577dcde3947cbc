// A short notice over the window's bottom bar that the settings were written; it fades out by
// itself and never takes the focus or a click. It covers none of the pages' controls: the pages
// fill the window, so it sits in a gap of the bar wide enough for it, else over the bar's
// button that writes (a click still reaches the button through it).
#pragma once
#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

class SaveNotice : public QLabel {
  Q_OBJECT
 public:
  // Placed on window over bottom (the bottom bar), hidden until shown; anchor is the bar's
  // control it covers when no gap of the bar is wide enough.
  SaveNotice(QWidget* window, const QWidget* bottom, const QWidget* anchor);
  void Show(const QString& text);

 private:
  // Where the notice of its present size goes, in the window's coordinates.
  QPoint Place() const;

  const QWidget* bottom_;
  const QWidget* anchor_;
  QGraphicsOpacityEffect* opacity_;
  QPropertyAnimation* fade_;
  QTimer* hold_;
};
