// The marks of values that differ from the definition file's defaults: exactly the differing
// rows are marked, the marks follow edits and go without a trace, and a per-value reset
// changes that key's line alone.
#include "shell/defaultmarks.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "dump/pages_dump.h"
#include "pages_fixture.h"
#include "profile/ini.h"
#include "settings/catalogue.h"

namespace {

// Each key's default from the shipped definition file, with these values instead.
const std::pair<const char*, const char*> kDifferences[] = {
    {"SaveMsg", "0"},               // a check list entry
    {"SendHelo", "example.jp"},     // an optional text: check box and text box
    {"LvAutoSort", "2"},            // an index
    {"LvStyle", "9"},               // the view stays; entry 9 gains its tick
    {"HeadEncoding", "3"},          // a code
    {"FontCharset", "163"},         // a code no entry carries: the client's text is saved
    {"DefViewApp", "1"},            // saved as 0 while chkViewApp is off: not a difference
    {"PopBeforeSmtpWait", "300x"},  // not a number: loads empty, the default is 300
};

using Mark = std::pair<std::string, int>;  // objectName, entry

// The pages as the dump describes them, one control a line, without the texts the clock
// drives: the date and time previews show the present moment.
std::vector<std::string> DumpLines(frmMain& window) {
  static const QStringList kClockDriven = {"lblDateFormat", "lblTimeFormat"};
  std::vector<std::string> lines;
  for (const QJsonValue& control : pages::DumpPages(window)) {
    QJsonObject o = control.toObject();
    if (kClockDriven.contains(o["objectName"].toString())) o.remove("text");
    lines.push_back(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
  }
  return lines;
}

// The lines that differ, each as "-" before and "+" after; empty when the dumps are equal.
std::string DifferingLines(const std::vector<std::string>& before,
                           const std::vector<std::string>& after) {
  std::string differing;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const std::string* was = i < before.size() ? &before[i] : nullptr;
    const std::string* is = i < after.size() ? &after[i] : nullptr;
    if (was && is && *was == *is) continue;
    if (was) differing += "- " + *was + "\n";
    if (is) differing += "+ " + *is + "\n";
  }
  return differing;
}

class Marks : public PagesTest {
 protected:
  void PrepareClient() override {
    const ProfileDocument definition(std::string(TAVI_BINARY_DIR) + "/TaviCust.opt");
    std::string text = "[GENERAL]\n";
    for (const CatalogueEntry& e : kCatalogue) {
      const std::string key(e.key);
      std::string value = ReadIni(definition, "Default", key, "");
      for (const auto& [k, v] : kDifferences)
        if (key == k) value = v;
      text += key + "=" + value + "\n";
    }
    text += "ClientOwnKey=残す\n[MAILBOX-0]\nName=main\n";
    WriteBytes(install.clientDir.File("Tavi.ini"), Cp932Lines(text));
  }
  std::set<Mark> Marked() const {
    std::set<Mark> marks;
    for (const auto& part : window->defaultMarks()->Marked())
      marks.insert({part.control->objectName().toStdString(), part.entry});
    return marks;
  }
  void Toggle() {
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  }
  std::string Bytes() const { return ReadBytes(install.clientDir.File("Tavi.ini")); }
  void ResetFromMenu(const char* control, int entry) {
    std::unique_ptr<QMenu> menu(window->defaultMarks()->MenuFor({Find(control), entry}));
    ASSERT_NE(menu, nullptr) << control;
    QAction* reset = nullptr;
    for (QAction* a : menu->actions())
      if (a->objectName() == "actResetDefault") reset = a;
    ASSERT_NE(reset, nullptr);
    reset->trigger();
  }
  int Overlays() const {
    return static_cast<int>(window->findChildren<QWidget*>("taviDefaultMarks").size());
  }
};

TEST_F(Marks, ExactlyTheDifferingRowsAreMarkedAndTheMarksGoWithoutATrace) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const std::vector<std::string> before = DumpLines(*window);
  EXPECT_EQ(Overlays(), 0);
  Toggle();
  ASSERT_TRUE(window->differsAction->isChecked());
  EXPECT_EQ(Marked(), (std::set<Mark>{{"lstSave", 0},
                                      {"chkSendHelo", -1},
                                      {"txtSendHelo", -1},
                                      {"cmbLvAutoSort", -1},
                                      {"lstLvStyleEx", 9},
                                      {"cmbHeadEncoding", -1},
                                      {"cmbFontCharset", -1},
                                      {"txtPopBeforeSmtpWait", -1}}));
  EXPECT_EQ(Overlays(), pages::kPageCount);

  // The marks follow an edit, and an edit back to the default takes its mark away.
  Find<QCheckBox>("chkTrayIconToggle")->setChecked(true);
  Find<QLineEdit>("txtPopBeforeSmtpWait")->setText("300");
  QApplication::processEvents();
  EXPECT_TRUE(Marked().count({"chkTrayIconToggle", -1}));
  EXPECT_FALSE(Marked().count({"txtPopBeforeSmtpWait", -1}));
  Find<QCheckBox>("chkTrayIconToggle")->setChecked(false);
  Find<QLineEdit>("txtPopBeforeSmtpWait")->setText("300x");  // digits only: "300" stays
  QApplication::processEvents();

  Toggle();
  EXPECT_FALSE(window->differsAction->isChecked());
  EXPECT_TRUE(window->defaultMarks()->Marked().empty());
  EXPECT_EQ(Overlays(), 0);
  Find<QLineEdit>("txtPopBeforeSmtpWait")->setText("");  // as loaded
  EXPECT_EQ(DifferingLines(before, DumpLines(*window)), "");
}

TEST_F(Marks, APerValueResetChangesThatKeysLineAloneByteForByte) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* save = Find<QPushButton>("comOK");
  save->click();  // the file as a save writes it
  std::string expected = Bytes();
  window->differsAction->setChecked(true);
  EXPECT_EQ(window->defaultMarks()->MenuFor({Find("chkTrayIconToggle"), -1}), nullptr)
      << "an unmarked control has no reset";
  EXPECT_EQ(window->defaultMarks()->MenuFor({Find("lstSave"), 1}), nullptr);

  struct Case {
    const char* control;
    int entry;
    const char* before;  // the key's line before and after the reset
    const char* after;
  } cases[] = {
      {"txtSendHelo", -1, "SendHelo=example.jp", "SendHelo="},
      {"lstSave", 0, "SaveMsg=0", "SaveMsg=1"},
      {"lstLvStyleEx", 9, "LvStyle=9", "LvStyle=1"},
      {"cmbFontCharset", -1, "FontCharset=163", "FontCharset=128"},
      {"cmbHeadEncoding", -1, "HeadEncoding=3", "HeadEncoding=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ResetFromMenu(c.control, c.entry);
    QApplication::processEvents();
    save->click();
    const std::string line = std::string(c.before) + "\r\n";
    const std::size_t at = expected.find(line);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, line.size(), std::string(c.after) + "\r\n");
    EXPECT_EQ(Bytes(), expected);
    EXPECT_FALSE(Marked().count({c.control, c.entry}));
  }
  // The reset ran the interlock as a user's change does.
  EXPECT_FALSE(Find<QCheckBox>("chkSendHelo")->isChecked());
  EXPECT_FALSE(Find("txtSendHelo")->isEnabled());
  EXPECT_EQ(Marked(), (std::set<Mark>{{"cmbLvAutoSort", -1}, {"txtPopBeforeSmtpWait", -1}}));
}

// A marked control tells its default as the control shows it, in its tooltip and in the name of
// its reset; an unmarked one keeps its own tooltip and has neither.
TEST_F(Marks, AMarkedControlNamesItsDefaultInItsTooltipAndItsReset) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->differsAction->setChecked(true);
  struct Case {
    const char* control;
    int entry;
    const char* shown;
  } cases[] = {
      {"lstSave", 0, "有効"},               // a check list entry
      {"chkSendHelo", -1, "無効"},          // an optional text's check box
      {"txtSendHelo", -1, "（空）"},        // and its text box
      {"cmbLvAutoSort", -1, "行わない"},    // an index: the entry's text
      {"lstLvStyleEx", 9, "無効"},          // a bit of the style numbers
      {"cmbHeadEncoding", -1, "BASE64"},    // a code: the entry carrying it
      {"cmbFontCharset", -1, "SHIFTJIS"},   // from the definition file's charset list
      {"txtPopBeforeSmtpWait", -1, "300"},  // a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const QString tip = QString::fromUtf8("標準値: ") + QString::fromUtf8(c.shown);
    EXPECT_EQ(window->defaultMarks()->ToolTipFor({Find(c.control), c.entry}).toStdString(),
              tip.toStdString());
    std::unique_ptr<QMenu> menu(window->defaultMarks()->MenuFor({Find(c.control), c.entry}));
    ASSERT_NE(menu, nullptr);
    auto* reset = menu->findChild<QAction*>("actResetDefault");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text().toStdString(), "標準に戻す（標準値: " + std::string(c.shown) + "）");
  }
  EXPECT_TRUE(window->defaultMarks()->ToolTipFor({Find("chkTrayIconToggle"), -1}).isEmpty());

  // The tooltip the mouse brings up over the marked text box, and over a marked list entry.
  Show(3);
  auto hover = [](QWidget* w, QPoint at) {
    // A tooltip fades after its hide; the next one is looked at only once none shows.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  QWidget* helo = Find("txtSendHelo");
  EXPECT_EQ(hover(helo, helo->rect().center()).toStdString(), "標準値: （空）");
  Show(0);
  auto* save = Find<QListWidget>("lstSave");
  EXPECT_EQ(hover(save->viewport(), save->visualItemRect(save->item(0)).center()).toStdString(),
            "標準値: 有効");
  QToolTip::hideText();
  // Off: no mark, no tooltip of ours.
  window->differsAction->setChecked(false);
  EXPECT_TRUE(hover(helo, helo->rect().center()).isEmpty());
}

}  // namespace
