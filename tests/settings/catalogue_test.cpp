// The catalogue table itself, the controls its rows name, the shipped defaults, and the lists
// FillSettingLists fills.
#include <QAbstractButton>
#include <algorithm>
#include <map>
#include <set>

#include "settings_fixture.h"

// FindEntry returns the address of the row inside kCatalogue, or nullptr. MailBoxCnt and ReplyTo
// belong to the accounts and have no row. The two row constants must be changed together with the
// position of their rows, or the address comparisons fail.
TEST(Catalogue, KeysOutsideTheTableAreNotFound) {
  EXPECT_EQ(FindEntry("MailBoxCnt"), nullptr);
  EXPECT_EQ(FindEntry("ReplyTo"), nullptr);
  ASSERT_NE(FindEntry("LvStyleEx"), nullptr);
  EXPECT_EQ(FindEntry("LvStyleEx"), &kCatalogue[kLvStyleExRow]);
  EXPECT_EQ(FindEntry("LvStyle"), &kCatalogue[kLvStyleRow]);
  EXPECT_EQ(FindEntry("LvStyleEx")->form, ValueForm::BitSet);
}

TEST(Catalogue, ShippedDefinitionHasADefaultForEveryKey) {
  // The fallback "<missing>" tells a missing line from an empty one. An empty default passes here,
  // as a reset may write an empty text.
  for (const CatalogueEntry& e : kCatalogue)
    EXPECT_NE(ReadIni(ShippedDefinition(), "Default", std::string(e.key), "<missing>"), "<missing>")
        << e.key;
  // For the widths the value must not be empty either, because the column repair stops at an empty
  // value.
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(ReadIni(ShippedDefinition(), "Restoration", "LvColSize-" + std::to_string(i), ""),
              "");
}

using FillTest = EditorTest;

TEST_F(FillTest, CheckListsHoldTheirEntriesUnticked) {
  struct Case {
    const char* list;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"lstSave",
       {"保存箱へコピーするときに確認メッセージを出す",
        "保存箱、送信箱、アドレス帳に変化があったときに保存する",
        "起動時に全てのアカウントの新着取得位置を初期化する", "受信中にスクロールを行う"}},
      {"lstEVH",
       {"From (送信者)", "To (受信者)", "Cc", "Bcc", "Date (送信日)", "Subject (題目)",
        "ReplyTo (返信先)"}},
  };
  for (const Case& c : cases) {
    QListWidget* list = Lst(c.list);
    ASSERT_EQ(list->count(), static_cast<int>(c.texts.size())) << c.list;
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_EQ(list->item(i)->text().toStdString(), c.texts.at(static_cast<std::size_t>(i)));
      EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked);
      EXPECT_TRUE(list->item(i)->flags() & Qt::ItemIsUserCheckable);
    }
  }
  EXPECT_EQ(Lst("lstMail")->count(), 8);
  EXPECT_EQ(Lst("lstMail")->item(5)->text().toStdString(), "送受信のログを取る (v0.7.3～)");
}

TEST_F(FillTest, StyleEntriesCarryTheirCodesAndShareCodesAcrossGroups) {
  QListWidget* list = Lst("lstLvStyleEx");
  ASSERT_EQ(list->count(), 15);
  // Each code is a single bit. 8, 256 and 2048 occur twice, so a code does not identify an entry:
  // two rows can stand for the same bit of LvStyleEx.
  const int codes[] = {1, 8, 16, 256, 1024, 32, 64, 2048, 4, 8, 128, 256, 8192, 2048, 16384};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(list->item(i)->data(Qt::UserRole).toInt(), codes[i]);
  EXPECT_EQ(list->item(14)->text().toStdString(), "カラムヘッダを表示しない（詳細表示時）");
}

TEST_F(FillTest, CodedCombosAreCopiedEntryByEntryAndNothingIsSelected) {
  // Text and code are both compared: two lists with equal texts and different codes would look
  // right and save wrong numbers.
  for (auto [from, to] : {std::pair{"cmbHeadEncoding", "cmbBodyEncoding"},
                          std::pair{"cmbFontCharset", "cmbLvFontCharset"}}) {
    QComboBox* a = Cmb(from);
    QComboBox* b = Cmb(to);
    ASSERT_EQ(a->count(), b->count());
    for (int i = 0; i < a->count(); ++i) {
      EXPECT_EQ(a->itemText(i), b->itemText(i));
      EXPECT_EQ(a->itemData(i), b->itemData(i));
    }
  }
  EXPECT_EQ(Cmb("cmbHeadEncoding")->itemText(3).toStdString(), "quoted-printable");
  EXPECT_EQ(Cmb("cmbFontCharset")->count(), 18);
  EXPECT_EQ(Cmb("cmbFontCharset")->itemText(4).toStdString(), "SHIFTJIS");
  EXPECT_EQ(Cmb("cmbFontCharset")->itemData(4).toInt(), 128);
  EXPECT_EQ(Cmb("cmbFontCharset")->itemData(17).toInt(), 255);
  // QComboBox selects the first item added to an empty box. Index -1 after the fill keeps that
  // item from looking like a stored setting.
  for (const char* name : {"cmbLvStyle", "cmbHeadEncoding", "cmbBodyEncoding", "cmbFontCharset",
                           "cmbLvFontCharset", "cmbPopBeforeSmtpIsLoginOnly", "cmbHeadCharset",
                           "cmbBodyCharset", "cmbLvAutoSort", "cmbLvDefSelectPos"})
    EXPECT_EQ(Cmb(name)->currentIndex(), -1) << name;
  EXPECT_EQ(Cmb("cmbHeadCharset")->currentText(), "");
  EXPECT_EQ(Cmb("cmbLvAutoSort")->itemText(2).toStdString(), "全てのアカウントで行う");
  EXPECT_EQ(Cmb("cmbLvStyle")->itemText(1).toStdString(), "詳細表示(標準)");
  EXPECT_EQ(Cmb("cmbPopBeforeSmtpIsLoginOnly")->itemText(1).toStdString(), "POP3サーバへログイン");
}

TEST_F(FillTest, CharsetSuggestionsComeFromTheDefinitionFile) {
  struct Case {
    std::vector<std::string> section;
    std::vector<std::string> expected;
  };
  // Count alone sets the length. In the first case Count=3 without Charset2 gives an empty second
  // entry, so Charset3 still lands at index 2; without a usable Count the list is empty although
  // Charset1 exists.
  const Case cases[] = {
      {{"Count=3", "Charset1=ISO-2022-JP", "Charset3=UTF-8"}, {"ISO-2022-JP", "", "UTF-8"}},
      {{"Count=abc", "Charset1=ISO-2022-JP"}, {}},
      {{"Charset1=ISO-2022-JP"}, {}},
      {{"Count=0"}, {}},
  };
  for (const Case& c : cases) {
    definition = dir.File("def.opt");
    std::vector<std::string> lines = {"[Charset]"};
    lines.insert(lines.end(), c.section.begin(), c.section.end());
    WriteBytes(definition, IniBytes(lines));
    // The same boxes are filled again in each round, so old entries have to go first: the second
    // case expects 0 entries after the first left 3.
    editor->FillSettingLists();
    for (const char* name : {"cmbHeadCharset", "cmbBodyCharset"}) {
      QComboBox* box = Cmb(name);
      ASSERT_EQ(box->count(), static_cast<int>(c.expected.size())) << name;
      for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->itemText(i).toStdString(), c.expected.at(static_cast<std::size_t>(i)));
      EXPECT_EQ(box->currentText(), "");
    }
  }
}

TEST_F(FillTest, EachKeyShowsInItsOwnControl) {
  // Key to control, written out here rather than taken from the catalogue.
  struct Entry {
    const char* key;
    const char* list;
    int entry;
  };
  const Entry entries[] = {
      {"SaveMsg", "lstSave", 0},
      {"AutoSave", "lstSave", 1},
      {"StartInit", "lstSave", 2},
      {"RecvScroll", "lstSave", 3},
      {"ActiveNewMailMessgae", "lstMail", 0},
      {"StartCheck", "lstMail", 1},
      {"CheckEndExec", "lstMail", 2},
      {"CheckEndExecNoDelMsg", "lstMail", 3},
      {"IPCache", "lstMail", 4},
      {"SocLog", "lstMail", 5},
      {"SendDate", "lstMail", 6},
      {"ESMTP", "lstMail", 7},
      {"EVH_From", "lstEVH", 0},
      {"EVH_To", "lstEVH", 1},
      {"EVH_Cc", "lstEVH", 2},
      {"EVH_Bcc", "lstEVH", 3},
      {"EVH_Date", "lstEVH", 4},
      {"EVH_Subject", "lstEVH", 5},
      {"EVH_ReplyTo", "lstEVH", 6},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.key);
    // This key is the only one in the file, so the one ticked entry across the three lists must be
    // its own.
    WriteClient({"[GENERAL]", std::string(e.key) + "=1"});
    editor->LoadSettings(false);
    for (const char* list : {"lstSave", "lstMail", "lstEVH"})
      for (int i = 0; i < Lst(list)->count(); ++i)
        EXPECT_EQ(Ticked(list, i), list == std::string(e.list) && i == e.entry) << list << i;
  }

  struct Pair {
    const char* key;
    const char* checkBox;  // nullptr: a plain text box
    const char* textBox;
  };
  const Pair pairs[] = {
      {"DataFileDir", "chkDataFileDir", "txtDataFileDir"},
      {"NewMailSoundFile", "chkNewMailSoundFile", "txtNewMailSoundFile"},
      {"ExecEndSoundFile", "chkExecEndSoundFile", "txtExecEndSoundFile"},
      {"LvFontName", "chkLvFontName", "txtLvFontName"},
      {"DateFormat", "chkDateFormat", "txtDateFormat"},
      {"TimeFormat", "chkTimeFormat", "txtTimeFormat"},
      {"TimeZone", "chkTimeZone", "txtTimeZone"},
      {"SendHelo", "chkSendHelo", "txtSendHelo"},
      {"ReSubject", "chkReSubject", "txtReSubject"},
      {"ViewApp", "chkViewApp", "txtViewApp"},
      {"ViewAppCmdLine", "chkViewAppCmdLine", "txtViewAppCmdLine"},
      {"EditApp", "chkEditApp", "txtEditApp"},
      {"EditAppCmdLine", "chkEditAppCmdLine", "txtEditAppCmdLine"},
      {"URLApp", "chkURLApp", "txtURLApp"},
      {"FontName", nullptr, "txtFontName"},
      {"ViewFileSuffix", nullptr, "txtViewFileSuffix"},
      {"ViewFileHeader", nullptr, "txtViewFileHeader"},
      {"EditFileSuffix", nullptr, "txtEditFileSuffix"},
      {"Bura", nullptr, "txtBura"},
      {"Oida", nullptr, "txtOida"},
      {"sBura", nullptr, "txtsBura"},
      {"sOida", nullptr, "txtsOida"},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.key);
    // The value contains the key, so a text that ends up in the wrong box names the key it came
    // from. Keys absent from the file must give an empty box and an unticked check box.
    WriteClient({"[GENERAL]", std::string(p.key) + "=v-" + p.key});
    editor->LoadSettings(false);
    for (const Pair& other : pairs) {
      const bool mine = &other == &p;
      EXPECT_EQ(Txt(other.textBox)->text().toStdString(), mine ? std::string("v-") + p.key : "")
          << other.textBox;
      if (other.checkBox) {
        EXPECT_EQ(Chk(other.checkBox)->isChecked(), mine) << other.checkBox;
      }
    }
  }
  const std::pair<const char*, const char*> numbers[] = {
      {"FontSize", "txtFontSize"},
      {"LvFontSize", "txtLvFontSize"},
      {"PopBeforeSmtpWait", "txtPopBeforeSmtpWait"}};
  for (auto [key, box] : numbers) {
    WriteClient({"[GENERAL]", std::string(key) + "=17"});
    editor->LoadSettings(false);
    // box is a copy of the pointer held in the array, so comparing pointers is enough to recognise
    // the same row.
    for (const auto& other : numbers)
      EXPECT_EQ(Txt(other.second)->text(), other.second == box ? "17" : "")
          << key << " " << other.second;
  }
}

namespace {

// A client file with a value for every key that turns every check box of the catalogue on.
std::vector<std::string> EveryKeySet() {
  std::vector<std::string> lines = {"[GENERAL]"};
  // The lines follow the table's order, which lets ChangedKeys compare two files line by line.
  for (const CatalogueEntry& e : kCatalogue) {
    // A code of 1 is an entry of both coded lists (charset DEFAULT, encoding 8bit).
    std::string value = "1";
    // The value has to suit the row's form and leave room for Change to alter it: index 0 can go
    // to 1, the text c to cx. 33 is 1 + 32, two bits that the style list has at rows 0 and 5. Rows
    // not named here keep the 1.
    if (e.form == ValueForm::Text || e.form == ValueForm::OptionalText)
      value = "v-" + std::string(e.key);
    else if (e.form == ValueForm::ComboText)
      value = "c";
    else if (e.form == ValueForm::Index || e.form == ValueForm::NumberText)
      value = "0";
    else if (e.key == "LvStyleEx")
      value = "33";
    lines.push_back(std::string(e.key) + "=" + value);
  }
  return lines;
}

// Changes the state of a control (of a check list, its entry), the way a user would.
void Change(QWidget* w, int entry) {
  ASSERT_NE(w, nullptr);
  const std::string name = w->objectName().toStdString();
  // An entry of -1 means that the row names the whole list. It becomes 0 here, so with
  // LvStyleEx=33 the entry for bit 1 is unticked and 32 is left to save.
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    // The style list's first entries are bits of its own key.
    QListWidgetItem* item = list->item(std::max(entry, 0));
    ASSERT_NE(item, nullptr) << name;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
    box->setChecked(!box->isChecked());
  } else if (auto* text = qobject_cast<QLineEdit*>(w)) {
    text->setText(text->text() + "7");  // digits stay digits
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // An editable box is changed through its text, a fixed list by taking the next index, wrapping
    // at the end. The list must be filled: with no entries the modulo would divide by zero, and
    // with one the index would stay the same.
    if (combo->isEditable())
      combo->setEditText(combo->currentText() + "x");
    else
      combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
  } else {
    FAIL() << "no way to change " << name;
  }
}

// The keys whose lines differ between two files that hold the same keys in the same order.
std::set<std::string> ChangedKeys(const std::string& before, const std::string& after) {
  // Splits at CRLF; a last line without one is still taken. For a=1, CRLF, b=2 the first line ends
  // at 3 and at becomes 5; no further CRLF is found, so end becomes 8, and at = 10 ends the loop.
  auto lines = [](const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      out.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return out;
  };
  const auto a = lines(before), b = lines(after);
  std::set<std::string> keys;
  EXPECT_EQ(a.size(), b.size());
  // Files of different length have failed the check above, and the loop then stays within the
  // shorter one. A line without = gives its whole text as the key.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) keys.insert(a[i].substr(0, a[i].find('=')));
  return keys;
}

}  // namespace

using BindingTest = EditorTest;

TEST_F(BindingTest, EachRowsControlChangesItsOwnKeyAndNoOther) {
  const std::vector<std::string> client = EveryKeySet();
  WriteClient(client);
  editor->LoadSettings(false);
  // The baseline is the file after a save, not as first written: a save may change lines on its
  // own, as it does with a width of 0, and such changes must not count as effects of the control.
  ASSERT_TRUE(editor->SaveSettings());
  const std::string unchanged = Bytes();
  for (const CatalogueEntry& e : kCatalogue) {
    SCOPED_TRACE(std::string(e.key));
    // Writing and loading the client again undoes the previous round's change, so a single control
    // differs at each save.
    WriteClient(client);
    editor->LoadSettings(false);
    Change(Control<QWidget>(&root, QString::fromUtf8(e.control)), e.entry);
    ASSERT_TRUE(editor->SaveSettings());
    // A flag that is saved on only with another check box changes with that check box too.
    std::set<std::string> expected = {std::string(e.key)};
    // In the client file the flags start as 1. Turning off the check box that a row names in
    // alsoRequires makes that row save as off too, so its key joins the expected set.
    for (const CatalogueEntry& other : kCatalogue)
      if (other.alsoRequires == e.control) expected.insert(std::string(other.key));
    EXPECT_EQ(ChangedKeys(unchanged, Bytes()), expected);
  }
}

TEST_F(BindingTest, TheKeysOfListsAndPlainCheckBoxesFollowTheirOwnControls) {
  // Key to control, written out here rather than taken from the catalogue, for the keys that
  // EachKeyShowsInItsOwnControl leaves out.
  const std::pair<const char*, const char*> cases[] = {
      {"LvDefSelectPos", "cmbLvDefSelectPos"},
      {"LvAutoSort", "cmbLvAutoSort"},
      {"FontCharset", "cmbFontCharset"},
      {"LvFontCharset", "cmbLvFontCharset"},
      {"TrayIconToggle", "chkTrayIconToggle"},
      {"StartHide", "chkStartHide"},
      {"LvStyle", "cmbLvStyle"},
      {"LvStyleEx", "lstLvStyleEx"},
      {"PopBeforeSmtpIsLoginOnly", "cmbPopBeforeSmtpIsLoginOnly"},
      {"DefViewApp", "chkDefViewApp"},
      {"ViewAppClose", "chkViewAppClose"},
      {"DefEditApp", "chkDefEditApp"},
      {"HeadCharset", "cmbHeadCharset"},
      {"BodyCharset", "cmbBodyCharset"},
      {"HeadEncoding", "cmbHeadEncoding"},
      {"BodyEncoding", "cmbBodyEncoding"},
  };
  const std::vector<std::string> client = EveryKeySet();
  WriteClient(client);
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  const std::string unchanged = Bytes();
  for (auto [key, control] : cases) {
    SCOPED_TRACE(key);
    WriteClient(client);
    editor->LoadSettings(false);
    // -1 suits all of these: none is a single entry of a check list, and for lstLvStyleEx Change
    // turns it into row 0.
    Change(Control<QWidget>(&root, control), -1);
    ASSERT_TRUE(editor->SaveSettings());
    EXPECT_EQ(ChangedKeys(unchanged, Bytes()), std::set<std::string>{key});
  }
}

TEST_F(BindingTest, EveryEditableControlOfTheSettingsPagesBelongsToOneRow) {
  // How many rows name each control (a check list entry as "list[entry]").
  std::map<std::string, int> named;
  for (const CatalogueEntry& e : kCatalogue) {
    std::string control(e.control);
    if (e.entry >= 0) control += "[" + std::to_string(e.entry) + "]";
    ++named[control];
    if (!e.textBox.empty()) ++named[std::string(e.textBox)];
  }
  // The Reply-To controls are stored per account and have no catalogue row; they are counted here
  // so that the final check finds 1 for them too.
  for (std::string_view c :
       {kAccountReplyTo.list, kAccountReplyTo.checkBox, kAccountReplyTo.textBox})
    ++named[std::string(c)];
  // The time zone list only picks a text for txtTimeZone; it holds no setting of its own.
  const std::set<std::string> pickers = {"cmbTimezone"};

  std::vector<std::string> editable;
  for (int k = 0; k <= 7; ++k) {
    for (QWidget* w : pages.page(k)->findChildren<QWidget*>()) {
      const std::string name = w->objectName().toStdString();
      if (auto* list = qobject_cast<QListWidget*>(w)) {
        // A list named without an entry (the style list) is one control.
        if (named.count(name)) {
          editable.push_back(name);
          continue;
        }
        // A list whose rows name single entries is expanded into them, so an entry that is added
        // to the list without a catalogue row is reported by name.
        for (int i = 0; i < list->count(); ++i)
          editable.push_back(name + "[" + std::to_string(i) + "]");
      } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
                 (qobject_cast<QLineEdit*>(w) && !qobject_cast<QLineEdit*>(w)->isReadOnly())) {
        // A combo box's own line edit is part of the combo box.
        if (!qobject_cast<QComboBox*>(w->parentWidget())) editable.push_back(name);
      }
    }
  }
  // Guards against a search that finds few or no controls, with which the loop below would pass
  // without checking anything.
  ASSERT_GT(editable.size(), 60u);
  for (const std::string& name : editable) {
    if (pickers.count(name)) continue;
    // 0 means that no row saves the control, 2 that two rows share it. count is asked first
    // because named[name] would insert a missing name.
    EXPECT_EQ(named.count(name) ? named[name] : 0, 1) << name;
  }
}

TEST(BindingDeathTest, AControlTheCatalogueNamesMissingStopsTheStartWithItsName) {
  // The threadsafe style starts the test program again for the child and does not just fork, which
  // matters in a process where Qt may run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QWidget root;
  auto* bar = new pages::BottomBar(&root);
  const pages::Pages pages(&root);
  // Only the object name changes; the pointer in pages stays valid. The editor looks controls up
  // by name and so no longer finds this one.
  pages.sendReceive->chkSendHelo->setObjectName("chkRenamed");
  TargetClient target;
  const std::string definition = ShippedDefinition();
  struct NoWindow : TargetWindow {
    bool CheckClientRunning() override { return false; }
    std::string SelectClientFolder(const std::string&) override { return {}; }
    void SetClientFolder(const std::string&) override {}
  } window;
  // The constructor runs in the child process, which must end there; the pattern is matched
  // against what the child wrote to stderr.
  EXPECT_DEATH(SettingsEditor(pages, *bar, SettingsHost{target, definition, nullptr, window}),
               "\"chkSendHelo\" names no control of the pages");
}
