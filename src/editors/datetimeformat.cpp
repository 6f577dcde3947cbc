// Token insertion and the date and time preview texts.
#include "editors/datetimeformat.h"

#include <QDateTime>
#include <QLineEdit>

std::string TokenText(const TokenMenuEntry& entry, const std::string& selection) {
  return entry.token ? std::string(entry.token) : "'" + selection + "'";
}

void ReplaceSelection(QLineEdit* box, const std::string& text) {
  if (!box) return;
  box->setFocus();
  // insert() replaces the selection, or goes in at the caret, and leaves the caret
  // behind the new text.
  box->insert(QString::fromStdString(text));
}

void InsertToken(QLineEdit* box, const TokenMenuEntry& entry) {
  if (!box) return;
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
