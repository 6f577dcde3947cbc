// cTabStrip: layout into rows, painting through the widget style, the Click dispatch, the page
// keys and what assistive technology sees of the tabs.
#include "widgets/tabstrip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolTip>
#include <algorithm>
#include <map>

namespace {
// Horizontal padding of a caption inside its tab, and vertical padding above and below.
constexpr int kPadX = 6;
constexpr int kPadY = 3;
// Room left of the first tab and above the top row, into which the selected tab grows.
constexpr int kMargin = 2;
// Width of the display frame's edge: the display area starts inside it.
constexpr int kEdge = 2;
// A tab's mark: a dot of this diameter, and the room it takes from the caption's right.
constexpr int kMarkSize = 5;
constexpr int kMarkRoom = kPadX + 1;
// What the mark means, as its tooltip and to assistive technology.
constexpr const char* kMarkTip = "未保存の変更があります";
}  // namespace

// The window of the tab strip: paints the tabs and turns mouse and keys into selections.
class TabStripWindow : public QWidget {
 public:
  TabStripWindow(cTabStrip* owner, QWidget* host) : QWidget(host), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(owner->hotTracking_);
    setAttribute(Qt::WA_Hover, owner->hotTracking_);
  }
  int hot = -1;
  cTabStrip* Owner() const { return owner_; }
  // A tab pressed through assistive technology: selected as a click selects it.
  void Press(int index) { owner_->UserSelect(index); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  bool event(QEvent* e) override;

 private:
  int HitTest(const QPoint& p) const;
  void DrawMark(QPainter& p, const QRect& text) const;
  cTabStrip* owner_;
};

// The dot right of a caption area, in the palette's highlight so it shows in every palette.
void TabStripWindow::DrawMark(QPainter& p, const QRect& text) const {
  const QRect dot(text.right() + 2, text.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
  p.drawEllipse(dot);
  p.restore();
}

// A marked tab says what its dot means; the others have no tooltip.
bool TabStripWindow::event(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  auto* help = static_cast<QHelpEvent*>(e);
  const int i = HitTest(help->pos());
  if (i >= 0 && owner_->TabAt(i).marked) {
    QToolTip::showText(help->globalPos(), QString::fromUtf8(kMarkTip), this, owner_->TabAt(i).rect);
  } else {
    QToolTip::hideText();
    e->ignore();
  }
  return true;
}

int TabStripWindow::HitTest(const QPoint& p) const {
  for (int i = 0; i < static_cast<int>(owner_->tabs_.size()); ++i)
    if (owner_->TabAt(i).rect.contains(p)) return i;
  return -1;
}

void TabStripWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int rows = owner_->rows_;
  const int frameTop = kMargin + rows * owner_->rowHeight_;
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = QRect(0, frameTop, width(), height() - frameTop);
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const int sel = owner_->selected_;
  if (sel >= 0) {
    frame.selectedTabRect = owner_->TabAt(sel).rect;
    frame.tabBarRect = QRect(0, 0, width(), frameTop);
  }
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);

  auto drawTab = [&](int i) {
    const cTabStrip::Tab& tab = owner_->TabAt(i);
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.rect = tab.rect;
    opt.text = tab.caption;
    opt.shape = QTabBar::RoundedNorth;
    opt.row = tab.row;
    opt.position = QStyleOptionTab::Middle;
    if (i == sel) opt.state |= QStyle::State_Selected;
    if (i == hot && owner_->hotTracking_) opt.state |= QStyle::State_MouseOver;
    if (i == sel && hasFocus()) opt.state |= QStyle::State_HasFocus;
    if (owner_->style_ == 0) {
      // The selected tab stands out over its neighbours and joins the display frame.
      if (i == sel) opt.rect.adjust(-kMargin, -kMargin, kMargin, 1);
      style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, this);
      // The caption is drawn here rather than by the style, whose padding is wider than
      // the strip's and would cut captions that were measured to fit.
      QRect text = tab.rect.adjusted(kPadX / 2, 0, -kPadX / 2, 0);
      if (i == sel) text.translate(0, -1);
      // A mark takes the caption's right padding; the caption moves left into its own.
      if (tab.marked) text.adjust(-kPadX / 2 + 1, 0, -kMarkRoom, 0);
      style()->drawItemText(&p, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                            isEnabled(), tab.caption, QPalette::WindowText);
      if (tab.marked) DrawMark(p, text);
    } else {
      QStyleOptionButton button;
      button.initFrom(this);
      button.rect = tab.rect.adjusted(1, 1, -1, -1);
      button.text = tab.caption;
      button.state = opt.state | QStyle::State_Raised;
      if (i == sel) button.state |= QStyle::State_Sunken | QStyle::State_On;
      if (owner_->style_ == 1 || i == sel || i == hot)
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &p, this);
      style()->drawControl(QStyle::CE_PushButtonLabel, &button, &p, this);
    }
    if (i == sel && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = tab.rect.adjusted(3, 2, -3, -2);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
  };
  for (int i = 0; i < static_cast<int>(owner_->tabs_.size()); ++i)
    if (i != sel) drawTab(i);
  if (sel >= 0) drawTab(sel);
}

void TabStripWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int i = HitTest(e->position().toPoint());
  if (i < 0) return;
  setFocus(Qt::MouseFocusReason);
  owner_->UserSelect(i);
}

void TabStripWindow::mouseMoveEvent(QMouseEvent* e) {
  const int i = HitTest(e->position().toPoint());
  if (i != hot) {
    hot = i;
    update();
  }
}

void TabStripWindow::leaveEvent(QEvent*) {
  hot = -1;
  update();
}

void TabStripWindow::keyPressEvent(QKeyEvent* e) {
  const int count = static_cast<int>(owner_->tabs_.size());
  const int sel = owner_->selected_;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (sel > 0) owner_->UserSelect(sel - 1);
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (sel + 1 < count) owner_->UserSelect(sel + 1);
      return;
    case Qt::Key_Home:
      if (count > 0) owner_->UserSelect(0);
      return;
    case Qt::Key_End:
      if (count > 0) owner_->UserSelect(count - 1);
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

namespace {

// One tab: a page tab named by its caption; pressing it selects it as a click does.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TabAccessible(TabStripWindow* strip, int index) : strip_(strip), index_(index) {}

  bool isValid() const override { return strip_ && index_ < strip_->Owner()->TabsCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(strip_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (isValid() && t == QAccessible::Description && strip_->Owner()->TabMarked(index_))
      return QString::fromUtf8(kMarkTip);
    if (!isValid() || t != QAccessible::Name) return {};
    // The caption as painted: "&&" shows one ampersand, a single one marks the mnemonic.
    QString name = strip_->Owner()->TabCaption(index_);
    return name.replace("&&", QChar(1)).remove('&').replace(QChar(1), '&');
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = strip_->Owner()->TabRect(index_);
    return QRect(strip_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const bool selected = strip_->Owner()->SelectedItem() == index_ + 1;
    s.selectable = true;
    s.selected = selected;
    s.focusable = true;
    s.focused = selected && strip_->hasFocus();
    s.invisible = !strip_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (isValid() && name == pressAction()) strip_->Press(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TabStripWindow> strip_;
  int index_;
};

// The tab window: a page tab list whose children are the tabs.
class TabStripAccessible : public QAccessibleWidget {
 public:
  explicit TabStripAccessible(TabStripWindow* strip)
      : QAccessibleWidget(strip, QAccessible::PageTabList), strip_(strip) {}
  ~TabStripAccessible() override {
    for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return strip_->Owner()->TabsCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (auto it = children_.find(index); it != children_.end())
      return QAccessible::accessibleInterface(it->second);
    auto* tab = new TabAccessible(strip_, index);
    children_[index] = QAccessible::registerAccessibleInterface(tab);
    return tab;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [index, id] : children_)
      if (QAccessible::accessibleInterface(id) == child) return index;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = strip_->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (strip_->Owner()->TabRect(i).contains(at)) return child(i);
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const int selected = strip_->Owner()->SelectedItem() - 1;
    return strip_->hasFocus() ? child(selected) : nullptr;
  }

 private:
  TabStripWindow* strip_;
  mutable std::map<int, QAccessible::Id> children_;
};

QAccessibleInterface* TabStripAccessibleFactory(const QString&, QObject* object) {
  if (auto* strip = dynamic_cast<TabStripWindow*>(object)) return new TabStripAccessible(strip);
  return nullptr;
}

}  // namespace

cTabStrip::cTabStrip(QObject* parent) : QObject(parent) {}

cTabStrip::~cTabStrip() { ReleaseWindow(); }

void cTabStrip::ReleaseWindow() {
  if (host_) {
    host_->removeEventFilter(this);
    if (host_->focusProxy() == window_.data()) host_->setFocusProxy(nullptr);
  }
  delete window_.data();
  window_ = nullptr;
}

void cTabStrip::SetPictureBox(QWidget* host) {
  ReleaseWindow();
  host_ = host;
  if (!host) {
    ComputeDisplayArea();
    return;
  }
  if (auto* frame = qobject_cast<QFrame*>(host)) frame->setFrameShape(QFrame::NoFrame);
  // Before the tab window exists, so that no plain widget interface is cached for it.
  static const bool accessible = [] {
    QAccessible::installFactory(TabStripAccessibleFactory);
    return true;
  }();
  (void)accessible;
  window_ = new TabStripWindow(this, host);
  window_->setFont(host->font());
  window_->setGeometry(0, 0, host->width(), host->height());
  window_->show();
  host->setFocusProxy(window_);
  host->installEventFilter(this);
  // The page keys of every tabbed Qt dialog, anywhere in the window: Ctrl+Tab and Ctrl+PgDn
  // to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one, wrapping around.
  auto pageKeys = [this](QKeySequence::StandardKey standard, QKeyCombination extra, int step) {
    auto* shortcut = new QShortcut(window_);
    shortcut->setContext(Qt::WindowShortcut);
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    keys.append(QKeySequence(extra));
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, [this, step] { StepSelection(step); });
  };
  pageKeys(QKeySequence::NextChild, Qt::CTRL | Qt::Key_PageDown, 1);
  pageKeys(QKeySequence::PreviousChild, Qt::CTRL | Qt::Key_PageUp, -1);
  Layout();
  ComputeDisplayArea();
}

bool cTabStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && window_) {
    if (event->type() == QEvent::Resize) {
      window_->setGeometry(0, 0, host_->width(), host_->height());
      Layout();
      ComputeDisplayArea();
    } else if (event->type() == QEvent::Move) {
      ComputeDisplayArea();
    }
  }
  return QObject::eventFilter(watched, event);
}

void cTabStrip::DeselectAll() {
  selected_ = -1;
  Layout();
}

int cTabStrip::TabsAdd(int index, const QString& caption) {
  if (!window_) return -1;
  const int count = static_cast<int>(tabs_.size());
  index = std::clamp(index, 0, count);
  tabs_.insert(tabs_.begin() + index, Tab{caption, {}, 0});
  if (selected_ >= index) ++selected_;
  Layout();
  ComputeDisplayArea();
  return index;
}

int cTabStrip::TabsCount() const { return window_ ? static_cast<int>(tabs_.size()) : 0; }

void cTabStrip::SetSelectedItem(int item) {
  if (item < 1 || item > static_cast<int>(tabs_.size()) || !window_) return;
  selected_ = item - 1;
  Layout();
  NotifySelection();
}

QRect cTabStrip::TabRect(int index) const {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return {};
  return TabAt(index).rect;
}

QString cTabStrip::TabCaption(int index) const {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return {};
  return TabAt(index).caption;
}

void cTabStrip::SetTabMarked(int index, bool marked) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  Tab& tab = tabs_[static_cast<std::size_t>(index)];
  if (tab.marked == marked) return;
  tab.marked = marked;
  if (window_) window_->update(tab.rect.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

bool cTabStrip::TabMarked(int index) const {
  return index >= 0 && index < static_cast<int>(tabs_.size()) && TabAt(index).marked;
}

void cTabStrip::StepSelection(int step) {
  const int count = static_cast<int>(tabs_.size());
  if (count == 0 || !window_) return;
  const int from = selected_ < 0 ? (step > 0 ? -1 : 0) : selected_;
  UserSelect(((from + step) % count + count) % count);
}

void cTabStrip::NotifySelection() {
  if (!window_ || selected_ < 0 || !QAccessible::isActive()) return;
  QAccessibleEvent selection(window_.data(), QAccessible::Selection);
  selection.setChild(selected_);
  QAccessible::updateAccessibility(&selection);
  if (window_->hasFocus()) {
    QAccessibleEvent focus(window_.data(), QAccessible::Focus);
    focus.setChild(selected_);
    QAccessible::updateAccessibility(&focus);
  }
}

void cTabStrip::UserSelect(int index) {
  if (index == selected_ || index < 0 || index >= static_cast<int>(tabs_.size())) return;
  if (dispatching_) {
    // A change made while a handler runs is shown in the strip but raises nothing.
    selected_ = index;
    Layout();
    NotifySelection();
    return;
  }
  QPointer<cTabStrip> alive(this);
  dispatching_ = true;
  bool cancel = false;
  emit BeforeClick(cancel);
  if (!alive) return;
  selected_ = index;
  Layout();
  NotifySelection();
  emit Click();
  if (!alive) return;
  dispatching_ = false;
}

void cTabStrip::Layout() {
  if (!window_) return;
  const QFontMetrics fm(window_->font());
  rowHeight_ = fm.height() + 2 * kPadY;
  const int avail = std::max(1, window_->width() - 2 * kMargin);
  const std::size_t count = tabs_.size();
  // A caption is measured once per font: every added tab lays the strip out again.
  if (window_->font() != measuredFont_) {
    measuredFont_ = window_->font();
    for (Tab& tab : tabs_) tab.captionWidth = -1;
  }
  std::vector<int> widths(count);
  int widest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Tab& tab = tabs_[i];
    if (tab.captionWidth < 0) tab.captionWidth = fm.horizontalAdvance(tab.caption);
    widths[i] = tab.captionWidth + 2 * kPadX;
    widest = std::max(widest, widths[i]);
  }
  if (tabWidthStyle_ == 2) std::fill(widths.begin(), widths.end(), widest);

  // Rows in tab order; a tab that does not fit the current row starts the next one.
  std::vector<std::vector<std::size_t>> rows;
  int x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (rows.empty() || (multiRow_ && x + widths[i] > avail && !rows.back().empty())) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += widths[i];
  }
  rows_ = static_cast<int>(rows.size());

  // With several rows every row is stretched to the full width, as the system's strip does.
  if (rows_ > 1) {
    for (auto& row : rows) {
      int used = 0;
      for (std::size_t i : row) used += widths[i];
      int extra = std::max(0, avail - used);
      const int n = static_cast<int>(row.size());
      for (int k = 0; k < n; ++k) {
        const int share = extra / (n - k);
        widths[row[static_cast<std::size_t>(k)]] += share;
        extra -= share;
      }
    }
  }

  // The row holding the selected tab sits next to the display area; the rows after it
  // move above it in turn.
  const int selRow = [&] {
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (selected_ >= 0 && std::find(rows[r].begin(), rows[r].end(),
                                      static_cast<std::size_t>(selected_)) != rows[r].end())
        return static_cast<int>(r);
    return 0;
  }();
  for (int r = 0; r < rows_; ++r) {
    const int visual = (r - selRow - 1 + 2 * rows_) % rows_;
    int left = kMargin;
    for (std::size_t i : rows[static_cast<std::size_t>(r)]) {
      tabs_[i].row = r;
      tabs_[i].rect = QRect(left, kMargin + visual * rowHeight_, widths[i], rowHeight_);
      left += widths[i];
    }
  }
  window_->update();
}

void cTabStrip::ComputeDisplayArea() {
  if (!host_ || !window_) {
    clientLeft_ = clientTop_ = clientWidth_ = clientHeight_ = 0;
    return;
  }
  const int top = kMargin + rows_ * rowHeight_ + kEdge;
  const QRect g = host_->geometry();
  clientLeft_ = g.x() + kEdge;
  clientTop_ = g.y() + top;
  clientWidth_ = g.width() - 2 * kEdge;
  clientHeight_ = g.height() - top - kEdge;
}
