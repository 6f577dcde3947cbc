// What start-up leaves until it is first needed (the time zone list of page 表示(1)) is whole
// whenever something reads it: the page shown, the setting search, a dump of the controls, a
// save, each before the page was ever shown.
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "dump/pages_dump.h"
#include "editors/timezonelist.h"
#include "pages_fixture.h"
#include "shell/settingsearch.h"

namespace {

class DeferredParts : public PagesTest {
 protected:
  QComboBox* Zones() { return Find<QComboBox>("cmbTimezone"); }
  // The zone list's entries as the box holds them now.
  QStringList Entries() {
    QStringList texts;
    for (int i = 0; i < Zones()->count(); ++i) texts << Zones()->itemText(i);
    return texts;
  }
  // The entries the list holds when it is built whole, in the database's id order.
  static QStringList Expected() {
    QComboBox box;
    EXPECT_TRUE(BuildTimeZoneList(&box, LookUpZoneIds()));
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
  }
};

TEST_F(DeferredParts, TheZoneListIsWholeForEachFirstReader) {
  const QStringList expected = Expected();
  ASSERT_GT(expected.size(), 300);
  struct Case {
    const char* reader;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"the page shown", [this] { Show(1); }},
      {"the setting search",
       [this] {
         QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
         SettingSearch* search = window->settingSearch();
         ASSERT_NE(search, nullptr);
         search->query->setText("Asia/Tokyo");
         ASSERT_EQ(search->results->count(), 1);
         QTest::keyClick(search->query, Qt::Key_Return);
         // The hit leads to the list's page.
         EXPECT_TRUE(window->pages.display1->isVisible());
       }},
      {"a dump of the controls",
       [this] {
         QStringList dumped;
         for (const auto& v : pages::DumpPages(*window))
           if (v.toObject()["objectName"].toString() == "cmbTimezone")
             for (const auto& e : v.toObject()["entries"].toArray()) dumped << e.toString();
         EXPECT_EQ(dumped, Expected());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    // A fresh window for each reader, its page 表示(1) never shown before it.
    TearDown();
    window.reset();
    SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QString offset = Find<QLineEdit>("txtTimeZone")->text();
    ASSERT_EQ(Zones()->count(), 0) << "left for the first reader";
    c.read();
    EXPECT_EQ(Entries(), expected);
    // Building it selects no zone and leaves the loaded offset text as it was.
    EXPECT_EQ(Find<QLineEdit>("txtTimeZone")->text(), offset);
    // Shown again later, the list is the same, built once.
    Show(1);
    EXPECT_EQ(Entries(), expected);
  }
}

// A save before page 表示(1) was ever shown writes the bytes a save after it was shown
// writes: the list holds no value of the file.
TEST_F(DeferredParts, ASaveBeforeThePageWasShownWritesTheSameBytes) {
  const std::string file = install.clientDir.File("Tavi.ini");
  const std::string loaded = ReadBytes(file);
  std::string saved[2];
  for (int shownFirst = 0; shownFirst < 2; ++shownFirst) {
    SCOPED_TRACE(shownFirst ? "page shown first" : "page never shown");
    if (shownFirst) {
      TearDown();
      window.reset();
      WriteBytes(file, loaded);
      SetUp();
      Show(1);
    }
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Find<QCheckBox>("chkTimeZone")->setChecked(true);
    Find<QLineEdit>("txtTimeZone")->setText("+0530");
    Find<QPushButton>("comOK")->click();
    saved[shownFirst] = ReadBytes(file);
    EXPECT_NE(saved[shownFirst].find("TimeZone=+0530\r\n"), std::string::npos);
  }
  EXPECT_EQ(saved[0], saved[1]);
}

}  // namespace
