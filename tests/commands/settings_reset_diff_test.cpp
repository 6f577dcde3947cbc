// tavicust settings reset / diff / export / import run as a script would run them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "commands/command_fixture.h"

namespace {

using SettingsTransfer = CommandTest;

// Output that is not JSON yields an empty object whose missing members read as false or empty, so
// the tests check the exit status before they rely on an answer.
QJsonObject Json(const ToolRun& run) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

// Lines of a CP932 CR LF file that differ from the demo's, as UTF-8.
std::vector<std::string> ChangedLines(const std::string& bytes) {
  const std::string before = FromCp932(DemoIni()), after = FromCp932(bytes);
  const auto a = Split(before, "\r\n"), b = Split(after, "\r\n");  // views into the texts
  // With unequal counts the comparison by position means nothing, so a marker that matches no
  // expected line is returned.
  if (a.size() != b.size()) return {"<lines added or removed>"};
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) changed.emplace_back(b[i]);
  return changed;
}

// Takes two copies of the demo to their defaults, one through the editor and one through the
// command, and compares the files byte for byte.
TEST_F(SettingsTransfer, ResetAllWritesWhatTheWindowsResetAndSaveWrite) {
  // The window on a copy of the same file: 全設定を標準に戻す, then 保存.
  TempDir other;
  // A folder apart from the client's, so that the editor's save cannot touch the file the command
  // is about to reset.
  const std::string otherIni = other.File("Tavi.ini");
  WriteBytes(otherIni, DemoIni());
  {
    QWidget root;
    auto* bar = new pages::BottomBar(&root);
    pages::Pages pages(&root);
    ScriptedDialogs dialogs;
    // Reports no running client so that the save goes ahead; the folder functions are not needed
    // for a fixed target.
    struct NoWindow : TargetWindow {
      bool CheckClientRunning() override { return false; }
      std::string SelectClientFolder(const std::string&) override { return {}; }
      void SetClientFolder(const std::string&) override {}
    } window;
    const TargetClient target{other.path() + "/", otherIni};
    const std::string definition = ShippedDefinition();
    SettingsEditor editor(pages, *bar, SettingsHost{target, definition, &dialogs, window});
    editor.FillSettingLists();
    // The file is loaded first, as in a window opened on it, and the second call then replaces the
    // values on the pages with the defaults. Nothing reaches the file until SaveSettings.
    editor.LoadSettings(false);
    editor.LoadSettings(true);
    ASSERT_TRUE(editor.SaveSettings());
  }
  const ToolRun run = Tool({"settings", "reset", "--all", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Json(run)["changed"].toBool());
  EXPECT_EQ(ReadBytes(Ini()), ReadBytes(otherIni));
  // Resetting everything is one write, so one generation however many settings change. Only the
  // state folder given to the tool is counted.
  EXPECT_EQ(Generations(), 1u);
  // Nothing differs from the defaults now, and a second reset writes nothing.
  const ToolRun diff = Tool({"settings", "diff", "--json"});
  ASSERT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(Json(diff)["differences"].toArray(), QJsonArray());
  const ToolRun again = Tool({"settings", "reset", "--all", "--json"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(Json(again)["changed"].toBool());
  // Still the one from the first reset: a reset that changes nothing keeps no generation.
  EXPECT_EQ(Generations(), 1u);
}

TEST_F(SettingsTransfer, ResetOfNamedKeysChangesOnlyTheirLines) {
  // A dry run prints the keys it would change, each followed by a colon, and leaves the file
  // alone.
  const ToolRun dry = Tool({"settings", "reset", "SendHelo", "LvAutoSort", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("SendHelo: "), std::string::npos) << dry.out;
  EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  const ToolRun run = Tool({"settings", "reset", "SendHelo", "LvAutoSort", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Json(run)["keys"].toArray(), (QJsonArray{"SendHelo", "LvAutoSort"}));
  // In file order, while the answer above names the keys in the order they were asked for.
  EXPECT_EQ(ChangedLines(ReadBytes(Ini())),
            (std::vector<std::string>{"LvAutoSort=0", "SendHelo="}));
  // One generation after two commands: the dry run kept none.
  EXPECT_EQ(Generations(), 1u);
  // An unknown key is a refused request, status 1, and not a usage error.
  const ToolRun unknown = Tool({"settings", "reset", "NoSuchKey"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("unknown key"), std::string::npos) << unknown.err;
}

TEST_F(SettingsTransfer, DiffNamesTheSettingsThatDifferFromDefaultsOrAGeneration) {
  const ToolRun defaults = Tool({"settings", "diff", "--defaults", "--json"});
  ASSERT_EQ(defaults.status, 0) << defaults.err;
  // Stays empty if no row names SendHelo, and the check of its value then fails.
  QJsonObject helo;
  for (const auto& row : Json(defaults)["differences"].toArray())
    if (row.toObject()["key"] == QJsonValue("SendHelo")) helo = row.toObject();
  EXPECT_EQ(helo["value"].toString(), "mail.example.jp");
  // For a comparison with the defaults, other is the default, here empty.
  EXPECT_EQ(helo["other"].toString(), "");

  ASSERT_EQ(Tool({"settings", "set", "SendHelo=smtp.example.org"}).status, 0);
  // The generation that set kept holds the demo: only SendHelo differs from it.
  const ToolRun diff = Tool({"settings", "diff", "--generation", "Tavi.ini:1", "--json"});
  ASSERT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(Json(diff)["against"].toString(), "Tavi.ini:1");
  // The whole array is compared, so a further differing setting or an additional field in the row
  // would fail. The value comes from the current file and other from the generation.
  EXPECT_EQ(
      Json(diff)["differences"].toArray(),
      (QJsonArray{QJsonObject{
          {"key", "SendHelo"}, {"value", "smtp.example.org"}, {"other", "mail.example.jp"}}}));
  // Only one generation has been kept, so 99 names none; that is a failure with status 1, not
  // wrong usage.
  EXPECT_EQ(Tool({"settings", "diff", "--generation", "99"}).status, 1);
}

TEST_F(SettingsTransfer, ExportThenImportCarriesTheSettingsToAnotherClient) {
  const std::string file = config.File("settings.txt");
  const ToolRun out = Tool({"settings", "export", QString::fromStdString(file)});
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string text = ReadBytes(file);
  // The line feed belongs to the search text: it shows that the value ends there, without the CR
  // that the client's file has.
  EXPECT_NE(text.find("SendHelo=mail.example.jp\n"), std::string::npos);
  EXPECT_NE(text.find("MAILBOX-0/ReplyTo=山田 太郎 <taro@example.jp>\n"), std::string::npos);
  EXPECT_EQ(text.find("[GENERAL]"), std::string::npos);  // the settings, not the file
  EXPECT_EQ(text.find('\r'), std::string::npos);

  // The same client, set back to its defaults, takes the part of the other one. The import then
  // has to restore every setting that the demo has changed, down to the same bytes.
  ASSERT_EQ(Tool({"settings", "reset", "--all"}).status, 0);
  const ToolRun in = Tool({"settings", "import", QString::fromStdString(file), "--json"});
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_TRUE(Json(in)["changed"].toBool());
  EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  EXPECT_EQ(Generations(), 2u);  // the reset's and the import's: the import is one write
}

struct BadImport {
  const char* name;
  std::string bytes;
  const char* reason;
};

TEST_F(SettingsTransfer, AnImportWithOneBadLineOrBadBytesWritesNothing) {
  // In the first three rows a good line comes before the bad one, so an import that wrote line by
  // line would be noticed. The comment line in the second row is accepted, since the reason
  // reported is the unknown key. In the fourth, 0x83 cannot begin a character in UTF-8.
  const BadImport cases[] = {
      {"a value the window refuses", "SendHelo=ok.example\nSaveMsg=2\n", "0 or 1"},
      {"an unknown key", "# comment\nSendHelo=ok.example\nNoSuchKey=1\n", "unknown key"},
      {"a line without '='", "SendHelo=ok.example\nSendHelo\n", "not KEY=VALUE"},
      {"not UTF-8", "SendHelo=\x83\x65\x83\x58\x83\x67\n", "not UTF-8"},
      {"a folder", "", "cannot be read"},
  };
  for (const BadImport& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = config.File("import.txt");
    // This row passes the path of an existing folder as the file to read, so its bytes are not
    // used.
    if (std::string_view(c.name) == "a folder")
      file = config.path();
    else
      WriteBytes(file, c.bytes);
    const ToolRun run = Tool({"settings", "import", QString::fromStdString(file)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  }
  // None of the failed imports kept a generation either.
  EXPECT_EQ(Generations(), 0u);
}

// Reset wants either keys or --all but not both, diff takes one basis and no keys, and export and
// import take one file. Breaking these ends with status 2, unlike the status 1 of a bad value or
// file.
TEST_F(SettingsTransfer, WrongWordsAreUsageErrors) {
  EXPECT_EQ(Tool({"settings", "reset"}).status, 2);
  EXPECT_EQ(Tool({"settings", "reset", "SendHelo", "--all"}).status, 2);
  EXPECT_EQ(Tool({"settings", "diff", "--defaults", "--generation", "1"}).status, 2);
  EXPECT_EQ(Tool({"settings", "diff", "SendHelo"}).status, 2);
  EXPECT_EQ(Tool({"settings", "export"}).status, 2);
  EXPECT_EQ(Tool({"settings", "import", "a", "b"}).status, 2);
}

}  // namespace
