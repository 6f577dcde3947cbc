// cTabStrip: 1-based selection, Click only after a user's change and never re-entrant, rows and
// display area, the page keys, and the tabs as assistive technology sees them.
#include "widgets/tabstrip.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// Indexes into this table are 0-based, like those of TabsAdd and TabRect, while SelectedItem
// counts from 1.
const char* const kCaptions[] = {"ファイル", "表示(1)",       "表示(2)",  "送受信",
                                 "外部(1)",  "外部(2)",       "文字処理", "Tavi-Qオリジナル",
                                 "その他",   "バージョン情報"};

// SetUp prepares the window and the options but attaches no host, so a test can still change
// options before it calls Attach. strip is declared after window and so is destroyed while the
// host widget still exists. User input is sent to TabWindow, programmatic changes go through
// strip, and clicks counts only the Click signals.
class TabStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(427, 368);
    host = new QWidget(&window);
    host->setGeometry(0, 0, 427, 327);
    // Font and size are fixed because caption widths decide how the tabs wrap; the row counts
    // expected below depend on them.
    QFont font = window.font();
    font.setFamilies({"IPAPGothic"});
    font.setPointSize(9);
    window.setFont(font);
    // The options are set before any host exists, so the strip has to remember them until it is
    // attached.
    strip.SetHotTracking(true);
    strip.SetMultiRow(true);
    QObject::connect(&strip, &cTabStrip::Click, [this] { ++clicks; });
    // Shown, so that resizing and moving the host reach the strip at once.
    window.show();
  }
  void Attach(int tabs = 10) {
    strip.SetPictureBox(host);
    // Makes every test start without a selection. The tabs added afterwards select nothing either,
    // so SelectedItem is 0 after Attach.
    strip.DeselectAll();
    for (int i = 0; i < tabs; ++i) strip.TabsAdd(i, QString::fromUtf8(kCaptions[i]));
  }
  // The index is 0-based, so ClickTab(3) selects item 4. A press alone is enough, without a
  // release, and sendEvent delivers it before it returns, so the result can be checked on the next
  // line.
  void ClickTab(int index) {
    const QPoint at = strip.TabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, TabWindow()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(TabWindow(), &press);
  }
  void Key(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Sent straight to the tab window, so it works without keyboard focus or an active window.
    QApplication::sendEvent(TabWindow(), &press);
  }

  // The tab window: the widget the host hands its focus to.
  QWidget* TabWindow() const { return host->focusProxy(); }

  QWidget window;
  QWidget* host = nullptr;
  cTabStrip strip;
  int clicks = 0;
};

TEST_F(TabStrip, NothingBeforeAHostIsAttached) {
  EXPECT_EQ(strip.TabsCount(), 0);
  // The focus proxy is how the tests find the tab window, so a null proxy and a host without
  // children show that none was created.
  EXPECT_EQ(host->focusProxy(), nullptr);
  EXPECT_TRUE(host->findChildren<QWidget*>().isEmpty());
  // Without a host there are no tabs, so the call is ignored and the selection stays 0.
  strip.SetSelectedItem(1);
  EXPECT_EQ(strip.SelectedItem(), 0);
  EXPECT_EQ(strip.ClientTop(), 0);
}

TEST_F(TabStrip, SelectionIsOneBasedAndSettingItRaisesNoClick) {
  Attach();
  EXPECT_EQ(strip.TabsCount(), 10);
  EXPECT_EQ(strip.SelectedItem(), 0);
  strip.SetSelectedItem(1);
  EXPECT_EQ(strip.SelectedItem(), 1);
  strip.SetSelectedItem(10);
  // Ten is still valid because the range includes the count. Setting an item in code raises no
  // Click, so a caller has to update the page itself.
  EXPECT_EQ(strip.SelectedItem(), 10);
  EXPECT_EQ(clicks, 0);
  // Outside 1 ... count nothing changes.
  strip.SetSelectedItem(0);
  strip.SetSelectedItem(11);
  EXPECT_EQ(strip.SelectedItem(), 10);
  strip.DeselectAll();
  EXPECT_EQ(strip.SelectedItem(), 0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(TabStrip, TabsAddInsertsAtTheIndexAndKeepsTheSelectedTab) {
  Attach(3);
  strip.SetSelectedItem(2);
  EXPECT_EQ(strip.TabsAdd(0, "new"), 0);
  EXPECT_EQ(strip.TabCaption(0), "new");
  // The selection stays on the same tab, not on the same number: inserting at the front moves item
  // 2 to 3.
  EXPECT_EQ(strip.SelectedItem(), 3);
  // An index past the end appends. The return value is the position really used, here 4 after the
  // tabs 0 to 3, and not the 99 passed in.
  EXPECT_EQ(strip.TabsAdd(99, "last"), 4);
  EXPECT_EQ(strip.TabCaption(4), "last");
}

TEST_F(TabStrip, AUsersChangeRaisesBeforeClickThenClickOnce) {
  Attach();
  strip.SetSelectedItem(1);
  std::vector<std::string> events;
  QObject::connect(&strip, &cTabStrip::BeforeClick, [&](bool& cancel) {
    // BeforeClick must come while the old selection still stands, so the handler records 1, and
    // Click then records 4. A page could thus still be saved under its old number.
    events.push_back("before:" + std::to_string(strip.SelectedItem()));
    cancel = true;  // not used: the change goes ahead
  });
  QObject::connect(&strip, &cTabStrip::Click,
                   [&] { events.push_back("click:" + std::to_string(strip.SelectedItem())); });
  ClickTab(3);
  EXPECT_EQ(strip.SelectedItem(), 4);
  EXPECT_EQ(events, (std::vector<std::string>{"before:1", "click:4"}));
  EXPECT_EQ(clicks, 1);
  // A click on the selected tab is no change.
  ClickTab(3);
  EXPECT_EQ(clicks, 1);
  // The arrow keys change the selection like the mouse.
  Key(Qt::Key_Right);
  EXPECT_EQ(strip.SelectedItem(), 5);
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_EQ(strip.SelectedItem(), 3);
  // One click by mouse and three by arrow keys make four. The selection goes from 4 to 5 and back
  // to 4 and 3.
  EXPECT_EQ(clicks, 4);
  strip.SetSelectedItem(1);
  Key(Qt::Key_Left);  // no tab before the first
  EXPECT_EQ(strip.SelectedItem(), 1);
  EXPECT_EQ(clicks, 4);
}

TEST_F(TabStrip, AChangeDuringAClickIsShownButRaisesNothing) {
  Attach();
  strip.SetSelectedItem(1);
  std::vector<int> seen;
  QObject::connect(&strip, &cTabStrip::Click, [&] {
    seen.push_back(strip.SelectedItem());
    // Only the first call clicks again, so even a strip that raised nested Clicks would not
    // recurse without end here. It would show up as a second entry in seen.
    if (seen.size() == 1) ClickTab(6);  // the user clicks again while the handler runs
  });
  ClickTab(2);
  EXPECT_EQ(seen, (std::vector<int>{3}));
  // The nested click on index 6 did move the selection, though no handler was told. A page
  // switched by Click therefore still belongs to item 3.
  EXPECT_EQ(strip.SelectedItem(), 7);
  // Events flow again once the handler has returned.
  ClickTab(0);
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
}

TEST_F(TabStrip, TabsWrapIntoRowsAndClientTopFollowsThem) {
  strip.SetPictureBox(host);
  strip.TabsAdd(0, QString::fromUtf8(kCaptions[0]));
  // Taken with a single tab, as the measure for the top of the display area below one row.
  const double oneRowTop = strip.ClientTop();
  EXPECT_EQ(strip.RowCount(), 1);
  for (int i = 1; i < 10; ++i) strip.TabsAdd(i, QString::fromUtf8(kCaptions[i]));
  EXPECT_EQ(strip.RowCount(), 2);
  const double twoRowTop = strip.ClientTop();
  EXPECT_GT(twoRowTop, oneRowTop);
  // Every tab is whole and inside the host, and no two tabs overlap.
  for (int i = 0; i < 10; ++i) {
    const QRect r = strip.TabRect(i);
    EXPECT_TRUE(QRect(0, 0, host->width(), host->height()).contains(r)) << i;
    EXPECT_GE(r.width(), TabWindow()->fontMetrics().horizontalAdvance(strip.TabCaption(i))) << i;
    // The host stands at 0,0 here, so tab rectangles and ClientTop share one origin and can be
    // compared directly.
    EXPECT_LE(r.bottom(), twoRowTop) << i;
    for (int j = i + 1; j < 10; ++j) EXPECT_FALSE(r.intersects(strip.TabRect(j))) << i << "," << j;
  }
  // A narrower host needs more rows, and the display area moves down again.
  host->resize(200, 327);
  EXPECT_GT(strip.RowCount(), 2);
  EXPECT_GT(strip.ClientTop(), twoRowTop);
  EXPECT_EQ(TabWindow()->size(), host->size());
  // Display area: inside the host, in the host's container coordinates.
  host->move(5, 7);
  EXPECT_GT(strip.ClientLeft(), 5);
  EXPECT_GT(strip.ClientTop(), 7 + twoRowTop - 1);
  // The right edge must stay within x = 5 + 200 and the bottom within y = 7 + 327; the extra 1
  // turns the strict comparison into "at most" for whole pixels.
  EXPECT_LT(strip.ClientLeft() + strip.ClientWidth(), 5 + 200 + 1);
  EXPECT_LT(strip.ClientTop() + strip.ClientHeight(), 7 + 327 + 1);
}

TEST_F(TabStrip, SelectedRowMovesNextToTheDisplayArea) {
  Attach();
  strip.SetSelectedItem(1);
  // y grows downwards, so the larger value is the row that touches the display area. The row of
  // the selected tab has to be there, and the rows change places when the selection moves to the
  // other one.
  const int bottomRowY = strip.TabRect(0).y();
  EXPECT_LT(strip.TabRect(9).y(), bottomRowY);
  strip.SetSelectedItem(10);
  EXPECT_EQ(strip.TabRect(9).y(), bottomRowY);
  EXPECT_LT(strip.TabRect(0).y(), bottomRowY);
}

TEST_F(TabStrip, SingleRowWhenMultiRowIsOff) {
  strip.SetMultiRow(false);
  Attach();
  // The same ten tabs need two rows in this host with the option on, so the single row is due to
  // the option and not to the width.
  EXPECT_EQ(strip.RowCount(), 1);
}

TEST_F(TabStrip, FixedWidthGivesEveryTabTheWidestWidth) {
  // Style 2 is set before Attach, so the layout made while adding the tabs already uses it. The
  // captions differ, so equal widths cannot come from the texts alone.
  strip.SetTabWidthStyle(2);
  strip.SetMultiRow(false);
  Attach(3);
  EXPECT_EQ(strip.TabRect(0).width(), strip.TabRect(1).width());
  EXPECT_EQ(strip.TabRect(1).width(), strip.TabRect(2).width());
}

// Captions are measured in the font the strip has when it lays the tabs out: a larger font
// widens them at the next layout.
TEST_F(TabStrip, ALargerFontWidensTheTabsAtTheNextLayout) {
  strip.SetMultiRow(false);
  Attach(3);
  const int before = strip.TabRect(1).width();
  QFont font = TabWindow()->font();
  font.setPointSize(18);
  TabWindow()->setFont(font);
  // The width changes by one pixel because Qt sends no resize event for an unchanged size, and
  // then nothing would be laid out anew.
  host->resize(host->width() - 1, host->height());  // a resize lays the strip out again
  const QFontMetrics metrics(TabWindow()->font());
  EXPECT_GT(strip.TabRect(1).width(), before);
  EXPECT_GE(strip.TabRect(1).width(), metrics.horizontalAdvance(QString::fromUtf8(kCaptions[1])));
}

TEST_F(TabStrip, TheHostHandsItsFocusToTheTabWindowInTheHostsFont) {
  Attach();
  ASSERT_NE(host->focusProxy(), nullptr);
  // The tab window is a child of the host and fills it completely. It takes over the host's font,
  // which the fixture set on the top window.
  EXPECT_EQ(host->focusProxy()->parentWidget(), host);
  EXPECT_EQ(TabWindow()->font().family(), host->font().family());
  EXPECT_EQ(TabWindow()->geometry(), QRect(0, 0, 427, 327));
}

TEST_F(TabStrip, AttachingAgainReplacesTheTabWindowAndReleaseRemovesIt) {
  Attach();
  // A QPointer turns null when its widget is deleted, so it tells a destroyed tab window from one
  // that is merely hidden or detached.
  QPointer<QWidget> first = TabWindow();
  auto* other = new QWidget(&window);
  other->setGeometry(0, 0, 300, 200);
  // Attaching elsewhere must delete the old tab window and also clear the old host's focus proxy.
  strip.SetPictureBox(other);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(host->focusProxy(), nullptr);
  ASSERT_NE(other->focusProxy(), nullptr);
  EXPECT_EQ(other->focusProxy()->parentWidget(), other);
  QPointer<QWidget> second = other->focusProxy();
  {
    // A second strip takes the host that is free again. Destroying it has to remove its own tab
    // window and leave that of the first strip alone, as the last line checks.
    auto temporary = std::make_unique<cTabStrip>();
    temporary->SetPictureBox(host);
    QPointer<QWidget> window3 = host->focusProxy();
    ASSERT_FALSE(window3.isNull());
    temporary.reset();
    EXPECT_TRUE(window3.isNull());
    EXPECT_EQ(host->focusProxy(), nullptr);
  }
  EXPECT_FALSE(second.isNull());
}

TEST_F(TabStrip, PageKeysSwitchPagesFromAnywhereInTheWindowAndWrapAround) {
  Attach();
  auto* edit = new QLineEdit(&window);
  auto* memo = new QPlainTextEdit(&window);
  edit->setGeometry(10, 330, 100, 20);
  memo->setGeometry(120, 330, 100, 30);
  edit->show();
  memo->show();
  window.activateWindow();
  // Setting the focus takes effect only in an active window, so the test stops here if activation
  // fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Ctrl with Tab or PgDn goes forward and from 10 to 1; Ctrl with Shift+Tab or PgUp goes back and
  // from 1 to 10. Qt reports Shift+Tab as Key_Backtab, so that is the key to send.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int from, to;
  } cases[] = {
      {Qt::Key_Tab, Qt::ControlModifier, 1, 2},
      {Qt::Key_Tab, Qt::ControlModifier, 10, 1},
      {Qt::Key_PageDown, Qt::ControlModifier, 4, 5},
      {Qt::Key_PageDown, Qt::ControlModifier, 10, 1},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 5, 4},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1, 10},
      {Qt::Key_PageUp, Qt::ControlModifier, 2, 1},
      {Qt::Key_PageUp, Qt::ControlModifier, 1, 10},
  };
  // The edit fields lie outside the host and handle keys of their own. They show that the page
  // keys work for the whole window and not just for the tab window.
  for (QWidget* focus : {TabWindow(), static_cast<QWidget*>(edit), static_cast<QWidget*>(memo)}) {
    focus->setFocus();
    for (const Case& c : cases) {
      SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString() + " in " +
                   focus->metaObject()->className());
      strip.SetSelectedItem(c.from);
      // The count is reset after the selection is set, so that only the key press can account for
      // the one Click.
      clicks = 0;
      QTest::keyClick(focus, c.key, c.modifiers);
      EXPECT_EQ(strip.SelectedItem(), c.to);
      EXPECT_EQ(clicks, 1);  // a user's change: the page follows
    }
  }
  // PgDn without Ctrl leaves the page alone.
  strip.SetSelectedItem(3);
  QTest::keyClick(TabWindow(), Qt::Key_PageDown);
  EXPECT_EQ(strip.SelectedItem(), 3);
}

TEST_F(TabStrip, AssistiveTechnologySeesAPageTabListWithNamedTabs) {
  Attach();
  strip.SetSelectedItem(3);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(TabWindow());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::PageTabList);
  ASSERT_EQ(list->childCount(), 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* tab = list->child(i);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), QString::fromUtf8(kCaptions[i]));
    // Item 3 is child 2, since accessible children count from 0.
    EXPECT_EQ(tab->state().selected, i == 2);
    EXPECT_TRUE(tab->state().selectable);
    EXPECT_EQ(tab->parent(), list);
    EXPECT_EQ(list->indexOfChild(tab), i);
    // A screen reader may keep the pointer it was given, so asking again must not produce a new
    // object for the same tab.
    EXPECT_EQ(list->child(i), tab);  // the same object each time
    EXPECT_TRUE(list->rect().contains(tab->rect())) << i;
    // Accessible rectangles are in screen coordinates, and childAt expects the same, so the centre
    // can be passed on unchanged.
    EXPECT_EQ(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
  }
  // The strip is part of the window's accessible tree.
  QAccessibleInterface* hostIface = QAccessible::queryAccessibleInterface(host);
  ASSERT_NE(hostIface, nullptr);
  // indexOfChild gives -1 for an object that is not a child, so zero or more means that the list
  // can be reached from the host.
  EXPECT_GE(hostIface->indexOfChild(list), 0);
  // Pressing a tab through its action is a user's selection.
  QAccessibleActionInterface* press = list->child(5)->actionInterface();
  ASSERT_NE(press, nullptr);
  // The action takes the same way as a mouse click: child 5 becomes item 6 and Click is raised
  // once.
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(strip.SelectedItem(), 6);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(list->child(5)->state().selected);
  // The state is read afresh on each query, so the formerly selected child no longer reports
  // itself as selected.
  EXPECT_FALSE(list->child(2)->state().selected);
}

TEST_F(TabStrip, AMarkIsPaintedBesideTheCaptionWithoutMovingAnything) {
  Attach();
  strip.SetSelectedItem(1);
  // Taken before the mark is set. Every rectangle and the top of the display area have to stay the
  // same, so a mark needs no new layout.
  std::vector<QRect> rects;
  for (int i = 0; i < 10; ++i) rects.push_back(strip.TabRect(i));
  const double top = strip.ClientTop();
  const QImage plain = TabWindow()->grab().toImage();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(TabWindow());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->child(3)->text(QAccessible::Description).isEmpty());

  strip.SetTabMarked(3, true);
  strip.SetTabMarked(99, true);  // no such tab: nothing happens
  EXPECT_TRUE(strip.TabMarked(3));
  EXPECT_FALSE(strip.TabMarked(2));
  // Asking for a tab that does not exist gives false, and the ignored call above has left nothing
  // behind.
  EXPECT_FALSE(strip.TabMarked(99));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(strip.TabRect(i), rects[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(strip.TabCaption(i), QString::fromUtf8(kCaptions[i])) << i;
  }
  EXPECT_EQ(strip.ClientTop(), top);
  // The mark is announced through the description. The name stays the plain caption, so a tab can
  // still be found by it.
  EXPECT_EQ(list->child(3)->text(QAccessible::Name), QString::fromUtf8(kCaptions[3]));
  EXPECT_FALSE(list->child(3)->text(QAccessible::Description).isEmpty());
  // The picture changes inside the marked tab only, and comes back without the mark.
  const QImage marked = TabWindow()->grab().toImage();
  // The pixel loop reads both pictures at the same coordinates, which is valid only if their sizes
  // agree.
  ASSERT_EQ(marked.size(), plain.size());
  // Each differing pixel sets one of the two flags, depending on whether it lies in the rectangle
  // of tab 3. The mark must show up inside and may not touch a neighbour.
  bool changedInside = false, changedOutside = false;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (marked.pixel(x, y) != plain.pixel(x, y))
        (rects[3].contains(x, y) ? changedInside : changedOutside) = true;
  EXPECT_TRUE(changedInside);
  EXPECT_FALSE(changedOutside);
  strip.SetTabMarked(3, false);
  // The comparison covers every pixel, so no trace of the mark may remain after it is taken away.
  EXPECT_EQ(TabWindow()->grab().toImage(), plain);
}

}  // namespace
