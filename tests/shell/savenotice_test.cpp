// The "書き込みました" notice: on every page it covers none of the page's controls and none of
// the bottom bar's but the write button it sits on.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "shell/pages_fixture.h"

namespace {

class Notice : public PagesTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string OwnIniExtra() const override { return GetParam(); }

  QRect InWindow(const QWidget* w) const {
    return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
  }
};

}  // namespace

TEST_P(Notice, CoversNoControlOfAnyPage) {
  auto* notice = window->findChild<QLabel*>("lblWritten");
  ASSERT_NE(notice, nullptr);
  for (int page = 0; page < pages::kPageCount; ++page) {
    SCOPED_TRACE(page);
    Show(page);
    window->bar->comOK->click();
    ASSERT_TRUE(QTest::qWaitFor([notice] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text().toStdString(), "書き込みました");
    const QRect placed = InWindow(notice);
    EXPECT_TRUE(window->rect().contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_TRUE(InWindow(window->bar).contains(placed));
    // Every visible widget of the pages: the controls, and the frames and panels they lie on.
    int looked = 0;
    for (const QWidget* w : window->pages.tabHost->findChildren<QWidget*>()) {
      if (!w->isVisible() || w == notice) continue;
      ++looked;
      EXPECT_FALSE(InWindow(w).intersects(placed)) << w->objectName().toStdString();
    }
    for (const QWidget* w : window->pages.container->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      ++looked;
      EXPECT_FALSE(InWindow(w).intersects(placed)) << w->objectName().toStdString();
    }
    EXPECT_GT(looked, 0) << "the page has no visible widget to compare with";
    for (const QWidget* w : window->bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!w->isVisible() || w == window->bar->comOK) continue;
      EXPECT_FALSE(InWindow(w).intersects(placed)) << w->objectName().toStdString();
    }
    EXPECT_TRUE(window->bar->comOK->isEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, Notice, ::testing::Values("", "FontSize=12\r\n"));
