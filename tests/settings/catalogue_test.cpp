// The catalogue table itself, the shipped defaults, and the lists FillSettingLists fills.
#include <set>

#include "settings_fixture.h"

TEST(Catalogue, KeysOutsideTheTableAreNotFound) {
  EXPECT_EQ(FindEntry("MailBoxCnt"), nullptr);
  EXPECT_EQ(FindEntry("ReplyTo"), nullptr);
  ASSERT_NE(FindEntry("LvStyleEx"), nullptr);
  EXPECT_EQ(FindEntry("LvStyleEx"), &kCatalogue[kLvStyleExRow]);
  EXPECT_EQ(FindEntry("LvStyle"), &kCatalogue[kLvStyleRow]);
  EXPECT_EQ(FindEntry("LvStyleEx")->form, ValueForm::BitSet);
}

TEST(Catalogue, ShippedDefinitionHasADefaultForEveryKey) {
  for (const CatalogueEntry& e : kCatalogue)
    EXPECT_NE(ReadIni(ShippedDefinition(), "Default", std::string(e.key), "<missing>"), "<missing>")
        << e.key;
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
  const int codes[] = {1, 8, 16, 256, 1024, 32, 64, 2048, 4, 8, 128, 256, 8192, 2048, 16384};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(list->item(i)->data(Qt::UserRole).toInt(), codes[i]);
  EXPECT_EQ(list->item(14)->text().toStdString(), "カラムヘッダを表示しない（詳細表示時）");
}

TEST_F(FillTest, CodedCombosAreCopiedEntryByEntryAndNothingIsSelected) {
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
    for (const auto& other : numbers)
      EXPECT_EQ(Txt(other.second)->text(), other.second == box ? "17" : "")
          << key << " " << other.second;
  }
}
