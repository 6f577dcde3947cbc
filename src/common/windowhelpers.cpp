// FitDropWidth, SetListScrollWidth and SetNumericInput on Qt widgets.
#include "common/windowhelpers.h"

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

constexpr const char* kWidenerName = "taviDropWidener";

// Watches the drop-down list's own window: its Show event comes after the combo box has laid
// the list out and before the window is on the screen, so the widening is never seen.
class FirstOpenWidener : public QObject {
 public:
  explicit FirstOpenWidener(QComboBox* box) : QObject(box), box_(box) {
    setObjectName(kWidenerName);
  }
  void Arm() { armed_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (armed_ && event->type() == QEvent::Show) {
      armed_ = false;
      FitDropWidth(box_);
      auto* popup = static_cast<QWidget*>(watched);
      if (popup->layout()) popup->layout()->activate();
      if (popup->width() < popup->minimumWidth())
        popup->resize(popup->minimumWidth(), popup->height());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QComboBox* box_;
  bool armed_ = false;
};

constexpr const char* kMeasurerName = "taviScrollWidthMeasurer";

// Measures its list when the list's Show event comes, before the list is painted.
class ShownListMeasurer : public QObject {
 public:
  explicit ShownListMeasurer(QListWidget* list) : QObject(list), list_(list) {
    setObjectName(kMeasurerName);
    list->installEventFilter(this);
  }
  void Arm() { armed_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (armed_ && watched == list_ && event->type() == QEvent::Show) {
      armed_ = false;
      SetListScrollWidth(list_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QListWidget* list_;
  bool armed_ = false;
};

}  // namespace

void FitDropWidthOnFirstOpen(QComboBox* box) {
  if (!box) return;
  auto* widener = static_cast<FirstOpenWidener*>(
      box->findChild<QObject*>(kWidenerName, Qt::FindDirectChildrenOnly));
  if (!widener) {
    widener = new FirstOpenWidener(box);
    box->view()->window()->installEventFilter(widener);
  }
  widener->Arm();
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
  auto* measurer = static_cast<ShownListMeasurer*>(
      list->findChild<QObject*>(kMeasurerName, Qt::FindDirectChildrenOnly));
  if (list->isVisible()) {
    if (measurer) measurer->deleteLater();
    SetListScrollWidth(list);
    return;
  }
  if (!measurer) measurer = new ShownListMeasurer(list);
  measurer->Arm();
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
