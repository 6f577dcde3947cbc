// The date and time picture editor on the real window: token menus, previews, regional settings.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <QTimer>

#include "editors/datetimeformat.h"
#include "editors_fixture.h"
#include "pages/pagekit.h"
#include "widgets/tabstrip.h"

namespace {

// Tests the date and time picture editor through its real widgets, which are found by object name
// in the window that EditorsTest provides. The menu tests put a text and a selection into a
// picture box, trigger an entry and compare the text and caret that result. BracketToken takes the
// expected token from the entry's own caption, so those tests follow the captions, whose wording
// is pinned separately. The preview tests put a marker into a line and wait for the timer to
// overwrite it. Captions writes "<missing>" for an absent entry, so the comparison shows the gap
// instead of crashing.
std::vector<std::string> Captions(QMenu* menu, const char* entryName, int count) {
  std::vector<std::string> captions;
  for (int k = 0; k < count; ++k) {
    QAction* action = menu->findChild<QAction*>(pages::Indexed(entryName, k));
    captions.push_back(action ? action->text().toStdString() : "<missing>");
  }
  return captions;
}

// The token a caption names between its square brackets.
std::string BracketToken(const std::string& caption) {
  // Searching from the end ignores whatever follows the bracket: "日を2桁で表示 [dd] " gives "dd"
  // despite its trailing space. A caption without brackets would come back whole, because npos + 1
  // wraps to 0.
  const auto open = caption.rfind('[');
  const auto close = caption.rfind(']');
  return caption.substr(open + 1, close - open - 1);
}

}  // namespace

TEST_F(EditorsTest, TokenMenusHaveTheirExactCaptions) {
  auto* menuDate = Find<QMenu>("menuDate");
  auto* menuTime = Find<QMenu>("menuTime");
  ASSERT_TRUE(menuDate && menuTime);
  // The totals are checked on their own because Captions asks for a fixed number of indexes and
  // would not notice an extra entry.
  EXPECT_EQ(menuDate->actions().size(), 14);
  EXPECT_EQ(menuTime->actions().size(), 12);
  const std::vector<std::string> date = {
      "年を表示 [yyyy]",
      "年の数値のみ2桁で表示 [yy]",
      "年の数値のみ表示 [y]",
      "月を表示 [MMMM]",
      "月の略称を表示 [MMM]",
      "月を数値を2桁で表示 [MM]",
      "月を数値で表示 [M]",
      "曜日を表示 [dddd]",
      "曜日の略記を表示 [ddd]",
      "日を2桁で表示 [dd] ",
      "日を表示 [d]",
      "地域の暦の時代を表示 (「平成」など) [gg]",
      "区切り [/]",
      "そのまま表示 (選択範囲内) [']",
  };
  const std::vector<std::string> time = {
      "24 時間制の時間を2桁で表示 [HH]",
      "24 時間制の時間 [H]",
      "12 時間制の時間を2桁で表示 [hh]",
      "12 時間制の時間を表示 [h]",
      "分を2桁で表示 [mm]",
      "分を表示  [m]",
      "秒を2桁で表示 [ss]",
      "秒を表示 [s]",
      "時刻マーカー（「AM」「PM」「午前」「午後」など） [tt]",
      "時刻マーカー（「A」「P」など） [t] ",
      "区切り [:]",
      "そのまま表示 (選択範囲内) [']",
  };
  // The comparison is exact, so the space behind "[dd]" and "[t]" and the two spaces before "[m]"
  // count as part of the captions.
  EXPECT_EQ(Captions(menuDate, "menuDateDate", 14), date);
  EXPECT_EQ(Captions(menuTime, "menuTimeTime", 12), time);
}

TEST_F(EditorsTest, TokenEntriesReplaceTheSelectionAndLeaveTheCaretBehind) {
  struct Menu {
    const char* menu;
    const char* entryName;
    const char* box;
    int count;
  };
  // The counts stop one short of the full menus, 13 of 14 and 11 of 12: the last entry, the
  // apostrophe, wraps the selection instead of replacing it and has its own test.
  for (const Menu& m : {Menu{"menuDate", "menuDateDate", "txtDateFormat", 13},
                        Menu{"menuTime", "menuTimeTime", "txtTimeFormat", 11}}) {
    auto* menu = Find<QMenu>(m.menu);
    auto* box = Find<QLineEdit>(m.box);
    ASSERT_TRUE(menu && box);
    // Enabled by hand, so that the test does not depend on the state of the check box that governs
    // this box.
    box->setEnabled(true);
    for (int k = 0; k < m.count; ++k) {
      QAction* action = menu->findChild<QAction*>(pages::Indexed(m.entryName, k));
      ASSERT_NE(action, nullptr);
      const std::string token = BracketToken(action->text().toStdString());
      box->setText("yyyy/MM/dd");
      box->setSelection(5, 2);  // "MM"
      action->trigger();
      EXPECT_EQ(box->text().toStdString(), "yyyy/" + token + "/dd") << m.menu << " " << k;
      // The caret belongs directly behind the token: for "dddd" that is 5 + 4 = 9. Bytes can stand
      // for characters here because the tokens are plain ASCII.
      EXPECT_EQ(box->cursorPosition(), 5 + static_cast<int>(token.size())) << m.menu << " " << k;
      EXPECT_FALSE(box->hasSelectedText());

      box->setText("ab");
      box->setCursorPosition(1);  // nothing selected: in at the caret
      action->trigger();
      EXPECT_EQ(box->text().toStdString(), "a" + token + "b") << m.menu << " " << k;
      EXPECT_EQ(box->cursorPosition(), 1 + static_cast<int>(token.size()));
    }
  }
}

TEST_F(EditorsTest, ApostropheEntriesWrapTheSelection) {
  struct Entry {
    const char* entry;
    const char* box;
  };
  // The numbers are zero-based, so 13 and 11 name the last entry of each menu.
  for (const Entry& e :
       {Entry{"menuDateDate(13)", "txtDateFormat"}, Entry{"menuTimeTime(11)", "txtTimeFormat"}}) {
    auto* action = window->findChild<QAction*>(e.entry);
    auto* box = Find<QLineEdit>(e.box);
    ASSERT_TRUE(action && box);
    box->setEnabled(true);
    box->setText("yyyy年MM");
    // Qt counts UTF-16 units, so "年" is one position at index 4, although it takes three bytes in
    // UTF-8.
    box->setSelection(4, 1);
    action->trigger();
    EXPECT_EQ(box->text().toStdString(), "yyyy'年'MM") << e.entry;
    // Start 4 plus the three characters of the quoted "年" is 7, behind the closing apostrophe.
    EXPECT_EQ(box->cursorPosition(), 7);

    box->setText("yyyy");
    box->setCursorPosition(2);
    action->trigger();
    EXPECT_EQ(box->text().toStdString(), "yy''yy") << e.entry;
    // With nothing selected both apostrophes go in at 2 and the caret ends behind the pair, not
    // between them.
    EXPECT_EQ(box->cursorPosition(), 4);
  }
}

// Clicking "<<" or tabbing to it takes the focus from the box, which in Qt drops the
// selection; the menus still act on what was selected before.
TEST_F(EditorsTest, ArrowMenusActOnTheSelectionMadeBeforeTheFocusLeft) {
  struct Case {
    int page;  // 0-based
    const char* box;
    const char* button;
    const char* entry;
    const char* text;
    // A length of 0 means no selection; start is then the place where the token goes in, as in
    // "HH:ss" with 3, which becomes "HH:mmss".
    int start, length;
    const char* expected;
  };
  const Case cases[] = {
      {1, "txtDateFormat", "comDateFormat", "menuDateDate(0)", "yyyy/MM/dd", 5, 2, "yyyy/yyyy/dd"},
      {1, "txtDateFormat", "comDateFormat", "menuDateDate(13)", "yyyy年MM", 4, 1, "yyyy'年'MM"},
      {1, "txtTimeFormat", "comTimeFormat", "menuTimeTime(11)", "HH時mm", 2, 1, "HH'時'mm"},
      {1, "txtTimeFormat", "comTimeFormat", "menuTimeTime(4)", "HH:ss", 3, 0, "HH:mmss"},
      {4, "txtViewFileHeader", "comViewFileHeader", "menuHeadHead(3)", "Subject: XX", 9, 2,
       "Subject: %s"},
  };
  window->show();
  QApplication::setActiveWindow(window.get());
  // hasFocus() is true only in an active window, so the focus checks below need the window shown
  // and activated first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* strip = window->findChild<cTabStrip*>("clsTabStrip", Qt::FindDirectChildrenOnly);
  ASSERT_NE(strip, nullptr);
  for (const Case& c : cases) {
    for (bool byMouse : {true, false}) {
      // The strip counts its items from 1, Case.page from 0. The page has to be in front because a
      // hidden box cannot take the focus.
      strip->SetSelectedItem(c.page + 1);
      window->ShowPage();
      auto* box = Find<QLineEdit>(c.box);
      auto* button = Find<QPushButton>(c.button);
      auto* entry = window->findChild<QAction*>(c.entry);
      ASSERT_TRUE(box && button && entry) << c.entry;
      box->setEnabled(true);
      button->setEnabled(true);
      // The mouse rounds open a popup menu, so the window is made active again before the box asks
      // for the focus.
      QApplication::setActiveWindow(window.get());
      box->setFocus();
      ASSERT_TRUE(box->hasFocus()) << c.entry;
      box->setText(QString::fromUtf8(c.text));
      box->setCursorPosition(c.start);
      box->setSelection(c.start, c.length);
      if (byMouse) {
        QTest::mouseClick(button, Qt::LeftButton);
      } else {
        // This way the focus moves without a click, so no menu opens and the remembered selection
        // cannot depend on the popup.
        button->setFocus(Qt::TabFocusReason);
      }
      ASSERT_FALSE(box->hasFocus()) << c.entry;
      // A chosen entry closes its menu before it runs.
      for (QMenu* menu : window->findChildren<QMenu*>()) menu->hide();
      QApplication::processEvents();
      entry->trigger();
      EXPECT_EQ(box->text().toStdString(), c.expected) << c.entry << (byMouse ? " mouse" : " tab");
      // The caret is counted from the end: "yyyy/MM/dd" has 10 - 5 - 2 = 3 characters behind the
      // selection, and "yyyy/yyyy/dd" has 12, so it must be at 9. The lengths come from QString
      // because the texts may hold Japanese characters.
      EXPECT_EQ(box->cursorPosition(), QString::fromUtf8(c.expected).size() -
                                           (QString::fromUtf8(c.text).size() - c.start - c.length))
          << c.entry;
    }
  }

  // A text put into the box from outside since then has no such selection: the token goes
  // in where Qt left the caret, behind the text.
  strip->SetSelectedItem(2);
  window->ShowPage();
  auto* box = Find<QLineEdit>("txtDateFormat");
  box->setFocus();
  box->setText("yyyy/MM/dd");
  box->setSelection(5, 2);
  Find<QPushButton>("comDateFormat")->setFocus(Qt::TabFocusReason);
  // If the old range, start 5 and length 2, were still applied, it would swallow the last dot and
  // give "dd.MMyyyy".
  box->setText("dd.MM.");
  window->findChild<QAction*>("menuDateDate(0)")->trigger();
  EXPECT_EQ(box->text().toStdString(), "dd.MM.yyyy");
  window->hide();
}

TEST_F(EditorsTest, PreviewLinesShowTheFormattedMomentAfterATick) {
  auto* timer = window->findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // Milliseconds; the waits below depend on this tick to rewrite the lines.
  EXPECT_EQ(timer->interval(), 500);

  auto* date = Find<QLineEdit>("txtDateFormat");
  auto* time = Find<QLineEdit>("txtTimeFormat");
  auto* dateLine = Find<QLineEdit>("lblDateFormat");
  auto* timeLine = Find<QLineEdit>("lblTimeFormat");
  ASSERT_TRUE(date && time && dateLine && timeLine);
  // The previews run whatever the check boxes say: unchecked, they disable the picture
  // box and its "<<" button only.
  for (const char* check : {"chkDateFormat", "chkTimeFormat"}) {
    auto* box = Find<QCheckBox>(check);
    ASSERT_NE(box, nullptr);
    // setChecked() signals only a change, so going on and then off makes sure the unchecking is
    // handled, whatever the state was before.
    box->setChecked(true);
    box->setChecked(false);
  }
  EXPECT_FALSE(date->isEnabled());
  EXPECT_FALSE(time->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("comDateFormat")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("comTimeFormat")->isEnabled());
  date->setText("yyyy'年'");
  time->setText("'[' HH ']'");
  // Emptied so that any text found afterwards must come from a new tick.
  dateLine->clear();
  timeLine->clear();
  // The hour may change while waiting, so it is read on both sides of the wait and either value is
  // accepted, padded to two digits as HH is: 9 becomes "09".
  const QTime before = QTime::currentTime();
  ASSERT_TRUE(WaitFor([&] { return !dateLine->text().isEmpty() && !timeLine->text().isEmpty(); }));
  const QTime after = QTime::currentTime();
  EXPECT_EQ(dateLine->text(), QString("例）%1年").arg(QDate::currentDate().year()));
  const QString hourText = timeLine->text();
  EXPECT_TRUE(hourText == QString("例）[ %1 ]").arg(before.hour(), 2, 10, QChar('0')) ||
              hourText == QString("例）[ %1 ]").arg(after.hour(), 2, 10, QChar('0')))
      << hourText.toStdString();

  // An empty picture is not the locale's default format: the line shows the lead-in alone.
  date->clear();
  time->clear();
  // The lines still hold the previous previews; the marker tells a fresh result from an old one.
  // No tick can come in between, as the timer fires only while events are processed.
  dateLine->setText("stale");
  timeLine->setText("stale");
  ASSERT_TRUE(WaitFor([&] { return dateLine->text() != "stale" && timeLine->text() != "stale"; }));
  EXPECT_EQ(dateLine->text().toStdString(), "例）");
  EXPECT_EQ(timeLine->text().toStdString(), "例）");

  // A preview wider than its line shows its beginning, as a text box given a text does.
  date->setText("dddd dddd dddd dddd dddd dddd dddd dddd");
  dateLine->setText("stale");
  ASSERT_TRUE(WaitFor([&] { return dateLine->text() != "stale"; }));
  EXPECT_TRUE(dateLine->text().startsWith(QString::fromUtf8("例）")));
  // QLineEdit leaves the caret at the end after setText() and scrolls to it, so position 0 is what
  // keeps the beginning in view.
  EXPECT_EQ(dateLine->cursorPosition(), 0);
}

TEST_F(EditorsTest, PreviewOfAPictureTooLongForTheBufferIsTheLeadInAlone) {
  auto* date = Find<QLineEdit>("txtDateFormat");
  auto* dateLine = Find<QLineEdit>("lblDateFormat");
  ASSERT_TRUE(date && dateLine);
  // setText() cuts a text at the box's maximum length, so the limit is raised to let all 300
  // characters in.
  date->setMaxLength(32767);
  date->setText(QString(300, 'x'));
  dateLine->setText("stale");
  ASSERT_TRUE(WaitFor([&] { return dateLine->text() != "stale"; }));
  EXPECT_EQ(dateLine->text().toStdString(), "例）");
}

TEST(DateTimeText, ToSystemTimeTakesTheCalendarFieldsAndTheWeekday) {
  const SystemTime st = ToSystemTime(QDateTime(QDate(2026, 3, 8), QTime(21, 4, 5, 678)));
  EXPECT_EQ(st.year, 2026);
  EXPECT_EQ(st.month, 3);
  // The weekday counts from Sunday as 0, whereas QDate::dayOfWeek() gives 7 for a Sunday.
  EXPECT_EQ(st.dayOfWeek, 0);  // Sunday
  EXPECT_EQ(st.day, 8);
  EXPECT_EQ(st.hour, 21);
  EXPECT_EQ(st.minute, 4);
  EXPECT_EQ(st.second, 5);
  // The 678 ms passed in are dropped, and the second stays 5 rather than being rounded up.
  EXPECT_EQ(st.milliseconds, 0);
  // Even under the C locale the weekday and the day half must come out in Japanese.
  EnvVar locale("LC_ALL", "C");
  const QDateTime moment(QDate(2026, 3, 8), QTime(21, 4, 5));
  EXPECT_EQ(FormatDateText(moment, "yyyy/MM/dd(ddd)"), "2026/03/08(日)");
  // A single h turns 21 into 9 without a leading zero, while mm and ss keep theirs.
  EXPECT_EQ(FormatTimeText(moment, "tt h:mm:ss"), "午後 9:04:05");
}

TEST_F(EditorsTest, RegionalSettingsButtonsStartTheDesktopTool) {
  TempDir bin;
  const std::string tool = MakeRecorder(bin, "gnome-control-center");
  // PATH holds nothing but the temporary folder, so the click finds the recorder and not a
  // settings tool installed on the machine.
  EnvVar path("PATH", bin.path());
  auto* timeButton = Find<QPushButton>(pages::Indexed("comINTL", 0));
  auto* dateButton = Find<QPushButton>(pages::Indexed("comINTL", 1));
  ASSERT_TRUE(timeButton && dateButton);

  timeButton->click();
  auto args = RecordedArgs(tool);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, std::vector<std::string>{"datetime"});
  // Removed so that the second check cannot read the arguments left by the first click.
  std::filesystem::remove(tool + ".args");

  dateButton->click();
  args = RecordedArgs(tool);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, std::vector<std::string>{"region"});
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(EditorsTest, RegionalSettingsButtonWithoutAToolShowsTheError) {
  TempDir emptyBin;
  // An empty folder as the whole PATH means the tool cannot be found.
  EnvVar path("PATH", emptyBin.path());
  for (int index : {0, 1}) {
    // Cleared for each button, so that exactly one message has to come from each click.
    dialogs.Clear();
    Find<QPushButton>(pages::Indexed("comINTL", index))->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "何らかの原因で開けませんでした。");
    EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [Error]");
    EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
  }
}

TEST_F(EditorsTest, DecorationsCopyThePictureAndMakeNumericBoxes) {
  auto* timeButton = Find<QPushButton>(pages::Indexed("comINTL", 0));
  auto* dateButton = Find<QPushButton>(pages::Indexed("comINTL", 1));
  ASSERT_TRUE(timeButton && dateButton);
  EXPECT_FALSE(timeButton->icon().isNull());
  // Equal cache keys mean that both icons share the same data, which is stricter than two pictures
  // that look alike.
  EXPECT_EQ(dateButton->icon().cacheKey(), timeButton->icon().cacheKey());

  for (const char* name : {"txtFontSize", "txtLvFontSize", "txtPopBeforeSmtpWait"}) {
    auto* box = Find<QLineEdit>(name);
    ASSERT_NE(box, nullptr);
    box->setEnabled(true);
    box->setText("");
    box->setFocus();
    for (auto [key, text] : std::vector<std::pair<int, QString>>{
             {Qt::Key_1, "1"}, {Qt::Key_A, "a"}, {Qt::Key_2, "2"}, {Qt::Key_Minus, "-"}}) {
      // The events go straight to the box, so the window need not be shown. Of 1, a, 2 and - only
      // the digits may arrive, giving "12".
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
      QCoreApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text().toStdString(), "12") << name;
    // Backspace carries no text, so a filter that lets only digits through must still allow it.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &backspace);
    EXPECT_EQ(box->text().toStdString(), "1") << name;
    // The program may still put any text there, as a load from the file does.
    box->setText("9x");
    EXPECT_EQ(box->text().toStdString(), "9x") << name;
  }
}

TEST_F(EditorsTest, ArrowButtonsPopUpTheirMenus) {
  for (const auto& [button, menu] :
       {std::pair{"comDateFormat", "menuDate"}, std::pair{"comTimeFormat", "menuTime"},
        std::pair{"comViewFileHeader", "menuHead"}}) {
    auto* arrow = Find<QPushButton>(button);
    auto* popup = Find<QMenu>(menu);
    ASSERT_TRUE(arrow && popup);
    EXPECT_EQ(arrow->text().toStdString(), "<<");
    // click() does nothing on a disabled button.
    arrow->setEnabled(true);
    EXPECT_FALSE(popup->isVisible());
    arrow->click();
    // The menu has to be open after click() has returned, so it must be shown without blocking; a
    // menu run with exec() would hold the test here.
    EXPECT_TRUE(popup->isVisible()) << menu;
    popup->hide();
  }
}
