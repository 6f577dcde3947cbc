// The setting search on the started window: Ctrl+F opens it, a query finds captions, list
// entries and keys whatever their width, letter case or kana kind, and choosing a hit shows
// its page and focuses its control.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <set>
#include <string>
#include <vector>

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
  // "resubject" is the key of one check box alone.
  search->query->setText("ＲＥＳＵＢＪＥＣＴ");
  ASSERT_EQ(search->results->count(), 1);
  search->query->setText("smtp");
  const int hits = search->results->count();
  ASSERT_GE(hits, 3);
  EXPECT_EQ(search->results->currentRow(), 0);
  QTest::keyClick(search->query, Qt::Key_Down);
  QTest::keyClick(search->query, Qt::Key_Down);
  EXPECT_EQ(search->results->currentRow(), 2);
  QTest::keyClick(search->query, Qt::Key_Up);
  EXPECT_EQ(search->results->currentRow(), 1);

  search->query->setText("ESMTP");
  // The check list entry with its key, and the two keys that hold "BeforeSmtp".
  ASSERT_EQ(search->results->count(), 3);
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

// The rows a query lists, as the list shows them.
std::vector<std::string> Rows(SettingSearch* search, const char* query) {
  search->query->setText(QString::fromUtf8(query));
  std::vector<std::string> rows;
  for (int i = 0; i < search->results->count(); ++i)
    rows.push_back(search->results->item(i)->text().toStdString());
  return rows;
}

TEST_F(Search, EachSettingIsOneRowFoundByItsCaptionAnEntryOrAKey) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  SettingSearch* search = Open();
  ASSERT_NE(search, nullptr);
  using Lines = std::vector<std::string>;
  struct Case {
    const char* query;
    Lines rows;
  } cases[] = {
      // A caption and the key of the same check box: one row.
      {"ESMTPを使用", {"ESMTPを使用する  [ESMTP]  （送受信）"}},
      {"sendhelo", {"SMTPの HELO に付加する文字列を指定 >>  [SendHelo]  （送受信）"}},
      // An entry of a drop-down list leads to the list, named by its label.
      {"全てのアカウントで行う", {"自動ソート方法(v0.8.4～)  [LvAutoSort]  （ファイル）"}},
      // The keys of the accounts and the column widths.
      {"MailBoxCnt", {"アカウント毎設定：  [MailBoxCnt, Name]  （送受信）"}},
      {"LvColSize-2",
       {"カラムヘッダのサイズをリセット  [LvColSize-0, LvColSize-1, LvColSize-2, LvColSize-3]  "
        "（その他）"}},
      // The bottom bar: a button with the shortcut of its action, and an action of its own.
      {"設定書き込み", {"設定書き込み  [Ctrl+S]  （下のボタン・操作）"}},
      {"復元", {"復元（書き込み前の状態に戻す）  [Ctrl+Shift+R]  （下のボタン・操作）"}},
      {"存在しない設定", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(Rows(search, c.query), c.rows);
    EXPECT_EQ(search->noHit->isVisible(), c.rows.empty());
  }
  EXPECT_EQ(search->noHit->text(), QString::fromUtf8("見つかりませんでした"));
  // The Reply-To key of the accounts leads to their check box; EVH_ReplyTo to its entry.
  const Lines replyTo = Rows(search, "ReplyTo");
  ASSERT_EQ(replyTo.size(), 2u);
  EXPECT_NE(replyTo[0].find("[ReplyTo]"), std::string::npos) << replyTo[0];
  EXPECT_EQ(replyTo[1], "ReplyTo (返信先)  [EVH_ReplyTo]  （Tavi-Qオリジナル）");
  search->query->clear();
  EXPECT_FALSE(search->noHit->isVisible()) << "an empty query is no search";
}

TEST_F(Search, AnAccountKeyShowsItsControlAndAnActionRunsFromTheList) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  SettingSearch* search = Open();
  ASSERT_NE(search, nullptr);
  search->query->setText("mailboxcnt");
  ASSERT_EQ(search->results->count(), 1);
  QTest::keyClick(search->query, Qt::Key_Return);
  EXPECT_EQ(FrontPage(), 3);
  EXPECT_TRUE(FocusReaches(Taker(Find("cmbAccount"))));

  ASSERT_FALSE(window->differsAction->isChecked());
  search = Open();
  search->query->setText(QString::fromUtf8("標準と異なる"));
  ASSERT_EQ(search->results->count(), 1);
  QTest::keyClick(search->query, Qt::Key_Return);
  EXPECT_FALSE(search->isVisible());
  EXPECT_TRUE(window->differsAction->isChecked());
  window->differsAction->setChecked(false);
}

TEST(SearchIndex, EveryKeyAndEveryListEntryIsFoundInOneRowOfItsControl) {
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
    int rows = 0;
    for (const SearchHit* hit : search->Find(key))
      if (hit->text.contains(key) && hit->control &&
          hit->control->objectName() ==
              QString::fromUtf8(e.control.data(), static_cast<qsizetype>(e.control.size())) &&
          hit->entry == e.entry)
        ++rows;
    EXPECT_EQ(rows, 1) << e.key;
    if (rows != 1)
      for (const SearchHit* hit : search->Find(key)) ADD_FAILURE() << hit->text.toStdString();
  }
  for (const CodedEntry& e : kStyleExEntries) {
    const std::string_view entry = e.text;
    const auto hits =
        search->Find(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
    ASSERT_FALSE(hits.empty()) << entry;
    EXPECT_EQ(hits.front()->control->objectName(), "lstLvStyleEx") << entry;
  }
  // No control part has two rows, and every row is listed.
  std::set<std::pair<const QWidget*, int>> parts;
  for (const SearchHit& hit : search->Index()) {
    EXPECT_FALSE(hit.text.isEmpty());
    if (hit.control) {
      EXPECT_TRUE(parts.insert({hit.control, hit.entry}).second) << hit.text.toStdString();
    }
  }
  window->SuppressOwnSave = true;
}

}  // namespace
