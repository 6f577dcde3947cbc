// comOK, comDir, comDef and comColumHead: the guard, the question, the messages, failed writes.
#include "settings_fixture.h"

using Buttons = EditorTest;

namespace {
// Column 1 has width 0 on purpose: saving replaces it by 200, so a test can see that a save also
// repairs widths.
const std::vector<std::string> kClient = {"[GENERAL]",      "SaveMsg=1",     "SendHelo=example.jp",
                                          "LvColSize-0=10", "LvColSize-1=0", "LvColSize-2=30",
                                          "LvColSize-3=40"};
}

TEST_F(Buttons, WriteIsRefusedWhileTheClientRuns) {
  WriteClient(kClient);
  editor->LoadSettings(false);
  const std::string before = Bytes();
  // Set after loading, so the three clicks below are the first to meet the running client.
  clientRunning = true;
  editor->comOK_Click();
  editor->comDef_Click();
  editor->comColumHead_Click();
  EXPECT_EQ(guardCalls, 3);
  EXPECT_EQ(Bytes(), before);
  // It also shows that the reset consults the guard before it asks its question; otherwise the
  // question would be recorded here.
  EXPECT_TRUE(dialogs.calls.empty());  // the guard's own message is the only one
}

TEST_F(Buttons, WriteSavesSilently) {
  WriteClient(kClient);
  editor->LoadSettings(false);
  Chk("chkSendHelo")->setChecked(false);
  editor->comOK_Click();
  EXPECT_EQ(guardCalls, 1);
  // Unticking the box empties the value but keeps the key; the old example.jp must not survive.
  EXPECT_EQ(Stored("SendHelo"), "");
  EXPECT_EQ(Stored("LvColSize-1"), "200");
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Buttons, FailedWritesAreReportedAndThePagesKeepTheirValues) {
  WriteClient(kClient);
  editor->LoadSettings(false);
  Txt("txtSendHelo")->setText("typed.example.jp");
  // The folder does not exist, and it changes only after loading, so the pages hold values while
  // every write must fail.
  target.ClientFolder = dir.path() + "/gone/";
  target.ClientIniPath = target.ClientFolder + "Tavi.ini";
  editor->comOK_Click();
  dialogs.Answer(MsgResult::Yes);
  editor->comDef_Click();
  WriteBytes(dir.File("def.opt"), IniBytes({"[Restoration]", "LvColSize-0=1", "LvColSize-1=2",
                                            "LvColSize-2=3", "LvColSize-3=4"}));
  // Switched only after the reset, which takes its defaults from the fixture's definition; this
  // file has no [Default] section. It holds all four widths, so the repair can fail only at the
  // write.
  definition = dir.File("def.opt");
  editor->comColumHead_Click();
  const auto messages = dialogs.Messages();
  ASSERT_EQ(messages.size(), 4u);  // save, question, reset's save, repair
  // Index 1 is the reset's question and is left out; the other three must be the same error box.
  for (std::size_t i : {0u, 2u, 3u}) {
    EXPECT_EQ(messages[i].text,
              "設定の書き込みに失敗しました\n" + target.ClientIniPath + ": フォルダがありません");
    EXPECT_EQ(messages[i].title, "Tavi カスタマイザ [失敗]");
    EXPECT_EQ(messages[i].icon, MsgIcon::Error);
    EXPECT_EQ(messages[i].buttons, MsgButtons::Ok);
  }
  // After the reset the pages show the defaults that could not be written.
  EXPECT_TRUE(Ticked("lstSave", 0));
  EXPECT_EQ(Txt("txtSendHelo")->text(), "");
  // A failed write must create neither the file nor its folder.
  EXPECT_EQ(ReadBytes(target.ClientIniPath), "<missing>");
}

TEST_F(Buttons, ResetAsksThenLoadsTheDefaultsAndWrites) {
  // SaveMsg and FontCharset are there to be replaced by the defaults. Own is no key of the
  // catalogue and must outlive the reset.
  WriteClient({"[GENERAL]", "SaveMsg=0", "FontCharset=129", "Own=1"});
  editor->LoadSettings(false);
  dialogs.Answer(MsgResult::No);
  const std::string before = Bytes();
  editor->comDef_Click();
  EXPECT_EQ(Bytes(), before);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "全ての設定を標準に戻し、保存し直します。よろしいですか？");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [設定リセット]");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs.calls[0].defaultButton, MsgDefault::Button2);  // Enter answers No

  dialogs.Clear();
  dialogs.Answer(MsgResult::Yes);
  editor->comDef_Click();
  EXPECT_EQ(dialogs.calls.size(), 1u);  // no message after the reset
  // Stored gives "<missing>" for an absent key, while ReadIni here gives "" for one the definition
  // lacks. So every catalogue key must be in the file after the reset, even if its value is empty.
  for (const CatalogueEntry& e : kCatalogue)
    EXPECT_EQ(Stored(std::string(e.key)), ReadIni(definition, "Default", std::string(e.key), ""))
        << e.key;
  EXPECT_EQ(Stored("Own"), "1");
  // The page must show the new default too, not only the file.
  EXPECT_EQ(Cmb("cmbFontCharset")->currentText(), "SHIFTJIS");
}

TEST_F(Buttons, ReloadCancelledChangesNothing) {
  WriteClient(kClient);
  editor->LoadSettings(false);
  Chk("chkSendHelo")->setChecked(false);
  const TargetClient before = target;
  // An empty folder is how the chooser reports that it was cancelled.
  nextFolder = "";
  editor->comDir_Click();
  ASSERT_EQ(selectStarts.size(), 1u);
  EXPECT_EQ(selectStarts[0], dir.path());
  EXPECT_EQ(target.ClientIniPath, before.ClientIniPath);
  EXPECT_FALSE(Chk("chkSendHelo")->isChecked());
}

TEST_F(Buttons, ReloadTheSameFolderShowsTheFileAgain) {
  WriteClient(kClient);
  editor->LoadSettings(false);
  Chk("chkSendHelo")->setChecked(false);
  // Choosing the same folder still counts as a reload, so the unsaved edit brings up the question
  // first.
  nextFolder = dir.path();
  dialogs.Answer(MsgResult::No);  // the edit is dropped by the user's answer
  editor->comDir_Click();
  EXPECT_TRUE(Chk("chkSendHelo")->isChecked());
  // Nothing is written on this path, so the guard is not asked.
  EXPECT_EQ(guardCalls, 0);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].buttons, MsgButtons::SaveDiscardCancel);
}

struct RepairCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::vector<std::string> restoration;  // empty: no definition file at all
  std::vector<std::string> expected;     // LvColSize-0 ... 3 afterwards
  // True only if all four widths were copied; a partly done repair counts as failed.
  bool success;
};

class ColumnRepair : public EditorTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(ColumnRepair, WritesWhatTheDefinitionHoldsAndTells) {
  const RepairCase& c = GetParam();
  // Set even when no file is written below, so that case points to a path where nothing exists.
  definition = dir.File("def.opt");
  if (!c.restoration.empty()) {
    std::vector<std::string> def = {"[Restoration]"};
    def.insert(def.end(), c.restoration.begin(), c.restoration.end());
    WriteBytes(definition, IniBytes(def));
  }
  // These are the widths that stay where the repair does not reach: 0, 7 and, as column 3 has no
  // line, "<missing>".
  WriteClient({"[GENERAL]", "LvColSize-0=150", "LvColSize-1=0", "LvColSize-2=7", "SaveMsg=1"});
  editor->comColumHead_Click();
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(Stored("LvColSize-" + std::to_string(i)), c.expected[i]) << i;
  // The search minds letter case: the widths must go into the existing [GENERAL], not into a
  // second section spelt differently.
  EXPECT_EQ(Bytes().find("[General]"), std::string::npos);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, c.success ? "修復は成功しました" : "修復に失敗しました");
  EXPECT_EQ(dialogs.calls[0].title,
            c.success ? "Tavi カスタマイザ [完了]" : "Tavi カスタマイザ [失敗]");
  // The icon is the same for success and failure; only text and title differ.
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Information);
  EXPECT_EQ(guardCalls, 1);
}

// The repair copies from column 0 upwards and stops at the first absent or empty width, keeping
// what it has copied. In GapStopsTheLoop 11 is written, the empty column 1 ends the loop, and 33
// and 44 are never used, so 0, 7 and the missing line stay. The values are not checked: "abc" and
// "0" are copied as they stand.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnRepair,
    ::testing::Values(
        RepairCase{"AllFour",
                   {"LvColSize-0=11", "LvColSize-1=22", "LvColSize-2=33", "LvColSize-3=44"},
                   {"11", "22", "33", "44"},
                   true},
        RepairCase{
            "TwoOnly", {"LvColSize-0=11", "LvColSize-1=22"}, {"11", "22", "7", "<missing>"}, false},
        RepairCase{"GapStopsTheLoop",
                   {"LvColSize-0=11", "LvColSize-1=", "LvColSize-2=33", "LvColSize-3=44"},
                   {"11", "0", "7", "<missing>"},
                   false},
        RepairCase{"TextCopiedUnchanged",
                   {"LvColSize-0=abc", "LvColSize-1=22", "LvColSize-2=33", "LvColSize-3=0"},
                   {"abc", "22", "33", "0"},
                   true},
        RepairCase{"NoDefinitionFile", {}, {"150", "0", "7", "<missing>"}, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Buttons, SaveAfterRepairLeavesRestoredWidthsAlone) {
  definition = dir.File("def.opt");
  WriteBytes(definition, IniBytes({"[Restoration]", "LvColSize-0=0", "LvColSize-1=22",
                                   "LvColSize-2=33", "LvColSize-3=44"}));
  WriteClient({"[GENERAL]"});
  editor->comColumHead_Click();
  // Reads the repaired file back first, so the save works with the restored widths. In
  // WriteSavesSilently a stored 0 became 200; here the definition itself holds 0 for column 0, so
  // it remains.
  editor->LoadSettings(false);
  ASSERT_TRUE(editor->SaveSettings());
  EXPECT_EQ(Stored("LvColSize-0"), "0");  // "0" is repaired again, to the same "0"
  EXPECT_EQ(Stored("LvColSize-1"), "22");
}
