// A combo box for screen readers: a named control whose current entry is its value, which
// opens and closes its list on the reader's press.
#include "pages/accessiblecombo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace pages {
namespace {

// Replaces Qt's accessible interface for combo boxes with one that reports the current text as the
// value and toggles the list on a press. UseNamedComboBoxes installs the factory, and Qt then
// calls it when it needs an interface for a widget. The class keeps no state of its own: each
// answer is read from the box at that moment.
class NamedComboAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value)
      return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                      : box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
  }
  QStringList actionNames() const override {
    return {showMenuAction(), pressAction(), setFocusAction()};
  }
  void doAction(const QString& name) override {
    // Both actions toggle, so a second press closes the list again; other actions, such as setting
    // the focus, go to the base class.
    if (name == showMenuAction() || name == pressAction()) {
      if (box()->view() && box()->view()->isVisible())
        box()->hidePopup();
      else
        box()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(object()); }
};

// Returning nullptr leaves the object to Qt's other factories. Qt also asks with the names of base
// classes, so classes derived from QComboBox can get this interface too.
QAccessibleInterface* NamedComboFactory(const QString& key, QObject* object) {
  if (key != "QComboBox") return nullptr;
  if (auto* box = qobject_cast<QComboBox*>(object)) return new NamedComboAccessible(box);
  return nullptr;
}

}  // namespace

void UseNamedComboBoxes() {
  // The static's initializer runs once, so repeated calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(NamedComboFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace pages
