// Load and save of Tavi.ini through the catalogue: value forms, normalisation, column widths.
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "platform/text.h"
#include "settings_fixture.h"
#include "support/golden.h"

using LoadSave = EditorTest;

namespace {

// The golden file of a save's bytes, rewritten from the client's file in a run that updates
// the golden files, as the bytes a save must write.
std::string SavedAsGolden(const std::string& fixture, const std::string& saved) {
  // The compare comes before the golden file is read below: in a run that updates the golden files
  // it rewrites this one, so the expected bytes must be built from the new text.
  EXPECT_TRUE(MatchesGolden(fixture, ReadableProfileText(saved)));
  const std::string golden = GoldenText(fixture);
  std::vector<std::string> lines;
  for (std::string_view line : Split(golden, "\n")) lines.emplace_back(line);
  // A text ending in a newline splits into its lines plus one empty piece ("a\nb\n" gives "a",
  // "b", ""). That piece is dropped so that it does not become a blank line in the expected bytes.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return IniBytes(lines);
}

}  // namespace

TEST_F(LoadSave, SaveWithoutChangeWritesEveryKeyNormalisedAndKeepsTheRest) {
  // The values are chosen to be changed by a save or to be left alone. 65 is 64 + 1 and 4129 is
  // 4096 + 33, each with a bit no control shows; ClientOwnKey and [OTHER] are not settings of the
  // editor and must come through untouched.
  WriteClient({";client comment", "[GENERAL]", "MailBoxCnt=0", "SaveMsg=2",
               "FontName=ＭＳ Ｐゴシック", "FontSize=abc", "LvAutoSort=7", "LvStyle=65",
               "LvStyleEx=4129", "ClientOwnKey=keep me", "LvColSize-0=0",
               "LvColSize-2=", "LvColSize-3=300", "[OTHER]", "Foo=bar"});
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  // Every key of the catalogue in its saved form; keys the file lacked follow its last key, in
  // the order of the save.
  const std::string expected =
      SavedAsGolden("tests/fixtures/settings/saved_normalised.ini.txt", Bytes());
  EXPECT_EQ(Bytes(), expected);
  // The second save starts from a file that already holds every key in its saved form, so it must
  // neither add a key twice nor normalise a value again.
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(LoadSave, TheDemoHoldsEveryKeyInTheFormASaveWritesIt) {
  // A save of the demo changes none of its lines, so that the demo shows every setting and
  // tests that edit it see only their own edits in the saved file.
  WriteBytes(target.ClientIniPath, Cp932Lines(GoldenText("demo/Tavi.ini.txt")));
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_TRUE(MatchesGolden("demo/Tavi.ini.txt", ReadableProfileText(Bytes())));
}

TEST_F(LoadSave, DefaultsSurviveALoadAndSaveUnchanged) {
  // The shipped defaults are all in normal form: loading and saving them changes no value.
  editor->LoadSettings(true);
  ASSERT_TRUE(editor->SaveSettings());
  // Walking the catalogue instead of a fixed list means that a setting added to it later is
  // checked here too. The default is read straight from the definition file, not through the
  // editor.
  for (const CatalogueEntry& e : kCatalogue)
    EXPECT_EQ(Stored(std::string(e.key)),
              ReadIni(definition, "Default", std::string(e.key), "<missing>"))
        << e.key;
}

// Each case loads a base file, then a file where one key holds the stored text (or is
// missing), saves, and reads the key back.
struct FormCase {
  const char* key;
  // nullopt leaves the key's line out of the file, which is not the same as an empty value:
  // BodyEncoding gives 0 when missing.
  std::optional<std::string> stored;
  const char* saved;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase; it makes a failing case print as key, stored text and saved text.
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.key << "=" << c.stored.value_or("<missing>") << " -> " << c.saved;
}

class ValueForms : public EditorTest, public ::testing::WithParamInterface<FormCase> {};

// Two loads run on one editor because some forms leave a control as it was when the new value is
// unusable. The base load gives those controls a known state, and the saved value then shows
// whether the second load changed it.
TEST_P(ValueForms, StoredTextLoadsAndSavesByItsForm) {
  const FormCase& c = GetParam();
  // Base: LvAutoSort 1, FontCharset SHIFTJIS, HeadEncoding BASE64, BodyEncoding 8bit.
  WriteClient({"[GENERAL]", "LvAutoSort=1", "FontCharset=128", "HeadEncoding=2", "BodyEncoding=1",
               "LvDefSelectPos=1"});
  editor->LoadSettings(false);
  std::vector<std::string> lines = {"[GENERAL]"};
  if (c.stored) lines.push_back(std::string(c.key) + "=" + *c.stored);
  WriteClient(lines);
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored(c.key), c.saved);
}

// LvAutoSort after a base of 1 shows the difference: "5" is a number without an entry and saves
// -1, while "abc" or no key leaves the 1. DefViewApp=1 saves 0 because the file names no ViewApp.
// The texts with a zero byte are built with an explicit length, as a plain literal would end at
// that byte.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueForms,
    ::testing::Values(
        FormCase{"SaveMsg", "1", "1"}, FormCase{"SaveMsg", "2", "0"},
        FormCase{"SaveMsg", "true", "0"}, FormCase{"SaveMsg", std::nullopt, "0"},
        FormCase{"EVH_Bcc", "1", "1"}, FormCase{"ESMTP", "01", "0"},
        FormCase{"TrayIconToggle", "1", "1"}, FormCase{"DataFileDir", "/data/mail", "/data/mail"},
        FormCase{"DataFileDir", "", ""}, FormCase{"FontName", "IPAGothic", "IPAGothic"},
        FormCase{"FontSize", "12", "12"}, FormCase{"FontSize", "abc", ""},
        FormCase{"PopBeforeSmtpWait", "", ""}, FormCase{"LvAutoSort", "2", "2"},
        FormCase{"LvAutoSort", "5", "-1"}, FormCase{"LvAutoSort", "abc", "1"},
        FormCase{"LvAutoSort", std::nullopt, "1"}, FormCase{"LvDefSelectPos", "0", "0"},
        FormCase{"FontCharset", "129", "129"}, FormCase{"FontCharset", "163", "128"},
        FormCase{"FontCharset", "x", "128"}, FormCase{"HeadEncoding", "3", "3"},
        FormCase{"HeadEncoding", std::nullopt, "2"}, FormCase{"HeadEncoding", "abc", "2"},
        FormCase{"BodyEncoding", "3", "3"}, FormCase{"BodyEncoding", std::nullopt, "0"},
        FormCase{"BodyEncoding", "abc", "0"}, FormCase{"BodyEncoding", "9", "1"},
        FormCase{"HeadCharset", "X-Custom", "X-Custom"}, FormCase{"BodyCharset", "", ""},
        FormCase{"Bura", "、。", "、。"}, FormCase{"DefViewApp", "1", "0"},
        FormCase{"ViewFileHeader", "From: %f", "From: %f"},
        // A value ends at its first zero byte.
        FormCase{"SaveMsg", std::string("1\0junk", 6), "1"},
        FormCase{"FontSize", std::string("12\0x", 4), "12"},
        FormCase{"DataFileDir", std::string("/d\0/e", 5), "/d"}),
    [](const auto& test) {
      // Test names must be unique within the suite and keys such as SaveMsg occur several times,
      // so the index is appended: the first case becomes SaveMsg_0.
      std::string name = std::string(test.param.key) + "_" + std::to_string(test.index);
      return name;
    });

TEST_F(LoadSave, UnselectedCodeListsKeepTheStoredText) {
  // At start-up nothing is selected; a code no entry carries is written back as it was.
  WriteClient({"[GENERAL]", "FontCharset=163", "LvFontCharset=abc"});
  editor->LoadSettings(false);
  // This holds only for an editor that has loaded nothing before. After a load of 128 the same 163
  // saves as 128, as the ValueForms table shows.
  EXPECT_EQ(Cmb("cmbFontCharset")->currentIndex(), -1);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("FontCharset"), "163");
  EXPECT_EQ(Stored("LvFontCharset"), "abc");
  EXPECT_EQ(Stored("HeadEncoding"), "");
}

// Loading ticks the box from the flag alone, but saving writes 1 only if the program's path is not
// empty. With EditApp empty, DefEditApp goes from 1 to 0, and the next load unticks its box.
TEST_F(LoadSave, DefaultsFlagsNeedTheirProgramToo) {
  WriteClient({"[GENERAL]", "ViewApp=/usr/bin/less", "DefViewApp=1", "EditApp=", "DefEditApp=1"});
  editor->LoadSettings(false);
  EXPECT_TRUE(Chk("chkDefViewApp")->isChecked());
  EXPECT_TRUE(Chk("chkDefEditApp")->isChecked());
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("DefViewApp"), "1");
  EXPECT_EQ(Stored("DefEditApp"), "0");
  editor->LoadSettings(false);
  EXPECT_FALSE(Chk("chkDefEditApp")->isChecked());
}

// On load the box is ticked when the stored text is not empty. Unticking affects what is saved,
// not the text field, so ticking SendHelo again at the end saves example.jp without retyping.
TEST_F(LoadSave, OptionalTextOffWritesEmptyAndKeepsTheBox) {
  WriteClient({"[GENERAL]", "SendHelo=example.jp", "DataFileDir="});
  editor->LoadSettings(false);
  EXPECT_TRUE(Chk("chkSendHelo")->isChecked());
  EXPECT_FALSE(Chk("chkDataFileDir")->isChecked());
  Chk("chkSendHelo")->setChecked(false);
  Txt("txtDataFileDir")->setText("/typed");
  Chk("chkDataFileDir")->setChecked(true);
  Chk("chkDataFileDir")->setChecked(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("SendHelo"), "");
  EXPECT_EQ(Stored("DataFileDir"), "");
  EXPECT_EQ(Txt("txtSendHelo")->text(), "example.jp");
  EXPECT_EQ(Txt("txtDataFileDir")->text(), "/typed");
  Chk("chkSendHelo")->setChecked(true);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("SendHelo"), "example.jp");
}

// Only the font name follows its check box; size and charset keep being saved, so switching the
// name off must not empty them.
TEST_F(LoadSave, ListViewFontSizeAndCharsetAreWrittenWithTheirBoxOff) {
  WriteClient({"[GENERAL]", "LvFontName=IPAGothic", "LvFontSize=11", "LvFontCharset=128"});
  editor->LoadSettings(false);
  Chk("chkLvFontName")->setChecked(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("LvFontName"), "");
  EXPECT_EQ(Stored("LvFontSize"), "11");
  EXPECT_EQ(Stored("LvFontCharset"), "128");
}

struct StyleCase {
  const char* name;
  std::optional<std::string> style, styleEx;
  std::vector<int> ticked;  // positions of lstLvStyleEx
  // Index expected in cmbLvStyle, which shows the view part of LvStyle; the list's ticks cover the
  // remaining flags of both numbers.
  int view;
  const char* savedStyle;
  const char* savedStyleEx;
};

class ListViewStyles : public EditorTest, public ::testing::WithParamInterface<StyleCase> {};

// The first load leaves view 2 and ticks 0 and 8 (LvStyle 6 is view 2 plus flag 4). A case that
// changes nothing must therefore save 6 and 1 again.
TEST_P(ListViewStyles, ShownAndSavedFromTheControls) {
  const StyleCase& c = GetParam();
  // An earlier load: small icons, grid lines and single selection.
  WriteClient({"[GENERAL]", "LvStyle=6", "LvStyleEx=1"});
  editor->LoadSettings(false);
  std::vector<std::string> lines = {"[GENERAL]"};
  if (c.style) lines.push_back("LvStyle=" + *c.style);
  if (c.styleEx) lines.push_back("LvStyleEx=" + *c.styleEx);
  WriteClient(lines);
  editor->LoadSettings(false);
  // All 15 entries are compared, not just the ticked ones, so a tick left over from the first load
  // fails the case.
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(Ticked("lstLvStyleEx", i),
              std::find(c.ticked.begin(), c.ticked.end(), i) != c.ticked.end())
        << "entry " << i;
  EXPECT_EQ(Cmb("cmbLvStyle")->currentIndex(), c.view);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("LvStyle"), c.savedStyle);
  EXPECT_EQ(Stored("LvStyleEx"), c.savedStyleEx);
}

// The list mixes flags of both numbers: 9 is view 1 plus flag 8 (entry 9), and 33 is 1 + 32
// (entries 0 and 5). If either number is missing or unreadable, neither is applied. For -1 only
// known bits are saved: the eight in 3449 and the seven in 27023 beyond view 3 make up the 15
// entries.
INSTANTIATE_TEST_SUITE_P(
    Table, ListViewStyles,
    ::testing::Values(StyleCase{"ReportWithSelectionKept", "9", "33", {0, 5, 9}, 1, "9", "33"},
                      StyleCase{"UnknownBitDropped", "65", "0", {}, 1, "1", "0"},
                      StyleCase{"ExMissingChangesNothing", "9", std::nullopt, {0, 8}, 2, "6", "1"},
                      StyleCase{"StyleNotANumberChangesNothing", "x", "33", {0, 8}, 2, "6", "1"},
                      StyleCase{"AllBits",
                                "-1",
                                "-1",
                                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                                3,
                                "27023",
                                "3449"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LoadSave, UnshownViewGoesBackAsStoredAndExtendedStylesComeFromTheTicks) {
  WriteClient({"[GENERAL]", "LvStyle=9"});
  editor->LoadSettings(false);
  EXPECT_EQ(Cmb("cmbLvStyle")->currentIndex(), -1);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("LvStyle"), "9");
  // No load set the style list, so no entry is ticked: the number built from it is 0.
  EXPECT_EQ(Stored("LvStyleEx"), "0");
  // The other half missing has the same effect: 33 ticks nothing, so 0 is saved over it, while
  // LvStyle without a selected view is saved as the empty text it was loaded as.
  WriteClient({"[GENERAL]", "LvStyleEx=33"});
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("LvStyle"), "");
  EXPECT_EQ(Stored("LvStyleEx"), "0");
  Lst("lstLvStyleEx")->item(0)->setCheckState(Qt::Checked);
  // Entry 9 is a flag of LvStyle, so it adds nothing to LvStyleEx: only entry 0 counts and the
  // result is 1.
  Lst("lstLvStyleEx")->item(9)->setCheckState(Qt::Checked);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("LvStyleEx"), "1");
}

TEST_F(LoadSave, ColumnWidthsOfZeroOrMissingAreRestored) {
  struct Case {
    std::vector<std::string> widths;
    std::vector<std::string> restoration;  // "" for a definition without the section
    std::vector<std::string> expected;
  };
  // A width that is missing or exactly "0" is taken from [Restoration]; an empty one stays empty
  // and "00" stays as it is, so the text is compared, not the number. In the last case there is
  // nothing to restore from, and the 0 becomes empty.
  const Case cases[] = {
      {{"LvColSize-0=0", "LvColSize-2=", "LvColSize-3=80"},
       {"LvColSize-0=150", "LvColSize-1=200", "LvColSize-2=120", "LvColSize-3=60"},
       {"150", "200", "", "80"}},
      {{},
       {"LvColSize-0=150", "LvColSize-1=200", "LvColSize-2=120", "LvColSize-3=60"},
       {"150", "200", "120", "60"}},
      {{"LvColSize-1=0", "LvColSize-2=00"}, {}, {"", "", "00", ""}},
  };
  for (const Case& c : cases) {
    definition = dir.File("def.opt");
    std::vector<std::string> def = {"[Restoration]"};
    def.insert(def.end(), c.restoration.begin(), c.restoration.end());
    // The definition has to be on disk before the load and save below; each round overwrites the
    // same path with its own section.
    WriteBytes(definition, IniBytes(def));
    std::vector<std::string> lines = {"[GENERAL]"};
    lines.insert(lines.end(), c.widths.begin(), c.widths.end());
    WriteClient(lines);
    editor->LoadSettings(false);
    ASSERT_TRUE(editor->SaveSettings());
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(Stored("LvColSize-" + std::to_string(i)), c.expected[i]) << i;
  }
}

// No client file is written first. A missing BodyEncoding selects an entry while a missing
// HeadEncoding selects none, and loading alone must not create the file.
TEST_F(LoadSave, MissingFileLoadsEverythingAsMissing) {
  editor->LoadSettings(false);
  EXPECT_EQ(Cmb("cmbBodyEncoding")->currentText(), "7bit");
  EXPECT_EQ(Cmb("cmbHeadEncoding")->currentIndex(), -1);
  EXPECT_FALSE(Ticked("lstSave", 0));
  EXPECT_EQ(Bytes(), "<missing>");
}

// The text is ASCII, so bytes and characters count alike: of 200 only the first 127 are loaded,
// and the save then writes the shortened value over the long one.
TEST_F(LoadSave, ValueCutAt127BytesIsSavedCut) {
  const std::string longText(200, 'a');
  WriteClient({"[GENERAL]", "ViewFileHeader=" + longText});
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("ViewFileHeader"), longText.substr(0, 127));
}

TEST_F(LoadSave, EveryNumberBoxOfTheCatalogueTakesDigitsOnly) {
  int boxes = 0;
  for (const CatalogueEntry& e : kCatalogue) {
    if (e.form != ValueForm::NumberText) continue;
    auto* box = Control<QLineEdit>(pages.container, std::string(e.control).c_str());
    ASSERT_NE(box, nullptr) << e.key;
    box->clear();
    // Key clicks are used because setText would bypass a validator on the box. The letter and the
    // minus sign are refused one by one, leaving "12".
    QTest::keyClicks(box, "1a2-");
    EXPECT_EQ(box->text().toStdString(), "12") << e.key;
    ++boxes;
  }
  // Without this the test would pass without checking a box if no catalogue entry had the
  // NumberText form.
  EXPECT_GT(boxes, 0);
}
