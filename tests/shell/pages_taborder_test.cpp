// The keyboard order of every page: Tab walks the listed controls in order, wraps to the tab strip,
// and never leaves the page.
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include "pages/pagekit.h"
#include "pages/pages.h"
#include "shell/pages_fixture.h"
#include "support/golden.h"

namespace {

// Sends real Tab and Backtab key events and records the name of the widget that has the focus
// after each, then compares the trail with the list from pages::TabOrderNames. Such a list starts
// with TabStrip1 and ends with the bar's controls, so one full round takes as many steps as it has
// names. EnableAll has to run before a walk, because disabled controls are passed over. The last
// test needs no window and compares the lists with orders written out here.
class KeyboardOrder : public PagesTest {
 protected:
  // Every client file present, so that every listed control is shown.
  void PrepareClient() override {
    // Both address books are needed, because the check box that chooses between them is hidden
    // unless old and new are present.
    for (const char* f : {"Address.lst", "Address.dat", "Tavi.log", "Tavi.exe", "TaviQ.exe"})
      Touch(f);
  }
  // Follows the chain of focus proxies to the widget that really receives the focus; an unknown
  // name gives a null pointer.
  QWidget* Taker(const QString& name) const {
    QWidget* w = Control<QWidget>(window.get(), name);
    while (w && w->focusProxy()) w = w->focusProxy();
    return w;
  }
  QString NameOf(QWidget* focus) const {
    if (!focus) return "<none>";
    // The lists call the strip TabStrip1, while the focus itself rests on its tab window, so that
    // widget is translated first.
    if (focus == TabWindow()) return "TabStrip1";
    // An inner part of a control (an editable combo box's field) stands for the control.
    for (QWidget* w = focus; w; w = w->parentWidget())
      if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) return w->objectName();
    return "<unnamed>";
  }
  void Press(bool backwards) {
    // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier set, so both are given
    // for a backward step.
    QKeyEvent key(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                  backwards ? Qt::ShiftModifier : Qt::NoModifier);
    // sendEvent delivers the key at once, so the focus has already moved when the caller reads it.
    // The focus widget is asked for anew on each press.
    QApplication::sendEvent(QApplication::focusWidget(), &key);
  }
  // Tab from the tab strip, once round and one step further.
  QStringList Walk(qsizetype steps, bool backwards = false) {
    TabWindow()->setFocus(Qt::TabFocusReason);
    // The starting point is recorded too, so the result holds one name more than the number of
    // steps.
    QStringList seen{NameOf(QApplication::focusWidget())};
    for (qsizetype i = 0; i < steps; ++i) {
      Press(backwards);
      seen << NameOf(QApplication::focusWidget());
    }
    return seen;
  }
  // Every listed control enabled (and its frame), so that the order is seen whole.
  void EnableAll(const QStringList& names) {
    // A widget inside a disabled parent stays disabled, so each ancestor below the window is
    // enabled along with the control.
    for (const QString& n : names)
      for (QWidget* w = Control<QWidget>(window.get(), n); w && w != window.get();
           w = w->parentWidget())
        w->setEnabled(true);
  }
};

TEST_F(KeyboardOrder, TabWalksEachPagesListAndWrapsToTheTabStrip) {
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE(page);
    Show(page);
    const QStringList names = pages::TabOrderNames(page);
    EnableAll(names);
    // The list already begins with the strip, and adding it at the end expresses the wrap. Page 7
    // has 7 names, so 7 presses give 8 entries, first and last TabStrip1.
    QStringList expected = names;
    expected << "TabStrip1";
    EXPECT_EQ(Walk(names.size()), expected);
    // The reversed list ends with the strip because that is its first name, so only the start has
    // to be put in by hand: strip, comExit, comOK and so on back to the strip.
    QStringList back{"TabStrip1"};
    for (qsizetype i = names.size(); i-- > 0;) back << names[i];
    EXPECT_EQ(Walk(names.size(), true), back);
  }
}

TEST_F(KeyboardOrder, DisabledControlsArePassedOverAndOtherPagesNeverReached) {
  Show(0);
  const QStringList names = pages::TabOrderNames(0);
  EnableAll(names);
  // Has to come after EnableAll, which would switch these two on again.
  Find("txtDataFileDir")->setEnabled(false);
  Find("comDataFileDir")->setEnabled(false);
  QStringList expected = names;
  expected.removeAll("txtDataFileDir");
  expected.removeAll("comDataFileDir");
  expected << "TabStrip1";
  // The expected list includes the starting point, so it takes one press fewer than it has
  // entries. Page 0 has 20 names; less 2 disabled and plus the closing strip that makes 19 entries
  // and 18 presses.
  EXPECT_EQ(Walk(expected.size() - 1), expected);
}

TEST_F(KeyboardOrder, OnlyListedControlsAreTabStopsButClicksStillFocus) {
  Show(4);
  const QStringList names = pages::TabOrderNames(4);
  // Goes through the whole window and not just page 4, so controls of other pages must have lost
  // their tab stop as well.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    // A widget with a focus proxy hands the focus on, so its own policy says nothing about the
    // order.
    if (name.isEmpty() || name.startsWith("qt_") || w->focusProxy()) continue;
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(bool(w->focusPolicy() & Qt::TabFocus), names.contains(name));
  }
  // A control of another page keeps its mouse focus for when its page is shown.
  EXPECT_TRUE(Find("txtFontName")->focusPolicy() & Qt::ClickFocus);
  // This memo is on page 4 but not in its list, so Tab must skip it even while its page is in
  // front.
  EXPECT_EQ(Find("txtViewFileHeaderPre")->focusPolicy() & Qt::TabFocus, 0);
}

TEST_F(KeyboardOrder, TabListsNameExistingControls) {
  for (int page = 0; page < 10; ++page) {
    const QStringList names = pages::TabOrderNames(page);
    // Guards the front() call below, which needs a list that is not empty.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.front(), "TabStrip1");
    // The bar's controls close every page's list in the same order, which leaves the page's own
    // controls between them and the strip.
    EXPECT_EQ(names.mid(names.size() - 5),
              (QStringList{"cmbShell", "comShell", "comDir", "comOK", "comExit"}));
    for (const QString& n : names) EXPECT_NE(Taker(n), nullptr) << page << " " << n.toStdString();
  }
  // An index past either end gives an empty list, not that of a neighbouring page.
  EXPECT_TRUE(pages::TabOrderNames(10).isEmpty());
  EXPECT_TRUE(pages::TabOrderNames(-1).isEmpty());
}

TEST_F(KeyboardOrder, EachPagesOrderNamesEveryControlOnceAndOnlyControlsOfItsPage) {
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE(page);
    const QStringList names = pages::TabOrderNames(page);
    // The set drops repeated names, so the sizes agree only when no name occurs twice. A repeated
    // name could not be walked as one round.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString& name : names) {
      QWidget* w = Control<QWidget>(window.get(), name);
      ASSERT_NE(w, nullptr) << name.toStdString();
      const bool onPage = window->pages.page(page)->isAncestorOf(w);
      // The strip and the bar lie outside the pages and belong to every order; any other name must
      // be a descendant of the page itself.
      const bool shared = w == window->pages.tabHost || window->bar->isAncestorOf(w);
      EXPECT_TRUE(onPage || shared) << name.toStdString();
    }
  }
}

TEST(KeyboardOrderLists, AWrongOrMissingNameIsReportedWithThePageAndTheName) {
  // The controls as the window's constructor checks them, before any order is applied.
  QWidget root;
  auto* bar = new pages::BottomBar(&root);
  pages::Pages set(&root);
  EXPECT_TRUE(pages::KeyboardOrderFaults(set, *bar).isEmpty());
  // A control added to page 4 without its place in the order, and an ordered one renamed.
  auto* stray = new QLineEdit(set.page(3));
  stray->setObjectName("txtStray");
  Control<QWidget>(&root, "chkSendHelo")->setObjectName("chkRenamed");
  // A read-only box and a box the page leaves out on purpose are not reached by Tab.
  auto* shown = new QLineEdit(set.page(3));
  shown->setObjectName("txtShownOnly");
  shown->setReadOnly(true);
  auto* mouseOnly = new QLineEdit(set.page(3));
  mouseOnly->setObjectName("txtMouseOnly");
  pages::LeaveOutOfKeyboardOrder(mouseOnly);
  const QStringList faults = pages::KeyboardOrderFaults(set, *bar);
  EXPECT_EQ(faults.join("\n").toStdString(),
            "page 4 orders chkSendHelo, which is none of its controls\n"
            "page 4 leaves chkRenamed out of its order\n"
            "page 4 leaves txtStray out of its order");
}

TEST(KeyboardOrderLists, EveryPageHasItsOwnOrder) {
  // The orders as a user meets them, page by page, kept apart from the tool's own table.
  std::string orders;
  for (int page = 0; page < 10; ++page) {
    orders += "[" + std::to_string(page + 1) + " " + pages::TabCaption(page).toStdString() + "]\n";
    for (const QString& name : pages::TabOrderNames(page)) orders += name.toStdString() + "\n";
  }
  EXPECT_TRUE(MatchesGolden("tests/fixtures/shell/keyboard_orders.txt", orders));
}

}  // namespace
