// The page switch: the page in front, page 7's frame, page 8's refresh and the failure message.
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>

#include "pages/pagekit.h"
#include "shell/pages_fixture.h"

namespace {

// Selects tabs and reads back which panel is visible, which controls are tab stops and what the
// recorded dialogs say. The strip's selection counts from 1 and the pages from 0, so page k
// belongs to SelectedItem k + 1. What a page shows about the client's files is worked out when it
// is shown, so the tests change the files first and then call Show.
QString U(const char* s) { return QString::fromUtf8(s); }

class PageSwitch : public PagesTest {
 protected:
  QWidget* Page(int k) const {
    return Control<QWidget>(window.get(), pages::Indexed("picTable", k));
  }
  // Looks at all ten panels instead of stopping at the first visible one, so that two pages in
  // front at once are reported; -1 means none is visible.
  int FrontPage() const {
    int front = -1;
    for (int k = 0; k < 10; ++k)
      if (Page(k)->isVisible()) {
        EXPECT_EQ(front, -1) << "two pages in front";
        front = k;
      }
    return front;
  }
};

TEST_F(PageSwitch, StartUpShowsTheFirstPageWithItsKeyboardOrder) {
  EXPECT_EQ(Strip()->SelectedItem(), 1);
  EXPECT_EQ(FrontPage(), 0);
  EXPECT_TRUE(Find("lstSave")->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(Find("lstMail")->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(TabWindow()->focusPolicy() & Qt::TabFocus);
}

TEST_F(PageSwitch, AUsersClickOnATabBringsItsPageToTheFront) {
  // TabRect counts from 0, so this click lands on the sixth tab: SelectedItem becomes 6 and page 5
  // comes to the front.
  const QPoint at = Strip()->TabRect(5).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, TabWindow()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(TabWindow(), &press);
  EXPECT_EQ(Strip()->SelectedItem(), 6);
  EXPECT_EQ(FrontPage(), 5);
  EXPECT_TRUE(Find("chkEditApp")->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(Find("lstSave")->focusPolicy() & Qt::TabFocus);
  for (int k : {9, 0, 3}) {
    Show(k);
    EXPECT_EQ(FrontPage(), k);
  }
  EXPECT_TRUE(install.dialogs.calls.empty());
}

TEST_F(PageSwitch, NothingSelectedShowsNothingAndSaysNothing) {
  Show(2);
  Strip()->DeselectAll();
  // With no selection the switch must leave page 2 as it was and must not treat the missing tab as
  // a failure.
  window->ShowPage();
  EXPECT_EQ(FrontPage(), 2);
  EXPECT_TRUE(install.dialogs.calls.empty());
}

TEST_F(PageSwitch, TaviQFrameIsEnabledOnlyWhileTaviQIsInstalled) {
  auto* frame = Find<QGroupBox>("Frame1(16)");
  Show(7);
  EXPECT_FALSE(frame->isEnabled());
  Touch("TaviQ.exe");
  EXPECT_FALSE(frame->isEnabled());  // evaluated when the page is shown, not while it stays
  Show(0);
  Show(7);
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_TRUE(Find("lstEVH")->isEnabled());
}

TEST_F(PageSwitch, LogButtonFollowsTheClientsLogFile) {
  auto* log = Find<QPushButton>("comOpenLog");
  Show(8);
  EXPECT_FALSE(log->isEnabled());
  Touch("Tavi.log");
  Show(0);
  Show(8);
  EXPECT_TRUE(log->isEnabled());
  std::remove(install.clientDir.File("Tavi.log").c_str());
  // Showing the page that is already in front must look for the file again.
  Show(8);
  EXPECT_FALSE(log->isEnabled());
}

// One combination of the two address-book files and what page 8 must make of it.
struct BookCase {
  bool lst, dat;
  bool exportEnabled;
  const char* text;
  bool checkShown;
};

TEST_F(PageSwitch, AddressBookStateSetsExportButtonCaptionAndCheckBox) {
  const BookCase cases[] = {
      {false, false, false, "エクスポートするアドレス帳が見つかりません", false},
      {false, true, true, "旧式\"Address.dat\"のアドレス帳を処理します", false},
      {true, false, true, "新式\"Address.lst\"のアドレス帳を処理します", false},
      {true, true, true, "旧式を処理したい場合はチェック→", true},
  };
  for (const BookCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The rows share one client directory, so files left by the previous row are removed first.
    std::remove(install.clientDir.File("Address.lst").c_str());
    std::remove(install.clientDir.File("Address.dat").c_str());
    if (c.lst) Touch("Address.lst");
    if (c.dat) Touch("Address.dat");
    Show(8);
    EXPECT_EQ(Find("comAddtoCsv")->isEnabled(), c.exportEnabled);
    EXPECT_TRUE(Find("comCsvtoAdd")->isEnabled());
    auto* frame = Find<QGroupBox>("Frame1(7)");
    EXPECT_EQ(frame->title(), U("アドレス帳（") + U(c.text) + U("）"));
    EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()) + 16, frame->width());
    EXPECT_EQ(Find("chkOldAddress")->isVisible(), c.checkShown);
    // Whether the check box takes the focus follows whether it is shown.
    EXPECT_EQ(Find("chkOldAddress")->isVisibleTo(window.get()), c.checkShown);
  }
}

TEST_F(PageSwitch, AFailingSwitchSaysSoAndStopsThere) {
  // A tab without a page of its own stands for any switch that fails.
  Strip()->TabsAdd(10, "x");
  Show(10);
  // The count is asserted because the lines below index the first call.
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  EXPECT_EQ(install.dialogs.calls[0].text, "タブ移動が出来ませんでした。");
  EXPECT_EQ(install.dialogs.calls[0].title, "Tavi カスタマイザ [Error]");
  EXPECT_EQ(install.dialogs.calls[0].icon, MsgIcon::Error);
  // Nothing was switched: page 0 stays in front with its keyboard order.
  EXPECT_EQ(FrontPage(), 0);
  // The tab stops are checked as well, since a switch that failed halfway could leave the old
  // panel visible with another page's order.
  EXPECT_TRUE(Find("lstSave")->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(Find("lstEVH")->focusPolicy() & Qt::TabFocus);
}

}  // namespace
