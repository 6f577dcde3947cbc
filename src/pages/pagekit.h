// Small builders for the page controls: each makes one control with its objectName at a fixed
// place.
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace pages {

// Height of one row of text boxes, drop-down lists and small buttons at the designed font.
inline constexpr int kRow = 20;

class Kit {
 public:
  explicit Kit(QWidget* parent) : parent_(parent) {}

  QLabel* Label(const QString& name, const QString& text, int x, int y, int w, int h = 16) const;
  // A label that wraps its text into as many lines as its height holds.
  QLabel* Note(const QString& name, const QString& text, int x, int y, int w, int h) const;
  QCheckBox* Check(const QString& name, const QString& text, int x, int y, int w, int h = 18) const;
  QLineEdit* Text(const QString& name, int x, int y, int w, int h = kRow) const;
  // A borderless, read-only line in the button-face colour (preview lines).
  QLineEdit* Preview(const QString& name, int x, int y, int w, int h = 16) const;
  QPushButton* Button(const QString& name, const QString& text, int x, int y, int w, int h = kRow,
                      const QString& tip = {}) const;
  QComboBox* Combo(const QString& name, int x, int y, int w, bool editable = false,
                   int h = kRow) const;
  // A list whose entries carry check marks; the entries are added by the settings editor.
  QListWidget* CheckList(const QString& name, int x, int y, int w, int h) const;
  QPlainTextEdit* Memo(const QString& name, int x, int y, int w, int h) const;
  QGroupBox* Frame(const QString& name, const QString& caption, int y, int h) const;

 private:
  template <class T>
  T* Place(T* w, const QString& name, int x, int y, int width, int height) const;
  QWidget* parent_;
};

// Names a control for screen readers after the caption that heads it on the page, without
// the marks that point at the control on screen (a trailing ">>", colon or arrow, a leading
// arrow), and then the detail after a blank when one is given.
// A drop-down list is also given a label: Qt on Linux names a combo box by its current entry,
// and screen readers take its caption from the label that has it as buddy (the caption on the
// page when the page made it the buddy, else an unseen label holding the name).
void NameAfter(QWidget* control, const QString& caption, const QString& detail = {});
// Names a button after the field it serves and its own tooltip, or its caption when it has
// none ("..." beside a path, "<<" beside a picture).
void NameBeside(QAbstractButton* button, const QWidget* field);

// Name of element k of a control array, as a QString ("Frame1(7)").
QString Indexed(const char* name, int k);
inline QString U(const char* text) { return QString::fromUtf8(text); }

// The "..." and "♪" buttons beside a path box.
inline constexpr int kPickW = 28;

// Width of the frames at the designed size of the display area; the window build sets the
// actual width (display-area width - 4).
inline constexpr int kFrameWidth = 419;
// Designed size of a page: the display area of the tab strip in the window's fixed size.
inline constexpr int kPageWidth = 423;
inline constexpr int kPageHeight = 283;

// Marks a control that the page leaves out of its keyboard order on purpose (the mouse reaches
// it, Tab does not), so that the order check at start-up passes over it.
void LeaveOutOfKeyboardOrder(QWidget* control);
bool IsLeftOutOfKeyboardOrder(const QWidget* control);

}  // namespace pages
