// FitDropWidth, SetListScrollWidth, SetNumericInput and SetListIndex on bare widgets.
#include "dialogs/windowhelpers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <cstdint>
#include <utility>

TEST(WindowHelpers, FitDropWidthTakesTheWidestEntryWithItsMargin) {
  QComboBox box;
  box.resize(120, 24);
  box.addItems({"short", "(UTC+09:00) 日本標準時 (Asia/Tokyo) and a long tail of text", "mid"});
  FitDropWidth(&box);
  const QFontMetrics metrics(box.font());
  EXPECT_EQ(box.view()->minimumWidth(),
            metrics.horizontalAdvance(box.itemText(1) + QStringLiteral("■■■")));

  // Never narrower than the box itself.
  QComboBox narrow;
  narrow.resize(400, 24);
  narrow.addItems({"a", "b"});
  FitDropWidth(&narrow);
  EXPECT_EQ(narrow.view()->minimumWidth(), 400);
  FitDropWidth(nullptr);
}

TEST(WindowHelpers, DropWidthOnFirstOpenMeasuresWhenTheListOpens) {
  QComboBox box;
  box.resize(120, 24);
  box.addItems({"short", "mid"});
  FitDropWidthOnFirstOpen(&box);
  // Entries added before the list opens are measured with the others.
  box.addItem("(UTC+09:00) 日本標準時 (Asia/Tokyo) and a long tail of text");
  const int before = box.view()->minimumWidth();
  const QFontMetrics metrics(box.font());
  const int wanted = metrics.horizontalAdvance(box.itemText(2) + QStringLiteral("■■■"));
  ASSERT_LT(before, wanted);
  box.show();
  box.showPopup();
  EXPECT_EQ(box.view()->minimumWidth(), wanted);
  EXPECT_GE(box.view()->window()->width(), wanted);
  box.hidePopup();

  // Once measured, a later open measures nothing more until it is asked again.
  box.addItem(QString(80, QChar('w')));
  box.showPopup();
  box.hidePopup();
  EXPECT_EQ(box.view()->minimumWidth(), wanted);
  FitDropWidthOnFirstOpen(&box);
  box.showPopup();
  box.hidePopup();
  EXPECT_GT(box.view()->minimumWidth(), wanted);
  FitDropWidthOnFirstOpen(nullptr);
}

TEST(WindowHelpers, ListScrollWidthReachesTheWidestEntry) {
  QListWidget list;
  list.resize(100, 80);
  list.addItems({"a", "LVS_EX_FULLROWSELECT a very long style name", "b"});
  SetListScrollWidth(&list);
  list.show();
  QCoreApplication::processEvents();
  const QFontMetrics metrics(list.font());
  const int extent = metrics.horizontalAdvance(list.item(1)->text() + QStringLiteral("■■"));
  EXPECT_EQ(list.item(0)->sizeHint().width(), extent);
  EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), extent);
  EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
}

// A list on a hidden page is measured when the page is first shown, with the entries it has
// then; a list on the screen is measured at once.
TEST(WindowHelpers, ListScrollWidthWaitsUntilTheListIsShown) {
  QWidget page;
  auto* list = new QListWidget(&page);
  list->resize(100, 80);
  list->addItems({"a", "b"});
  SetListScrollWidthWhenShown(list);
  SetListScrollWidthWhenShown(list);  // armed twice, measured once
  EXPECT_EQ(list->item(0)->sizeHint(), QSize(-1, -1));
  list->addItem("LVS_EX_FULLROWSELECT a very long style name");
  page.show();
  const QFontMetrics metrics(list->font());
  const int extent = metrics.horizontalAdvance(list->item(2)->text() + QStringLiteral("■■"));
  EXPECT_EQ(list->item(0)->sizeHint().width(), extent);

  // Shown again after a refill while hidden: measured again.
  page.hide();
  list->addItem("LVS_EX_FULLROWSELECT an even longer style name than before");
  SetListScrollWidthWhenShown(list);
  EXPECT_EQ(list->item(3)->sizeHint(), QSize(-1, -1));
  page.show();
  const int wider = metrics.horizontalAdvance(list->item(3)->text() + QStringLiteral("■■"));
  EXPECT_EQ(list->item(0)->sizeHint().width(), wider);

  // On the screen: at once.
  list->addItem("LVS_EX_FULLROWSELECT the longest style name of all the entries in this list");
  SetListScrollWidthWhenShown(list);
  EXPECT_EQ(list->item(0)->sizeHint().width(),
            metrics.horizontalAdvance(list->item(4)->text() + QStringLiteral("■■")));
  SetListScrollWidthWhenShown(nullptr);
}

TEST(WindowHelpers, NumericInputRefusesTypedLettersOnly) {
  QLineEdit box;
  SetNumericInput(&box);
  SetNumericInput(&box);  // a second call adds nothing
  auto type = [&](int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&box, &press);
  };
  type(Qt::Key_4, "4");
  type(Qt::Key_X, "x");
  type(Qt::Key_Space, " ");
  type(Qt::Key_Period, ".");
  type(Qt::Key_2, "2");
  EXPECT_EQ(box.text(), "42");
  type(Qt::Key_Left, "");
  type(Qt::Key_Backspace, "");
  EXPECT_EQ(box.text(), "2");
  type(Qt::Key_A, "a", Qt::ControlModifier);  // select all still works
  EXPECT_EQ(box.selectedText(), "2");
  box.setText("abc");
  EXPECT_EQ(box.text(), "abc");
}

TEST(WindowHelpers, SetListIndexSelectsOnlyInsideTheList) {
  QComboBox box;
  box.addItems({"Tavi", "TaviQ"});
  QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
  const std::pair<std::int64_t, int> cases[] = {{1, 1}, {0, 0},      {-1, -1},       {2, -1},
                                                {1, 1}, {70000, -1}, {INT64_MAX, -1}};
  for (const auto& [in, out] : cases) {
    SetListIndex(&box, in);
    EXPECT_EQ(box.currentIndex(), out) << in;
  }
  // Each selection raised the change handling as a user's selection would.
  EXPECT_GE(changed.count(), 5);

  QComboBox empty;
  SetListIndex(&empty, 0);
  EXPECT_EQ(empty.currentIndex(), -1);

  QListWidget list;
  list.addItems({"a", "b", "c"});
  SetListIndex(&list, 2);
  EXPECT_EQ(list.currentRow(), 2);
  SetListIndex(&list, 3);
  EXPECT_EQ(list.currentRow(), -1);
}
