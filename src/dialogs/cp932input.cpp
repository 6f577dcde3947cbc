// Refusal of characters that CP932 cannot hold, at the boxes where the user inserts them.
//
// Every way a user inserts text into a line box arrives as an event at the box: keys,
// input-method commits, the paste keys, the middle button's selection paste, drops and the
// context menu's paste. Those are looked at before the box handles them;
// text the program sets is never looked at, so a loaded value keeps whatever it holds.
#include "dialogs/cp932input.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

#include "platform/codepage.h"

namespace {

constexpr const char* kGuarded = "tavicustCp932Guarded";

// The standard menu's paste entry: named "edit-paste" by newer Qt versions, and shown with the
// paste keys after a TAB by all.
bool IsPasteAction(const QAction* action) {
  if (action->objectName() == QLatin1String("edit-paste")) return true;
  const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  return !keys.isEmpty() && action->text().endsWith(QLatin1Char('\t') + keys);
}

bool Holdable(const QString& text) { return text.isEmpty() || Cp932CanHold(text.toStdString()); }

class Cp932Guard : public QObject {
 public:
  explicit Cp932Guard(QLineEdit* box) : QObject(box), box_(box) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (!box_ || box_->isReadOnly()) return false;
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) return Refuse(ClipboardText(QClipboard::Clipboard));
        return Refuse(key->text());
      }
      case QEvent::InputMethod:
        return Refuse(static_cast<QInputMethodEvent*>(event)->commitString());
      case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the platform has one.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection())
          return Refuse(ClipboardText(QClipboard::Selection));
        return false;
      case QEvent::Drop: {
        const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
        return data && data->hasText() && Refuse(data->text());
      }
      case QEvent::ContextMenu:
        return ShowMenu(static_cast<QContextMenuEvent*>(event));
      default:
        return false;
    }
  }

 private:
  static QString ClipboardText(QClipboard::Mode mode) {
    return QGuiApplication::clipboard()->text(mode);
  }
  // True (the event is taken and dropped) when the text holds a character CP932 cannot hold.
  bool Refuse(const QString& text) {
    if (Holdable(text)) return false;
    QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())),
                       QString::fromUtf8(kCp932RefusedNote), box_);
    return true;
  }
  // The box's own menu, with its paste checked like the paste keys.
  bool ShowMenu(QContextMenuEvent* event) {
    QMenu* menu = box_->createStandardContextMenu();
    if (!Holdable(ClipboardText(QClipboard::Clipboard))) {
      for (QAction* paste : menu->actions()) {
        if (!IsPasteAction(paste)) continue;
        paste->disconnect();
        connect(paste, &QAction::triggered, this,
                [this] { Refuse(ClipboardText(QClipboard::Clipboard)); });
      }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    return true;
  }

  QPointer<QLineEdit> box_;
};

}  // namespace

void GuardCp932Input(QWidget* root) {
  if (!root) return;
  for (QLineEdit* box : root->findChildren<QLineEdit*>()) {
    if (box->property(kGuarded).toBool()) continue;
    if (qobject_cast<QAbstractSpinBox*>(box->parentWidget())) continue;
    box->setProperty(kGuarded, true);
    box->installEventFilter(new Cp932Guard(box));
  }
}
