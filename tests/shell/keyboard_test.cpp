// The keyboard on the started window: the first focus is on the tab strip, the page keys
// switch pages with each page's keyboard order, whichever control has the focus, and screen
// readers find the pages by name.
#include <QAccessible>
#include <QComboBox>
#include <QTest>

#include "pages/pagekit.h"
#include "pages_fixture.h"

namespace {

class Keyboard : public PagesTest {
 protected:
  int FrontPage() const {
    int front = -1;
    for (int k = 0; k < 10; ++k)
      if (Control<QWidget>(window.get(), pages::Indexed("picTable", k))->isVisible()) {
        EXPECT_EQ(front, -1) << "two pages in front";
        front = k;
      }
    return front;
  }
};

TEST_F(Keyboard, TheFirstFocusIsOnTheTabStripSoArrowKeysMoveBetweenPages) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), TabWindow());
  auto* shell = Find<QComboBox>("cmbShell");
  const int client = shell->currentIndex();
  // An arrow key moves to the next page; the launch choice stays as it was.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(shell->currentIndex(), client);
  EXPECT_EQ(Strip()->SelectedItem(), 2);
  EXPECT_EQ(FrontPage(), 1);
  // Page 1's keyboard order is in force, starting at the tab strip.
  EXPECT_TRUE(Find("txtFontName")->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(Find("lstSave")->focusPolicy() & Qt::TabFocus);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Find("txtFontName"));
}

TEST_F(Keyboard, PageKeysSwitchPagesFromAnyControlAndWrapAround) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  struct Case {
    const char* focus;  // a control of page 0, or the bottom bar
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } cases[] = {
      {"lstSave", Qt::Key_Tab, Qt::ControlModifier, 1},
      {"cmbLvDefSelectPos", Qt::Key_PageDown, Qt::ControlModifier, 1},
      {"cmbLvAutoSort", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 9},
      {"comOK", Qt::Key_PageUp, Qt::ControlModifier, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    Show(0);
    QWidget* focus = Find(c.focus);
    focus->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focus);
    QTest::keyClick(focus, c.key, c.modifiers);
    EXPECT_EQ(FrontPage(), c.page);
    // The page switch ran: its keyboard order replaced page 0's.
    EXPECT_FALSE(Find("lstSave")->focusPolicy() & Qt::TabFocus);
  }
  // Round the ten pages and back to the first with Ctrl+Tab.
  Show(0);
  TabWindow()->setFocus();
  for (int k = 1; k <= 10; ++k) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(FrontPage(), k % 10);
  }
  EXPECT_TRUE(Find("lstSave")->focusPolicy() & Qt::TabFocus);
}

// The page tab list below an accessible interface, depth first.
QAccessibleInterface* FindTabList(QAccessibleInterface* node) {
  if (!node) return nullptr;
  if (node->role() == QAccessible::PageTabList) return node;
  for (int i = 0; i < node->childCount(); ++i)
    if (QAccessibleInterface* found = FindTabList(node->child(i))) return found;
  return nullptr;
}

TEST_F(Keyboard, ScreenReadersFindTheTenPagesByName) {
  QAccessibleInterface* list = FindTabList(QAccessible::queryAccessibleInterface(window.get()));
  ASSERT_NE(list, nullptr) << "no page tab list in the window";
  EXPECT_EQ(list->object(), TabWindow());
  QStringList names;
  QList<int> selected;
  for (int i = 0; i < list->childCount(); ++i) {
    EXPECT_EQ(list->child(i)->role(), QAccessible::PageTab);
    names << list->child(i)->text(QAccessible::Name);
    if (list->child(i)->state().selected) selected << i;
  }
  EXPECT_EQ(names, QString::fromUtf8("ファイル,表示(1),表示(2),送受信,外部(1),外部(2),文字処理,"
                                     "Tavi-Qオリジナル,その他,バージョン情報")
                       .split(','));
  EXPECT_EQ(selected, QList<int>{0});
  QTest::keyClick(TabWindow(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_TRUE(list->child(1)->state().selected);
  EXPECT_FALSE(list->child(0)->state().selected);
}

}  // namespace
