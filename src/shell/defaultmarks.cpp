// Default marks: an overlay over each page draws a frame in the palette's highlight colour
// around every control (or list entry) whose value differs from the default. The overlays
// exist only while the marks are on, so the pages are untouched when they are off.
#include "shell/defaultmarks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "profile/ini.h"
#include "settings/catalogue.h"

namespace {

// The part's rectangle in page coordinates; empty when it cannot be seen.
QRect RectOnPage(const DefaultMarks::ControlPart& part, const QWidget* page) {
  QWidget* w = part.control;
  // isVisibleTo asks whether the control would show if the page did, so a page that is itself
  // hidden does not empty the result.
  if (!w || !w->isVisibleTo(page)) return {};
  if (auto* list = qobject_cast<QListWidget*>(w); list && part.entry >= 0) {
    // Cutting the entry to the viewport clips a half-scrolled one and leaves nothing of one
    // scrolled out of view.
    QRect r = list->visualItemRect(list->item(part.entry)) & list->viewport()->rect();
    if (r.isEmpty()) return {};
    return r.translated(list->viewport()->mapTo(page, QPoint(0, 0)));
  }
  return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// Paints the frames for one page from the list that DefaultMarks owns. The list is held by
// reference, so a refresh copies nothing into the overlays, but it must outlive them.
class MarkOverlay : public QWidget {
 public:
  MarkOverlay(QWidget* page, const std::vector<DefaultMarks::ControlPart>& marked)
      : QWidget(page), marked_(marked) {
    setObjectName("taviDefaultMarks");
    // Lets clicks, context menus and tooltips reach the controls beneath the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(page->rect());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The list holds the marks of all pages. Parts on other pages give no rectangle here, because
    // frmMain::ShowPage hides the pages behind the shown one.
    for (const auto& part : marked_) {
      const QRect r = RectOnPage(part, parentWidget());
      // The two-pixel pen straddles the rectangle's edge. A control of 100 x 20 gives a rectangle
      // of 98 x 18, whose frame measures 100 x 20 outside and so stays within the control.
      if (!r.isEmpty()) p.drawRect(r.adjusted(1, 1, -1, -1));
    }
  }

 private:
  const std::vector<DefaultMarks::ControlPart>& marked_;
};

// The default of a part as its control shows it, in the words of the review: the entry's text
// of a list, 有効/無効 for a tick (one entry of the style list on its own), the text of a box.
// The charset lists are read from the boxes, which hold the definition file's names.
QString ShownDefault(const SettingsEditor& editor, const DefaultMarks::ControlPart& part,
                     const ProfileDocument& defaults) {
  const std::optional<std::size_t> row = editor.RowOf(part);
  if (!row) return {};
  const std::optional<std::string> saved = editor.DefaultSaveText(*row, defaults);
  if (!saved) return {};
  QString text = QString::fromStdString(*saved);
  const QString on = QString::fromUtf8("有効"), off = QString::fromUtf8("無効");
  auto* box = qobject_cast<QComboBox*>(part.control);
  switch (kCatalogue[*row].form) {
    case ValueForm::Flag:
      return text == "1" ? on : off;
    case ValueForm::OptionalText:
      // Check box and text box share one saved text: the tick is on when it is not empty, while
      // the box falls through to show the text itself.
      if (qobject_cast<QAbstractButton*>(part.control)) return text.isEmpty() ? off : on;
      [[fallthrough]];
    case ValueForm::Text:
    case ValueForm::NumberText:
    case ValueForm::ComboText:
      return text.isEmpty() ? QString::fromUtf8("（空）") : text;
    // The saved text is a position counted from 0: "2" names the third entry, and a position
    // outside the list reads as no selection.
    case ValueForm::Index: {
      const int index = text.toInt();
      return box && index >= 0 && index < box->count() ? box->itemText(index)
                                                       : QString::fromUtf8("（選択なし）");
    }
    case ValueForm::Code: {
      // The saved number is matched against the data of the box's entries, not used as a position.
      // Without a box the index is -1, so the null pointer is not used below.
      const int index = box ? box->findData(text.toInt()) : -1;
      return index >= 0 ? box->itemText(index) : QString::fromUtf8("（選択なし）");
    }
    case ValueForm::BitSet: {
      const auto bits = text.toUInt();
      // Entry -1 means the drop-down list, which shows the low two bits: 6 & 3 is 2, the third
      // entry.
      if (part.entry < 0) return box ? box->itemText(static_cast<int>(bits & 3u)) : text;
      // The entry number indexes the table directly, so the list and kStyleExEntries must keep the
      // same order.
      const auto code =
          static_cast<std::uint32_t>(kStyleExEntries[static_cast<std::size_t>(part.entry)].code);
      // All bits of the code must be set: bits 4 with code 6 leave 4, which gives 無効.
      return (bits & code) == code ? on : off;
    }
  }
  return text;
}

}  // namespace

DefaultMarks::DefaultMarks(const pages::Pages& pages, SettingsEditor& editor,
                           const std::string& definitionFilePath, QObject* parent)
    : QObject(parent), pages_(pages), editor_(editor), definitionFilePath_(definitionFilePath) {}

void DefaultMarks::SetOn(bool on) {
  if (on == IsOn()) return;
  if (!on) {
    // Deleting the context object ends the connections made in Watch; a null watch_ is also what
    // IsOn reports as off.
    delete watch_;
    watch_ = nullptr;
    // The keys are plain pointers, so the watched widgets must stay alive while the marks are on.
    for (auto it = controlOf_.constBegin(); it != controlOf_.constEnd(); ++it)
      it.key()->removeEventFilter(this);
    controlOf_.clear();
    for (QPointer<QWidget>& overlay : overlays_) delete overlay.data();
    marked_.clear();
    return;
  }
  // Comes first, since Watch ties its connections to this object and Refresh returns at once while
  // it is null.
  watch_ = new QObject(this);
  Watch();
  for (int k = 0; k < pages::kPageCount; ++k)
    overlays_[static_cast<std::size_t>(k)] = new MarkOverlay(pages_.page(k), marked_);
  Refresh();
}

void DefaultMarks::Watch() {
  auto refresh = [this] { ScheduleRefresh(); };
  for (std::size_t row = 0; row < kCatalogue.size(); ++row) {
    for (const ControlPart& part : editor_.PartsOf(row)) {
      QWidget* w = part.control;
      // Several parts can name one control, as the entries of a list do; its signals are to be
      // connected once.
      if (controlOf_.contains(w)) continue;
      controlOf_.insert(w, w);
      w->installEventFilter(this);
      if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        connect(b, &QAbstractButton::toggled, watch_, refresh);
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        connect(e, &QLineEdit::textChanged, watch_, refresh);
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        connect(c, &QComboBox::currentIndexChanged, watch_, refresh);
        connect(c, &QComboBox::editTextChanged, watch_, refresh);
        if (QLineEdit* edit = c->lineEdit()) {
          // Mouse events over an editable list arrive at its inner edit field, which therefore
          // maps back to the box.
          controlOf_.insert(edit, c);
          edit->installEventFilter(this);
        }
      } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        connect(l, &QListWidget::itemChanged, watch_, refresh);
        // A scrolled list moves its marked entries.
        connect(l->verticalScrollBar(), &QScrollBar::valueChanged, watch_, refresh);
        controlOf_.insert(l->viewport(), l);
        l->viewport()->installEventFilter(this);
      }
    }
  }
}

void DefaultMarks::ScheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  // The zero timer waits for the event loop, so a load that changes many controls in one go shares
  // a single rebuild.
  QTimer::singleShot(0, watch_, [this] {
    refreshPending_ = false;
    Refresh();
  });
}

void DefaultMarks::Refresh() {
  if (!IsOn()) return;
  const ProfileDocument defaults(definitionFilePath_);
  // Refilled in place, because the overlays refer to this very vector.
  marked_.clear();
  for (std::size_t row = 0; row < kCatalogue.size(); ++row)
    for (const ControlPart& part : editor_.PartsDifferingFromDefault(row, defaults))
      marked_.push_back(part);
  for (const QPointer<QWidget>& overlay : overlays_) {
    if (!overlay) continue;
    // The page may have been resized since the last refresh, and an overlay added to a visible
    // page stays hidden until shown.
    overlay->setGeometry(overlay->parentWidget()->rect());
    overlay->raise();
    overlay->show();
    overlay->update();
  }
}

QMenu* DefaultMarks::MenuFor(ControlPart part) {
  if (std::find(marked_.begin(), marked_.end(), part) == marked_.end()) return nullptr;
  const std::optional<std::size_t> row = editor_.RowOf(part);
  if (!row) return nullptr;
  QMenu* menu = nullptr;
  if (auto* edit = qobject_cast<QLineEdit*>(part.control)) {
    // The edit field's usual commands are kept, because the event filter shows this menu in place
    // of the field's own.
    menu = edit->createStandardContextMenu();
    menu->addSeparator();
  } else {
    menu = new QMenu(part.control);
  }
  const QString shown = ShownDefault(editor_, part, ProfileDocument(definitionFilePath_));
  QAction* reset = menu->addAction(QString::fromUtf8("標準に戻す（標準値: %1）").arg(shown));
  reset->setObjectName("actResetDefault");
  // The row is captured by value, since the action runs after this method has returned.
  connect(reset, &QAction::triggered, this, [this, r = *row] {
    editor_.ResetRowToDefault(r);
    Refresh();
  });
  return menu;
}

QString DefaultMarks::ToolTipFor(ControlPart part) const {
  if (std::find(marked_.begin(), marked_.end(), part) == marked_.end()) return {};
  return QString::fromUtf8("標準値: ") +
         ShownDefault(editor_, part, ProfileDocument(definitionFilePath_));
}

bool DefaultMarks::eventFilter(QObject* watched, QEvent* event) {
  if (!IsOn()) return false;
  if (event->type() == QEvent::ToolTip) return ShowToolTip(watched, event);
  if (event->type() != QEvent::ContextMenu) return false;
  QWidget* control = controlOf_.value(watched);
  if (!control) return false;
  auto* e = static_cast<QContextMenuEvent*>(event);
  ControlPart part{control, -1};
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    // Entry positions are relative to the viewport, so an event sent to the list itself is passed
    // on.
    if (watched != list->viewport()) return false;
    part.entry = list->indexAt(e->pos()).row();
  }
  QMenu* menu = MenuFor(part);
  // An unmarked part gets no menu here, and returning false leaves the event to the control.
  if (!menu) return false;
  menu->exec(e->globalPos());
  // exec returns after the menu has closed, and the menu belongs to this caller.
  delete menu;
  return true;
}

bool DefaultMarks::ShowToolTip(QObject* watched, QEvent* event) {
  QWidget* control = controlOf_.value(watched);
  if (!control) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  ControlPart part{control, -1};
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (watched != list->viewport()) return false;
    part.entry = list->indexAt(help->pos()).row();
  }
  QString tip = ToolTipFor(part);
  // An unmarked control keeps its own tooltip; a marked one shows it above the default.
  if (tip.isEmpty()) return false;
  if (!control->toolTip().isEmpty()) tip = control->toolTip() + "\n" + tip;
  QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched));
  // Stops the event, so that the control does not put its own tooltip in place of the combined
  // one.
  return true;
}
