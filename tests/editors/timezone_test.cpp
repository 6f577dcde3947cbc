// The time zone choice: hhmm numbers and offset texts, the zone list and "取得" on the real window.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "editors/timezonelist.h"
#include "editors_fixture.h"

TEST(ZoneOffset, BiasesBecomeHhmmNumbersAndTexts) {
  struct Case {
    int bias;  // minutes, UTC = local time + bias
    int hhmm;
    const char* text;
  };
  const Case cases[] = {
      {-540, 900, "+0900"}, {300, -500, "-0500"},  {-330, 530, "+0530"},  {210, -330, "-0330"},
      {0, 0, "+0000"},      {600, -1000, "-1000"}, {-765, 1245, "+1245"}, {-345, 545, "+0545"},
      {30, -30, "-0030"},   {-840, 1400, "+1400"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetToHhmm(-c.bias), c.hhmm) << c.bias;
    EXPECT_EQ(FormatZoneOffset(c.hhmm), c.text) << c.hhmm;
  }
}

namespace {

int IndexOfZone(QComboBox* list, const std::string& id) {
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).endsWith(QString::fromStdString(" (" + id + ")"))) return i;
  return -1;
}

}  // namespace

TEST_F(EditorsTest, ZoneListIsBuiltWhenFirstNeededAndWidened) {
  auto* list = Find<QComboBox>("cmbTimezone");
  auto* box = Find<QLineEdit>("txtTimeZone");
  ASSERT_TRUE(list && box);
  // Start-up leaves the zone database unread until the list is first needed.
  EXPECT_EQ(list->count(), 0);
  window->CompleteDeferredParts();
  ASSERT_GT(list->count(), 300);
  // Nothing is named, measured or widened before the list first opens.
  auto* zones = dynamic_cast<TimeZoneListModel*>(list->model());
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->DescribedCount(), 0);
  EXPECT_EQ(list->view()->minimumWidth(), 0);
  // Building the list selects no zone, so the loaded offset text is left alone.
  EXPECT_EQ(list->currentIndex(), -1);
  box->setText("+0100");
  EXPECT_TRUE(window->editors().BuildTimeZoneList(LookUpZoneIds()));
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(box->text().toStdString(), "+0100");
  const int tokyo = IndexOfZone(list, "Asia/Tokyo");
  ASSERT_GE(tokyo, 0);
  EXPECT_EQ(list->itemData(tokyo).toInt(), 900);
  EXPECT_EQ(list->itemData(IndexOfZone(list, "America/St_Johns")).toInt(), -330);
  EXPECT_EQ(list->itemData(IndexOfZone(list, "Pacific/Honolulu")).toInt(), -1000);

  list->showPopup();
  list->hidePopup();
  zones = dynamic_cast<TimeZoneListModel*>(list->model());  // the rebuild made a new one
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->DescribedCount(), list->count());
  int widest = 0;
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < list->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(list->itemText(i) + "■■■"));
  EXPECT_GE(list->view()->minimumWidth(), widest);
  EXPECT_GE(list->view()->minimumWidth(), list->width());

  // Built again, the list holds the same zones once.
  const int count = list->count();
  EXPECT_TRUE(window->editors().BuildTimeZoneList(LookUpZoneIds()));
  EXPECT_EQ(list->count(), count);
}

// The lookup started ahead gives what a lookup now gives, then looks up afresh; a database
// that gives no list leaves the box empty and says so.
TEST(ZoneList, LookupAheadGivesTheDatabasesIdsAndNoListGivesAnEmptyBox) {
  const ZoneIds now = LookUpZoneIds();
  ASSERT_TRUE(now.has_value());
  ZoneIdLookup ahead;
  EXPECT_EQ(ahead.Take(), now);
  EXPECT_EQ(ahead.Take(), now);

  QComboBox box;
  ASSERT_TRUE(BuildTimeZoneList(&box, now));
  EXPECT_EQ(box.count(), static_cast<int>(now->size()));
  EXPECT_FALSE(BuildTimeZoneList(&box, std::nullopt));
  EXPECT_EQ(box.count(), 0);
  EXPECT_EQ(box.currentIndex(), -1);
}

TEST_F(EditorsTest, ChoosingAZoneOverwritesTheOffsetText) {
  auto* list = Find<QComboBox>("cmbTimezone");
  auto* box = Find<QLineEdit>("txtTimeZone");
  ASSERT_TRUE(list && box);
  window->CompleteDeferredParts();
  struct Case {
    const char* id;
    const char* text;
  };
  for (const Case& c : {Case{"Asia/Tokyo", "+0900"}, Case{"America/St_Johns", "-0330"},
                        Case{"America/New_York", "-0500"}, Case{"Etc/UTC", "+0000"},
                        Case{"Pacific/Honolulu", "-1000"}}) {
    box->setText("typed by the user");
    const int index = IndexOfZone(list, c.id);
    ASSERT_GE(index, 0) << c.id;
    list->setCurrentIndex(index);
    EXPECT_EQ(box->text().toStdString(), c.text) << c.id;
  }
  // No selection writes nothing.
  box->setText("+0100");
  list->setCurrentIndex(-1);
  EXPECT_EQ(box->text().toStdString(), "+0100");

  // The user chooses the zone that is still selected: the typed text goes all the same.
  const int tokyo = IndexOfZone(list, "Asia/Tokyo");
  list->setCurrentIndex(tokyo);
  box->setText("+0800");
  list->showPopup();
  list->view()->setCurrentIndex(list->model()->index(tokyo, 0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(list->view(), &enter);
  EXPECT_EQ(list->currentIndex(), tokyo);
  EXPECT_EQ(box->text().toStdString(), "+0900");
}

TEST_F(EditorsTest, TakeWritesTheComputersStandardOffset) {
  auto* button = Find<QPushButton>("comTimeZone");
  auto* box = Find<QLineEdit>("txtTimeZone");
  ASSERT_TRUE(button && box);
  button->setEnabled(true);
  struct Case {
    const char* tz;
    const char* text;
  };
  // New York is -0500 and Sydney +1000 in summer and winter alike: the base offset, not
  // daylight time. One of the two keeps daylight time on any day of the year.
  for (const Case& c : {Case{"Asia/Tokyo", "+0900"}, Case{"America/New_York", "-0500"},
                        Case{"Australia/Sydney", "+1000"}, Case{"Asia/Kolkata", "+0530"},
                        Case{"America/St_Johns", "-0330"}, Case{"UTC", "+0000"}}) {
    EnvVar tz("TZ", c.tz);
    box->setText("");
    button->click();
    EXPECT_EQ(box->text().toStdString(), c.text) << c.tz;
  }
  EXPECT_TRUE(dialogs.calls.empty());

  // A zone that cannot be determined (ICU takes an empty TZ as unknown): the error, and the
  // text stays.
  EnvVar unknown("TZ", "");
  box->setText("+0100");
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "タイムゾーンの取得に失敗しました");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [Error]");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
  EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(box->text().toStdString(), "+0100");
}
