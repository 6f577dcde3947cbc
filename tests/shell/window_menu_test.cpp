// Every action of the window can be found: one context menu with their shortcuts on the pages,
// the tab strip and the bottom bar, tooltips naming the keys and the mark, and the list of
// every shortcut behind F1.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "pages_fixture.h"
#include "shell/settingsearch.h"

namespace {

using Entry = std::pair<std::string, std::string>;  // caption, shortcut; ("-", "") a separator

const std::vector<Entry> kMenu = {
    {"設定書き込み", "Ctrl+S"},
    {"設定読み直し", "F5"},
    {"変更の確認...", "Ctrl+D"},
    {"-", ""},
    {"設定の検索...", "Ctrl+F"},
    {"標準と異なる値を表示", "Ctrl+Shift+D"},
    {"-", ""},
    {"復元（書き込み前の状態に戻す）...", "Ctrl+Shift+R"},
    {"-", ""},
    {"ショートカット一覧...", "F1"},
};

class WindowMenu : public PagesTest {
 protected:
  // The entries of the menu a right click on w at p brings up, read while it is open.
  std::vector<Entry> MenuAt(QWidget* w, QPoint p) {
    std::vector<Entry> seen;
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      shown = true;
      for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
          seen.emplace_back("-", "");
          continue;
        }
        EXPECT_TRUE(a->isShortcutVisibleInContextMenu()) << a->text().toStdString();
        seen.emplace_back(a->text().toStdString(),
                          a->shortcut().toString(QKeySequence::PortableText).toStdString());
      }
      menu->close();
      poll.stop();
    });
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &event);
    EXPECT_TRUE(shown) << "no menu on " << w->objectName().toStdString();
    return seen;
  }
  QString HoverTip(QWidget* w, QPoint at) {
    // A tooltip fades after its hide; the next one is looked at only once none shows.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
};

TEST_F(WindowMenu, ThePagesTheTabStripAndTheBottomBarShowOneMenuWithEveryShortcut) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  struct Surface {
    const char* what;
    QWidget* widget;
  };
  Show(1);
  const Surface surfaces[] = {
      {"a page", window->pages.page(1)},
      {"a frame of the page", Find("Frame1(2)")},
      {"the tab strip", TabWindow()},
      {"the bottom bar", window->bar},
      {"the bar's write button", window->bar->comOK},
      {"the bar's client list", window->bar->cmbShell},
  };
  for (const Surface& s : surfaces) {
    SCOPED_TRACE(s.what);
    ASSERT_NE(s.widget, nullptr);
    EXPECT_EQ(MenuAt(s.widget, QPoint(2, 2)), kMenu);
  }
}

TEST_F(WindowMenu, EachShortcutWorksFromThePagesAsItsMenuEntryDoes) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The tooltips of the two bar buttons that have keys name them.
  EXPECT_EQ(window->bar->comOK->toolTip().toStdString(), "設定を書き込みます (Ctrl+S)");
  EXPECT_EQ(window->bar->comDir->toolTip().toStdString(), "設定を読み直します (F5)");
  // The search box tells what it finds.
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(window->settingSearch(), nullptr);
  EXPECT_FALSE(window->settingSearch()->query->placeholderText().isEmpty());
  window->settingSearch()->close();
  QApplication::setActiveWindow(window.get());

  // F5 is the reload button's click.
  int reloads = 0;
  QObject::connect(window->bar->comDir, &QPushButton::clicked, [&] { ++reloads; });
  QTest::keyClick(Find("txtFontSize"), Qt::Key_F5);
  EXPECT_EQ(reloads, 1);

  // F1 opens the list of every shortcut, from any control.
  QTest::keyClick(Find("txtFontSize"), Qt::Key_F1);
  auto* list = window->findChild<QDialog*>("frmShortcuts");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  auto* rows = list->findChild<QTreeWidget*>("lstShortcuts");
  ASSERT_NE(rows, nullptr);
  std::vector<Entry> shown;
  for (int i = 0; i < rows->topLevelItemCount(); ++i)
    shown.emplace_back(rows->topLevelItem(i)->text(0).toStdString(),
                       rows->topLevelItem(i)->text(1).toStdString());
  std::vector<Entry> expected;
  for (auto [caption, keys] : kMenu) {
    if (caption == "-") continue;
    if (caption.ends_with("...")) caption.resize(caption.size() - 3);
    expected.emplace_back(caption, keys);
  }
  expected.emplace_back("次のページ", "Ctrl+Tab, Ctrl+PgDown");
  expected.emplace_back("前のページ", "Ctrl+Shift+Tab, Ctrl+PgUp");
  EXPECT_EQ(shown, expected);
  // Esc closes it; F1 brings the same list back.
  QTest::keyClick(rows, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(window->findChildren<QDialog*>("frmShortcuts").size(), 1);
  EXPECT_TRUE(list->isVisible());
  list->close();
}

TEST_F(WindowMenu, AMarkedTabSaysWhatItsDotMeans) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Show(1);
  Find<QLineEdit>("txtFontSize")->setText("12");  // an edit on page 1 only
  QApplication::processEvents();
  ASSERT_TRUE(Strip()->TabMarked(1));
  ASSERT_FALSE(Strip()->TabMarked(2));
  QWidget* tabs = TabWindow();
  EXPECT_EQ(HoverTip(tabs, Strip()->TabRect(1).center()).toStdString(), "未保存の変更があります");
  EXPECT_TRUE(HoverTip(tabs, Strip()->TabRect(2).center()).isEmpty());
  QToolTip::hideText();
}

}  // namespace
