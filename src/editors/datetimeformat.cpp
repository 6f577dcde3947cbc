// Token insertion and the date and time preview texts.
#include "editors/datetimeformat.h"

#include <QDateTime>
#include <QEvent>
#include <QLineEdit>

namespace {

// What the box held and had selected when it last lost the focus. Only used while the text
// is still the same: a text put in from outside since (a reload) has no such selection.
class SelectionMemory : public QObject {
 public:
  explicit SelectionMemory(QLineEdit* box) : QObject(box) {
    setObjectName(QStringLiteral("SelectionMemory"));
  }
  // Not a Q_OBJECT class, so findChild<SelectionMemory*> would take any child; look for
  // its type among the box's children.
  static SelectionMemory* Of(QLineEdit* box) {
    for (QObject* child : box->children())
      if (auto* memory = dynamic_cast<SelectionMemory*>(child)) return memory;
    return nullptr;
  }

  void Restore(QLineEdit* box) const {
    if (!recorded_ || box->text() != text_) return;
    if (length_ > 0)
      box->setSelection(start_, length_);
    else
      box->setCursorPosition(cursor_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Filters run before the box's own handling, which clears the selection.
    if (event->type() == QEvent::FocusOut) {
      auto* box = static_cast<QLineEdit*>(watched);
      text_ = box->text();
      start_ = box->selectionStart();
      length_ = box->selectionLength();
      cursor_ = box->cursorPosition();
      recorded_ = true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool recorded_ = false;
  QString text_;
  int start_ = -1, length_ = 0, cursor_ = 0;
};

void RecallSelection(QLineEdit* box) {
  if (box->hasFocus()) return;
  if (const SelectionMemory* memory = SelectionMemory::Of(box)) memory->Restore(box);
}

}  // namespace

void KeepSelectionWhileUnfocused(QLineEdit* box) {
  if (!box || SelectionMemory::Of(box)) return;
  box->installEventFilter(new SelectionMemory(box));
}

std::string TokenText(const TokenMenuEntry& entry, const std::string& selection) {
  return entry.token ? std::string(entry.token) : "'" + selection + "'";
}

void ReplaceSelection(QLineEdit* box, const std::string& text) {
  if (!box) return;
  RecallSelection(box);
  box->setFocus();
  // insert() replaces the selection, or goes in at the caret, and leaves the caret
  // behind the new text.
  box->insert(QString::fromStdString(text));
}

void InsertToken(QLineEdit* box, const TokenMenuEntry& entry) {
  if (!box) return;
  RecallSelection(box);
  ReplaceSelection(box, TokenText(entry, box->selectedText().toStdString()));
}

SystemTime ToSystemTime(const QDateTime& moment) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  SystemTime st;
  st.year = static_cast<std::uint16_t>(date.year());
  st.month = static_cast<std::uint16_t>(date.month());
  st.dayOfWeek = static_cast<std::uint16_t>(date.dayOfWeek() % 7);
  st.day = static_cast<std::uint16_t>(date.day());
  st.hour = static_cast<std::uint16_t>(time.hour());
  st.minute = static_cast<std::uint16_t>(time.minute());
  st.second = static_cast<std::uint16_t>(time.second());
  st.milliseconds = 0;
  return st;
}

std::string FormatDateText(const QDateTime& moment, const std::string& picture) {
  return FormatDatePicture(ToSystemTime(moment), picture);
}

std::string FormatTimeText(const QDateTime& moment, const std::string& picture) {
  return FormatTimePicture(ToSystemTime(moment), picture);
}
