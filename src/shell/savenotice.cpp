// SaveNotice: placing, showing and fading the notice.
#include "shell/savenotice.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
constexpr int kHoldMs = 2500;
constexpr int kFadeMs = 700;
}  // namespace

SaveNotice::SaveNotice(QWidget* window, const QWidget* bottom)
    : QLabel(window),
      bottom_(bottom),
      opacity_(new QGraphicsOpacityEffect(this)),
      fade_(new QPropertyAnimation(opacity_, "opacity", this)),
      hold_(new QTimer(this)) {
  setObjectName("lblWritten");
  // The tooltip's colours: the palette's own pair for a short note over other controls.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setFrameShape(QFrame::Box);
  setMargin(3);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGraphicsEffect(opacity_);
  fade_->setDuration(kFadeMs);
  fade_->setStartValue(1.0);
  fade_->setEndValue(0.0);
  connect(fade_, &QPropertyAnimation::finished, this, &QWidget::hide);
  hold_->setSingleShot(true);
  hold_->setInterval(kHoldMs);
  // A notice stays fully visible for 2500 ms, fades for 700 ms and is then hidden by finished, 3.2
  // s after Show.
  connect(hold_, &QTimer::timeout, fade_, [this] { fade_->start(); });
  hide();
}

void SaveNotice::Show(const QString& text) {
  // Show may come during a fade, and a completed fade leaves the opacity at 0, so both are reset
  // before the new text appears.
  fade_->stop();
  opacity_->setOpacity(1.0);
  setText(text);
  setAccessibleName(text);
  // The size for the new text must be known before move: in a window 800 wide a notice 200 wide
  // goes to x = 594.
  adjustSize();
  const QWidget* window = parentWidget();
  move(window->width() - width() - 6, bottom_->y() - height() - 4);
  show();
  raise();
  // Starting a running timer restarts it, so each text gets its whole hold time.
  hold_->start();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}
