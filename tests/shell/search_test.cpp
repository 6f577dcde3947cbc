// The setting search on the started window: Ctrl+F opens it, a query finds captions, list
// entries and keys whatever their width, letter case or kana kind, and choosing a hit shows
// its page and focuses its control.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "pages_fixture.h"
#include "settings/catalogue.h"
#include "shell/settingsearch.h"
#include "support/wait.h"

namespace {

class Search : public PagesTest {
 protected:
  // Page 7's frame takes input only while TaviQ is installed.
  void PrepareClient() override { Touch("TaviQ.exe"); }
  SettingSearch* Open() {
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    SettingSearch* search = window->settingSearch();
    EXPECT_NE(search, nullptr);
    return search;
  }
  int FrontPage() const {
    for (int k = 0; k < pages::kPageCount; ++k)
      if (window->pages.page(k)->isVisible()) return k;
    return -1;
  }
  // The window becomes active again after the search window has gone, which a window
  // system does in its own time.
  static bool FocusReaches(QWidget* w) {
    return WaitFor([w] { return QApplication::focusWidget() == w; });
  }
  // The widget that holds the focus for a control (an editable combo box's line).
  static QWidget* Taker(QWidget* w) {
    while (w && w->focusProxy()) w = w->focusProxy();
    return w;
  }
};

TEST_F(Search, CtrlFOpensTheSearchWindowOnceWithItsTitle) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(window->settingSearch(), nullptr) << "built at the first use only";
  SettingSearch* search = Open();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->isVisible());
  EXPECT_FALSE(search->isModal());
  EXPECT_EQ(search->windowTitle(), QString::fromUtf8("設定の検索"));
  search->hide();
  EXPECT_EQ(Open(), search) << "the index and the window are kept";
}

TEST_F(Search, QueriesLeadToTheirPageAndControl) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  struct Case {
    const char* query;
    int page;
    const char* control;
    int entry;  // the current entry of a check list, else -1
  } cases[] = {
      {"ＨＥＬＯ", 3, "chkSendHelo", -1},  // full-width query, half-width caption
      {"helo", 3, "chkSendHelo", -1},      // lower-case query, upper-case caption
      {"ふぉんと", 1, "txtFontName", -1},  // hiragana query, katakana frame title
      {"ﾌｫﾝﾄ名", 1, "txtFontName", -1},    // half-width katakana, a label's control
      {"SendHelo", 3, "chkSendHelo", -1},  // a key: its check box
      {"popbeforesmtpwait", 3, "txtPopBeforeSmtpWait", -1},  // a key in another case
      {"EVH_ReplyTo", 7, "lstEVH", 6},                       // a key of a check list entry
      {"いんふぉちっぷ", 2, "lstLvStyleEx", 4},              // a check list entry in hiragana
      {"ＥＳＭＴＰを使用", 3, "lstMail", 7},                 // a check list entry in full width
      {"自動ソート方法", 0, "cmbLvAutoSort", -1},            // a label beside a drop-down list
      {"全てのアカウントで行う", 0, "cmbLvAutoSort", -1},    // a drop-down entry
      {"全設定を標準に戻す", 9, "comDef", -1},               // a button caption
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Show(0);
    SettingSearch* search = Open();
    ASSERT_NE(search, nullptr);
    search->query->setText(QString::fromUtf8(c.query));
    ASSERT_GT(search->results->count(), 0);
    QTest::keyClick(search->query, Qt::Key_Return);
    EXPECT_FALSE(search->isVisible());
    QWidget* control = Find(c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Strip()->SelectedItem(), c.page + 1);
    EXPECT_EQ(FrontPage(), c.page);
    EXPECT_TRUE(FocusReaches(Taker(control)));
    if (c.entry >= 0) {
      EXPECT_EQ(qobject_cast<QListWidget*>(control)->currentRow(), c.entry);
    }
  }
}

TEST_F(Search, ArrowsPickAmongTheHitsAndAClickChoosesOne) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  SettingSearch* search = Open();
  ASSERT_NE(search, nullptr);
  // "helo" is both the check box's caption and, as a key, the same control; "resubject"
  // only the key of another.
  search->query->setText("ＲＥＳＵＢＪＥＣＴ");
  ASSERT_EQ(search->results->count(), 1);
  search->query->setText(QString::fromUtf8("フォント"));
  const int hits = search->results->count();
  ASSERT_GE(hits, 3);
  EXPECT_EQ(search->results->currentRow(), 0);
  QTest::keyClick(search->query, Qt::Key_Down);
  QTest::keyClick(search->query, Qt::Key_Down);
  EXPECT_EQ(search->results->currentRow(), 2);
  QTest::keyClick(search->query, Qt::Key_Up);
  EXPECT_EQ(search->results->currentRow(), 1);

  search->query->setText("ESMTP");
  // The check list entry, its key, and the two keys that hold "BeforeSmtp".
  ASSERT_EQ(search->results->count(), 4);
  EXPECT_EQ(search->results->item(3)->text(), QString::fromUtf8("PopBeforeSmtpWait  （送受信）"));
  QListWidgetItem* item = search->results->item(0);
  QTest::mouseClick(search->results->viewport(), Qt::LeftButton, {},
                    search->results->visualItemRect(item).center());
  EXPECT_FALSE(search->isVisible());
  EXPECT_EQ(FrontPage(), 3);
  EXPECT_TRUE(FocusReaches(Find("lstMail")));
  EXPECT_EQ(Find<QListWidget>("lstMail")->currentRow(), 7);
}

TEST_F(Search, NoHitChoosesNothing) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Show(2);
  SettingSearch* search = Open();
  ASSERT_NE(search, nullptr);
  for (const char* query : {"", "   ", "存在しない設定"}) {
    search->query->setText(QString::fromUtf8(query));
    EXPECT_EQ(search->results->count(), 0) << query;
    QTest::keyClick(search->query, Qt::Key_Return);
    EXPECT_TRUE(search->isVisible()) << query;
    EXPECT_EQ(FrontPage(), 2) << query;
  }
}

TEST(SearchIndex, EveryKeyAndEveryListEntryIsFound) {
  // The index is made from the controls, so every catalogue key leads to its own control.
  TestInstall install;
  install.WriteReadyOwnIni();
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  window->OpenSettingSearch();
  SettingSearch* search = window->settingSearch();
  ASSERT_NE(search, nullptr);
  for (const CatalogueEntry& e : kCatalogue) {
    const QString key = QString::fromUtf8(e.key.data(), static_cast<qsizetype>(e.key.size()));
    bool found = false;
    for (const SearchHit* hit : search->Find(key))
      found = found ||
              (hit->text == key &&
               hit->control->objectName() ==
                   QString::fromUtf8(e.control.data(), static_cast<qsizetype>(e.control.size())));
    EXPECT_TRUE(found) << e.key;
  }
  for (const CodedEntry& e : kStyleExEntries) {
    const std::string_view entry = e.text;
    const auto hits =
        search->Find(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
    ASSERT_FALSE(hits.empty()) << entry;
    EXPECT_EQ(hits.front()->control->objectName(), "lstLvStyleEx") << entry;
  }
  window->SuppressOwnSave = true;
}

}  // namespace
