// Builders for the page controls: one control per call, named and placed as designed.
#include "pages/pagekit.h"

#include <QPalette>

namespace pages {
namespace {

// Creates the pages' controls as children of the kit's parent widget, which owns them, and gives
// them names for lookup and for screen readers. Each builder passes its new control through Place,
// then sets what its kind needs. NameAfter cleans a caption into an accessible name and, for a
// combo box, ends here, where a hidden buddy label is added. A page's own label must therefore
// become the buddy before NameAfter runs, or the box gets a second one.
void GiveCaptionLabel(QComboBox* box, const QString& name) {
  QWidget* parent = box->parentWidget();
  if (!parent) return;
  // Only labels with the same parent as the box are searched.
  for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label->buddy() == box) return;
  auto* caption = new QLabel(name, parent);
  caption->setObjectName(box->objectName() + "_Caption");
  caption->hide();
  caption->setBuddy(box);
}

}  // namespace

void NameAfter(QWidget* control, const QString& caption, const QString& detail) {
  QString name = caption.trimmed();
  if (name.startsWith(U("↓"))) name = name.mid(1).trimmed();
  // Each mark is tried once, in this order, and the blanks before it go too: "HELO  >>" becomes
  // "HELO". A caption ending in "：>>" loses both marks, one ending in ">>：" only the colon.
  for (const char* mark : {">>", "：", ":", "→"})
    if (name.endsWith(U(mark))) name = name.chopped(U(mark).size()).trimmed();
  if (!detail.isEmpty()) name += " " + detail;
  control->setAccessibleName(name);
  if (auto* box = qobject_cast<QComboBox*>(control)) GiveCaptionLabel(box, name);
}

// The field must already have its accessible name and the button its tooltip, since both are read
// now and not followed later.
void NameBeside(QAbstractButton* button, const QWidget* field) {
  const QString own = button->toolTip().isEmpty() ? button->text() : button->toolTip();
  button->setAccessibleName(field->accessibleName() + " " + own);
}

// The result must match the spelling in the keyboard orders, such as "comMail(1)", because
// controls are looked up by it.
QString Indexed(const char* name, int k) {
  return QString::fromUtf8(name) + "(" + QString::number(k) + ")";
}

// Coordinates are relative to the parent, so a control in a frame is placed from the frame's
// corner. Returning the same pointer keeps the control's own type.
template <class T>
T* Kit::Place(T* w, const QString& name, int x, int y, int width, int height) const {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

QLabel* Kit::Label(const QString& name, const QString& text, int x, int y, int w, int h) const {
  auto* l = Place(new QLabel(text, parent_), name, x, y, w, h);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QLabel* Kit::Note(const QString& name, const QString& text, int x, int y, int w, int h) const {
  auto* l = Place(new QLabel(text, parent_), name, x, y, w, h);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setWordWrap(true);
  return l;
}

QCheckBox* Kit::Check(const QString& name, const QString& text, int x, int y, int w, int h) const {
  return Place(new QCheckBox(text, parent_), name, x, y, w, h);
}

QLineEdit* Kit::Text(const QString& name, int x, int y, int w, int h) const {
  return Place(new QLineEdit(parent_), name, x, y, w, h);
}

QLineEdit* Kit::Preview(const QString& name, int x, int y, int w, int h) const {
  auto* e = Place(new QLineEdit(parent_), name, x, y, w, h);
  e->setFrame(false);
  e->setReadOnly(true);
  // Neither Tab nor a click gives the preview the focus.
  e->setFocusPolicy(Qt::NoFocus);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  e->setPalette(pal);
  return e;
}

QPushButton* Kit::Button(const QString& name, const QString& text, int x, int y, int w, int h,
                         const QString& tip) const {
  auto* b = Place(new QPushButton(text, parent_), name, x, y, w, h);
  // Inside a dialog, an auto-default button could be triggered by Enter.
  b->setAutoDefault(false);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

QComboBox* Kit::Combo(const QString& name, int x, int y, int w, bool editable, int h) const {
  auto* c = Place(new QComboBox(parent_), name, x, y, w, h);
  c->setEditable(editable);
  // Text typed into an editable box is not added to its list on Enter.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(12);
  return c;
}

QListWidget* Kit::CheckList(const QString& name, int x, int y, int w, int h) const {
  auto* l = Place(new QListWidget(parent_), name, x, y, w, h);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  // The view measures one entry for all, so entries must share one height.
  l->setUniformItemSizes(true);
  return l;
}

QPlainTextEdit* Kit::Memo(const QString& name, int x, int y, int w, int h) const {
  auto* m = Place(new QPlainTextEdit(parent_), name, x, y, w, h);
  // Tab moves on to the next control instead of typing a tab character, so the keyboard order
  // doesn't stop here.
  m->setTabChangesFocus(true);
  return m;
}

QGroupBox* Kit::Frame(const QString& name, const QString& caption, int y, int h) const {
  return Place(new QGroupBox(caption, parent_), name, 2, y, kFrameWidth, h);
}

namespace {
constexpr const char* kOutsideKeyboardOrder = "taviOutsideKeyboardOrder";
}

void LeaveOutOfKeyboardOrder(QWidget* control) {
  // This only sets a mark for KeyboardOrderFaults; the focus policy stays as it was.
  control->setProperty(kOutsideKeyboardOrder, true);
}

bool IsLeftOutOfKeyboardOrder(const QWidget* control) {
  // A control that was never marked yields an invalid value, which reads as false.
  return control->property(kOutsideKeyboardOrder).toBool();
}

}  // namespace pages
