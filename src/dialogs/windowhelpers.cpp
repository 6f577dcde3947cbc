// FitDropWidth, SetListScrollWidth and SetNumericInput on Qt widgets.
#include "dialogs/windowhelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <functional>

namespace {

bool AllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Drops typed characters that are not digits. Editing keys (arrows, Backspace, Delete)
// carry no text or a control character and pass; so do shortcuts such as Ctrl+V, as a
// paste was never refused by the digits-only style either.
class DigitsOnlyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
      if (!shortcut && !text.isEmpty() && text.at(0).isPrint() && !AllDigits(text)) return true;
    } else if (event->type() == QEvent::InputMethod) {
      auto* im = static_cast<QInputMethodEvent*>(event);
      if (!im->commitString().isEmpty() && !AllDigits(im->commitString())) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Runs its action on the watched widget's next Show event, which comes before the widget is on
// the screen, so what the action changes is never seen half done. A child of its owner, found
// again by its name, so that arming it again adds no second watcher.
class NextShowAction : public QObject {
 public:
  using Action = std::function<void(QWidget*)>;
  static NextShowAction* Arm(QObject* owner, const char* name, QWidget* watched, Action action) {
    auto* next = static_cast<NextShowAction*>(
        owner->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
    if (!next) next = new NextShowAction(owner, name, watched, std::move(action));
    next->armed_ = true;
    return next;
  }
  static void Disarm(QObject* owner, const char* name) {
    if (auto* next = static_cast<NextShowAction*>(
            owner->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)))
      next->armed_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (armed_ && watched == watched_ && event->type() == QEvent::Show) {
      armed_ = false;
      action_(watched_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  NextShowAction(QObject* owner, const char* name, QWidget* watched, Action action)
      : QObject(owner), watched_(watched), action_(std::move(action)) {
    setObjectName(QString::fromLatin1(name));
    watched->installEventFilter(this);
  }

  QWidget* watched_;
  Action action_;
  bool armed_ = false;
};

constexpr const char* kWidenerName = "taviDropWidener";
constexpr const char* kMeasurerName = "taviScrollWidthMeasurer";

}  // namespace

void FitDropWidthOnFirstOpen(QComboBox* box) {
  if (!box) return;
  // The drop-down list's own window: its Show event comes after the combo box has laid the
  // list out.
  NextShowAction::Arm(box, kWidenerName, box->view()->window(), [box](QWidget* popup) {
    FitDropWidth(box);
    if (popup->layout()) popup->layout()->activate();
    if (popup->width() < popup->minimumWidth())
      popup->resize(popup->minimumWidth(), popup->height());
  });
}

void FitDropWidth(QComboBox* box) {
  if (!box) return;
  const QFontMetrics metrics(box->font());
  int width = box->width();
  for (int i = 0; i < box->count(); ++i)
    width = std::max(width, metrics.horizontalAdvance(box->itemText(i) + QStringLiteral("■■■")));
  box->view()->setMinimumWidth(width);
}

void SetListScrollWidth(QListWidget* list) {
  if (!list) return;
  const QFontMetrics metrics(list->font());
  int extent = 0;
  for (int i = 0; i < list->count(); ++i)
    extent =
        std::max(extent, metrics.horizontalAdvance(list->item(i)->text() + QStringLiteral("■■")));
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The view scrolls as far as its widest item's size hint reaches.
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    const int height = list->sizeHintForRow(i);
    item->setSizeHint(QSize(extent, std::max(height, metrics.height())));
  }
}

void SetListScrollWidthWhenShown(QListWidget* list) {
  if (!list) return;
  if (list->isVisible()) {
    NextShowAction::Disarm(list, kMeasurerName);
    SetListScrollWidth(list);
    return;
  }
  NextShowAction::Arm(list, kMeasurerName, list,
                      [](QWidget* shown) { SetListScrollWidth(static_cast<QListWidget*>(shown)); });
}

void SetNumericInput(QLineEdit* box) {
  if (!box || box->property("numericInput").toBool()) return;
  box->installEventFilter(new DigitsOnlyFilter(box));
  box->setProperty("numericInput", true);
}

void SetListIndex(QComboBox* box, std::int64_t index) {
  if (!box) return;
  box->setCurrentIndex(index >= 0 && index < box->count() ? static_cast<int>(index) : -1);
}

void SetListIndex(QListWidget* list, std::int64_t index) {
  if (!list) return;
  list->setCurrentRow(index >= 0 && index < list->count() ? static_cast<int>(index) : -1);
}
