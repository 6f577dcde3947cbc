// What a screen reader announces for the controls of the ten pages and the bottom bar: every
// control the user works has a name of its own, and a list's name is not its current entry.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <map>
#include <utility>

#include "pages_fixture.h"

namespace {

class AccessibleNames : public PagesTest {
 protected:
  static QString Name(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
  }
  // What a reader announces as the name: for a drop-down list, which Qt on Linux names by its
  // current entry, the labels it is labelled by.
  static QString ReaderName(QWidget* w) {
    if (!qobject_cast<QComboBox*>(w)) return Name(w);
    QStringList names;
    for (const auto& [other, relation] :
         QAccessible::queryAccessibleInterface(w)->relations(QAccessible::Label))
      if (other->role() == QAccessible::StaticText) names << other->text(QAccessible::Name);
    return names.join(' ');
  }
  // The controls a user types in, ticks, picks from or presses; read-only previews that take
  // no focus are pictures of a value, not controls.
  static bool Interactive(QWidget* w) {
    if (w->focusPolicy() == Qt::NoFocus) return false;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
           qobject_cast<QPlainTextEdit*>(w);
  }
  // The interactive controls of page k followed by the bottom bar's, by objectName.
  std::vector<QWidget*> Controls(int k) const {
    std::vector<QWidget*> out;
    for (QWidget* root :
         {static_cast<QWidget*>(window->pages.page(k)), static_cast<QWidget*>(window->bar)})
      for (QWidget* w : root->findChildren<QWidget*>())
        if (Interactive(w) && !w->objectName().isEmpty() &&
            !qobject_cast<QLineEdit*>(w->parentWidget()) &&  // a combo box's edit line
            !qobject_cast<QComboBox*>(w->parentWidget()))
          out.push_back(w);
    return out;
  }
};

TEST_F(AccessibleNames, EveryControlHasANameOfItsOwnOnItsPage) {
  int named = 0;
  for (int k = 0; k < 10; ++k) {
    Show(k);
    // A check box and the text box it heads share its caption, and a reader tells them
    // apart by their roles; two controls of one role must not share a name.
    std::map<std::pair<int, QString>, QString> byName;  // (role, name) -> objectName
    for (QWidget* w : Controls(k)) {
      const QString name = ReaderName(w);
      const std::string what = "page " + std::to_string(k) + " " + w->objectName().toStdString();
      EXPECT_FALSE(name.trimmed().isEmpty()) << what;
      if (name.trimmed().isEmpty()) continue;
      ++named;
      const int role = QAccessible::queryAccessibleInterface(w)->role();
      auto [it, fresh] = byName.emplace(std::pair{role, name}, w->objectName());
      EXPECT_TRUE(fresh) << what << " is named \"" << name.toStdString() << "\" like "
                         << it->second.toStdString();
    }
  }
  EXPECT_GT(named, 140);
}

// Names a reader of the page can tell apart: the two font boxes by their column captions.
TEST_F(AccessibleNames, FontBoxesAreNamedByTheirColumns) {
  Show(1);
  EXPECT_EQ(Name(Find("txtFontName")).toStdString(), "フォント名");
  EXPECT_EQ(Name(Find("txtFontSize")).toStdString(), "サイズ");
  EXPECT_NE(Name(Find("txtLvFontName")), Name(Find("txtFontName")));
  // A text box beside a check box takes the check box's caption.
  Show(3);
  EXPECT_EQ(Name(Find("txtSendHelo")).toStdString(), "SMTPの HELO に付加する文字列を指定");
}

// Qt on Linux names a drop-down list by its current entry; readers take the caption from the
// label the list is labelled by, which stays when the entry changes.
TEST_F(AccessibleNames, ComboBoxIsLabelledByItsCaptionAndTellsItsEntry) {
  auto label = [](QWidget* w) { return ReaderName(w); };
  int checked = 0;
  for (int k = 0; k < 10; ++k) {
    Show(k);
    for (QWidget* w : Controls(k)) {
      auto* combo = qobject_cast<QComboBox*>(w);
      if (!combo) continue;
      SCOPED_TRACE(combo->objectName().toStdString());
      EXPECT_FALSE(label(combo).isEmpty());
      if (combo->count() < 2) continue;
      const int before = combo->currentIndex();
      combo->setCurrentIndex(0);
      const QString first = label(combo);
      combo->setCurrentIndex(1);
      EXPECT_EQ(label(combo).toStdString(), first.toStdString());
      // The entry is told as the value, and the entries are the list's children.
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo);
      EXPECT_EQ(a->text(QAccessible::Value), combo->itemText(1));
      ASSERT_GT(a->childCount(), 0);
      EXPECT_EQ(a->child(0)->childCount(), combo->count());
      combo->setCurrentIndex(before);
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
