// SaveNotice: placing, showing and fading the notice.
#include "shell/savenotice.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {
constexpr int kHoldMs = 2500;
constexpr int kFadeMs = 700;
}  // namespace

SaveNotice::SaveNotice(QWidget* window, const QWidget* bottom, const QWidget* anchor)
    : QLabel(window),
      bottom_(bottom),
      anchor_(anchor),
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
  // The notice can lie over the bar's controls, so mouse events go through it to them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGraphicsEffect(opacity_);
  fade_->setDuration(kFadeMs);
  fade_->setStartValue(1.0);
  fade_->setEndValue(0.0);
  connect(fade_, &QPropertyAnimation::finished, this, &QWidget::hide);
  hold_->setSingleShot(true);
  hold_->setInterval(kHoldMs);
  // Hold, then fade, then hide: an undisturbed notice is gone about 3200 ms after Show.
  connect(hold_, &QTimer::timeout, fade_, [this] { fade_->start(); });
  hide();
}

void SaveNotice::Show(const QString& text) {
  // A fade still running would overwrite the opacity set next.
  fade_->stop();
  opacity_->setOpacity(1.0);
  setText(text);
  setAccessibleName(text);
  // Place reads width() and height(), so the size must fit the new text before the move.
  adjustSize();
  move(Place());
  show();
  raise();
  // Restarts a hold already under way, so a second text gets its full 2500 ms.
  hold_->start();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

// The result is in the parent window's coordinates, which takes bottom_ as a direct child of the
// window and anchor_ as one of the bar.
QPoint SaveNotice::Place() const {
  const QRect bar = bottom_->geometry();
  const int top = bar.y() + std::max(0, (bar.height() - height()) / 2);
  // The gaps between the bar's visible controls, the rightmost wide enough first.
  std::vector<std::pair<int, int>> taken;
  for (const QWidget* child : bottom_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible()) taken.emplace_back(child->x(), child->x() + child->width());
  std::sort(taken.begin(), taken.end());
  constexpr int kSpace = 2;
  int right = bar.width();
  // Walks leftwards, with right as the near edge of the gap. In a bar 427 wide at x 0 with
  // controls at 0-80 and 300-420, a notice 100 wide needs 104: 427-420 is too small, 300-80 fits,
  // and x becomes 198.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    if (right - it->second >= width() + 2 * kSpace)
      return {bar.x() + right - kSpace - width(), top};
    right = std::min(right, it->first);
  }
  // What remains is the space left of the first control, or the whole bar when no control is
  // visible.
  if (right >= width() + 2 * kSpace) return {bar.x() + right - kSpace - width(), top};
  // No gap: over the anchor, centred on it, inside the window.
  const QRect over = anchor_ ? anchor_->geometry() : QRect(bar.width() - width(), 0, width(), 0);
  const int most = parentWidget()->width() - width();
  // The inner max keeps the upper bound from falling below 0 when the notice is wider than the
  // window; std::clamp requires ordered bounds.
  const int x = std::clamp(bar.x() + over.center().x() - width() / 2, 0, std::max(0, most));
  const int y = anchor_ ? bar.y() + over.center().y() - height() / 2 : top;
  return {x, std::max(bar.y(), y)};
}
