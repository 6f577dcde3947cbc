// tavicust settings get / set / list run as a script would run them, on a copy of the demo.
#include <sys/resource.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "commands/command_fixture.h"
#include "support/smallfs.h"

namespace {

using SettingsCommand = CommandTest;

// Lines of a CP932 CR LF file that differ from the demo's, as UTF-8.
std::vector<std::string> ChangedLines(const std::string& bytes) {
  // Both decoded texts stay in named locals because Split hands back views into them; splitting
  // the result of FromCp932 directly would leave a and b pointing at freed memory.
  const std::string before = FromCp932(DemoIni()), after = FromCp932(bytes);
  const auto a = Split(before, "\r\n"), b = Split(after, "\r\n");
  std::vector<std::string> changed;
  // Lines are compared by position, so one inserted line would make every later line look changed.
  // A different count therefore gives a single marker instead, which equals no expected line.
  if (a.size() != b.size()) return {"<lines added or removed>"};
  // The result follows the order of the file, not the order in which a command was given its
  // assignments.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) changed.emplace_back(b[i]);
  return changed;
}

// The line carries no section, since the file has that in a header of its own: MAILBOX-1/ReplyTo=x
// is expected back as ReplyTo=x.
struct Accepted {
  const char* assignment;
  const char* line;  // the one line that changes, as the window's save writes it
};

TEST_F(SettingsCommand, EachFormTakesWhatItsControlTakesAndWritesOnlyThatLine) {
  // An entry of a list can be given by its shown text or by its number, and the number is what
  // gets written: 一番上のアイテム becomes 0 and quoted-printable becomes 3. Section and key match in
  // either case, while the line keeps the file's own spelling. Each value here must differ from
  // the demo's, or no line would change and the row would fail.
  const Accepted cases[] = {
      {"SendHelo=smtp.example.org", "SendHelo=smtp.example.org"},
      {"LvDefSelectPos=一番上のアイテム", "LvDefSelectPos=0"},
      {"LvAutoSort=0", "LvAutoSort=0"},
      {"HeadEncoding=quoted-printable", "HeadEncoding=3"},
      {"FontCharset=ANSI", "FontCharset=0"},
      {"SaveMsg=無効", "SaveMsg=0"},
      {"SaveMsg=0", "SaveMsg=0"},
      {"FontSize=12", "FontSize=12"},
      {"FontSize=", "FontSize="},
      {"HeadCharset=UTF-8", "HeadCharset=UTF-8"},
      {"ViewApp=", "ViewApp="},
      {"DefViewApp=1", "DefViewApp=1"},
      {"ReSubject=Re: 返信", "ReSubject=Re: 返信"},
      {"MAILBOX-1/ReplyTo=kaisha@example.jp", "ReplyTo=kaisha@example.jp"},
      {"mailbox-1/replyto=kaisha@example.jp", "ReplyTo=kaisha@example.jp"},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.assignment);
    // Each row starts from the demo again; otherwise the line changed by the row before would be
    // reported as well.
    WriteBytes(Ini(), DemoIni());
    const ToolRun run = Tool({"settings", "set", QString::fromUtf8(c.assignment)});
    EXPECT_EQ(run.status, 0) << run.err;
    // The one-element vector checks two things at once: the expected line is there, and no other
    // line of the file moved.
    EXPECT_EQ(ChangedLines(ReadBytes(Ini())), std::vector<std::string>{c.line});
  }
}

// The reason is a fragment of the English message, which fits because Tool runs with LANG=C.UTF-8
// unless told otherwise.
struct Refused {
  const char* assignment;
  const char* reason;  // part of the message on stderr
};

TEST_F(SettingsCommand, AValueTheWindowWouldNotTakeIsRefusedAndNothingIsWritten) {
  // Full-width １２ is refused although it looks like a number, and the ë of Zoë has no code in
  // CP932, the encoding of the file. MAILBOX-0/Server shows that a mailbox section alone is not
  // enough: the key within it must be known too, as ReplyTo is.
  const Refused cases[] = {
      {"SaveMsg=2", "0 or 1"},
      {"FontSize=1a", "digits only"},
      {"FontSize=１２", "digits only"},
      {"LvAutoSort=3", "not an entry of the list"},
      {"HeadEncoding=base65", "not an entry of the list"},
      {"SendHelo=Zoë", "code page 932"},
      {"SendHelo=two\nlines", "line end"},
      {"NoSuchKey=1", "unknown key"},
      {"MAILBOX-3/ReplyTo=x@example.jp", "unknown key"},
      {"MAILBOX-0/Server=pop.example.jp", "unknown key"},
      {"SendHelo", "not KEY=VALUE"},
      {"DefEditApp=1", "needs EditApp on"},
      {"LvStyle=1048576", "style number"},
  };
  // No row rewrites the file first, since none may change it: each run starts from the bytes that
  // SetUp wrote and the check at the end of the row confirms they are still there.
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.assignment);
    // One good value beside: a refused one stops the whole set.
    const ToolRun run =
        Tool({"settings", "set", "SendHelo=ok.example.org", QString::fromUtf8(c.assignment)});
    // Status 1 means that the words were understood but the value was refused; malformed command
    // lines end with 2 and a running client with 3.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  }
  // Checked once after all rows: a generation kept before the values were checked would stay in
  // the state folder and be counted here.
  EXPECT_EQ(Generations(), 0u);
}

// Sets three values in one command, then opens the result in the window's own editor and saves it.
// Equal bytes afterwards show that the command and the window write the file in the same form.
TEST_F(SettingsCommand, ASetIsOneWriteWithOneGenerationThatTheWindowsSaveLeavesAsItIs) {
  const ToolRun run = Tool({"settings", "set", "SendHelo=smtp.example.org", "LvAutoSort=0",
                            "MAILBOX-1/ReplyTo=kaisha@example.jp", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  EXPECT_TRUE(answer["changed"].toBool());
  // The answer lists the keys in the order of the arguments, whereas ChangedLines below reports
  // them in file order, so LvAutoSort comes before SendHelo there.
  EXPECT_EQ(answer["keys"].toArray(), (QJsonArray{"SendHelo", "LvAutoSort", "MAILBOX-1/ReplyTo"}));
  EXPECT_EQ(Generations(), 1u);
  EXPECT_EQ(ChangedLines(ReadBytes(Ini())),
            (std::vector<std::string>{"LvAutoSort=0", "SendHelo=smtp.example.org",
                                      "ReplyTo=kaisha@example.jp"}));
  // The window, loading and saving the file, finds nothing to write otherwise.
  const std::string written = ReadBytes(Ini());
  // The root widget is declared first so that it is destroyed last; it is the parent of the bar
  // and the pages, and it deletes the bar, which is created with new.
  QWidget root;
  auto* bar = new pages::BottomBar(&root);
  pages::Pages pages(&root);
  ScriptedDialogs dialogs;
  // Answers for the surrounding window: no client is running, so the save is not held back, and
  // the folder functions do nothing because the target is fixed below.
  struct NoWindow : TargetWindow {
    bool CheckClientRunning() override { return false; }
    std::string SelectClientFolder(const std::string&) override { return {}; }
    void SetClientFolder(const std::string&) override {}
  } window;
  const TargetClient target{Folder(), Ini()};
  const std::string definition = ShippedDefinition();
  SettingsEditor editor(pages, *bar, SettingsHost{target, definition, &dialogs, window});
  // The lists are filled before the file is loaded, so that a stored number finds its entry, and
  // the save comes last because it writes what the pages then hold.
  editor.FillSettingLists();
  editor.LoadSettings(false);
  ASSERT_TRUE(editor.SaveSettings());
  EXPECT_EQ(ReadBytes(Ini()), written);
}

TEST_F(SettingsCommand, ValuesAlreadySoWriteNothingAndKeepNoGeneration) {
  // Taken before the command runs: rewriting the file with the same bytes would pass the
  // comparison of contents, and only the time of the last write would show it.
  const auto before = std::filesystem::last_write_time(Ini());
  const ToolRun run =
      Tool({"settings", "set", "SendHelo=mail.example.jp", "SaveMsg=有効", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object()["changed"],
            QJsonValue(false));
  EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  EXPECT_EQ(std::filesystem::last_write_time(Ini()), before);
  EXPECT_EQ(Generations(), 0u);
}

TEST_F(SettingsCommand, ARunningClientRefusesTheWriteWithItsOwnStatus) {
  // Declared outside the block so that the result outlives the client process, which is killed at
  // the closing brace before the checks.
  ToolRun run;
  {
    ClientProcess running(client, "Tavi.exe");
    // Waits until the process has started; without that the command could look for a running
    // client too early and write the file.
    ASSERT_TRUE(running.Started());
    run = Tool({"settings", "set", "SendHelo=smtp.example.org"});
  }
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Tavi is running"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  EXPECT_EQ(Generations(), 0u);
}

TEST_F(SettingsCommand, GetAndListShowTheFilesValuesAsTheWindowShowsThem) {
  const ToolRun get = Tool({"settings", "get", "LvDefSelectPos", "MAILBOX-0/ReplyTo", "--json"});
  ASSERT_EQ(get.status, 0) << get.err;
  const QJsonObject values =
      QJsonDocument::fromJson(QByteArray::fromStdString(get.out)).object()["settings"].toObject();
  // The value is what the file stores and shown is the text of that list entry, so 1 appears as
  // 一番下のアイテム.
  EXPECT_EQ(values["LvDefSelectPos"].toObject()["value"].toString(), "1");
  EXPECT_EQ(values["LvDefSelectPos"].toObject()["shown"].toString(), "一番下のアイテム");
  EXPECT_EQ(values["MAILBOX-0/ReplyTo"].toObject()["value"].toString(),
            "山田 太郎 <taro@example.jp>");

  const ToolRun list = Tool({"settings", "list", "--page", "4", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  const QJsonArray rows =
      QJsonDocument::fromJson(QByteArray::fromStdString(list.out)).object()["settings"].toArray();
  ASSERT_FALSE(rows.isEmpty());
  QJsonObject helo;
  // Every row must belong to the page asked for. If SendHelo is not among them, helo stays empty
  // and the checks after the loop fail.
  for (const QJsonValue& row : rows) {
    EXPECT_EQ(row.toObject()["page"].toInt(), 4);
    if (row.toObject()["key"] == QJsonValue("SendHelo")) helo = row.toObject();
  }
  EXPECT_NE(helo["caption"].toString().indexOf("HELO"), -1);
  EXPECT_EQ(helo["value"].toString(), "mail.example.jp");
  EXPECT_EQ(helo["default"].toString(), "");
  // The file has mail.example.jp where the default is empty, hence the difference.
  EXPECT_TRUE(helo["differs"].toBool());
}

TEST_F(SettingsCommand, WrongWordsAreUsageErrorsAndMessagesFollowTheLocale) {
  EXPECT_EQ(Tool({"settings"}).status, 2);
  EXPECT_EQ(Tool({"settings", "frobnicate"}).status, 2);
  EXPECT_EQ(Tool({"settings", "list", "--no-such-option"}).status, 2);
  // A page number outside the range counts as wrong usage, status 2, not as a refused value.
  EXPECT_EQ(Tool({"settings", "list", "--page", "11"}).status, 2);
  // The same refusal as SaveMsg=2 above, now in Japanese. LANG decides here only because Tool
  // removes LC_ALL and LC_MESSAGES, which would take precedence over it.
  const ToolRun japanese = Tool({"settings", "set", "SaveMsg=2"}, "ja_JP.UTF-8");
  EXPECT_EQ(japanese.status, 1);
  EXPECT_NE(japanese.err.find("チェックボックスは 0 か 1 です"), std::string::npos) << japanese.err;
}

}  // namespace

namespace {

// A write that fails, and the reason the command gives for it in each language.
struct WriteFailure {
  // Only labels the output of a failing check; the other two are the end of the message, after the
  // path of the file.
  const char* name;
  const char* english;
  const char* japanese;
};

class RefusedWrite : public CommandTest {
 protected:
  // Runs settings set on a copy of the demo in folder; the file must stay as it was.
  void Expect(const std::string& folder, const WriteFailure& failure,
              const std::function<void(QProcess&, QProcessEnvironment&)>& prepare = {}) const;
  TempDir preload;  // a path without blanks for a module given to LD_PRELOAD
};

void RefusedWrite::Expect(
    const std::string& folder, const WriteFailure& failure,
    const std::function<void(QProcess&, QProcessEnvironment&)>& prepare) const {
  const std::string ini = folder + "/Tavi.ini";
  for (const char* lang : {"C.UTF-8", "ja_JP.UTF-8"}) {
    // Compared as a string_view, because == between two char pointers would compare addresses and
    // not the text.
    const bool japanese = std::string_view(lang) == "ja_JP.UTF-8";
    const ToolRun run =
        ToolOn(folder, {"settings", "set", "SendHelo=smtp.example.org"}, lang, prepare);
    EXPECT_EQ(run.status, 1) << failure.name << " " << lang << " " << run.err;
    // The whole of stderr is compared, not a fragment, so an extra line or a missing path fails as
    // well.
    EXPECT_EQ(run.err,
              japanese ? "tavicust: 書き込みに失敗しました: " + ini + ": " + failure.japanese + "\n"
                       : "tavicust: could not write " + ini + ": " + failure.english + "\n")
        << failure.name;
    // Checked after each language, which also ensures that the second run starts from the
    // unchanged demo.
    EXPECT_EQ(ReadBytes(ini), DemoIni()) << failure.name << " " << lang;
  }
}

}  // namespace

// As root a small full tmpfs; a user cannot mount one, and a file-size limit (EFBIG) stands in.
TEST_F(RefusedWrite, AFullDiskIsNamedInTheLocalesLanguage) {
  SmallFileSystem fs;
  // Written before the disk is filled, as there would be no room for it afterwards.
  WriteBytes(fs.File("Tavi.ini"), DemoIni());
  if (fs.Mounted()) {
    ASSERT_TRUE(fs.Fill());
    Expect(fs.path(), {"full disk", "no space left on the disk", "ディスクの空きがありません"});
  } else {
    Expect(fs.path(), {"size limit", "the file is too large", "ファイルが大きすぎます"},
           [](QProcess& p, QProcessEnvironment&) {
             // Runs in the child between fork and exec; an ignored signal and a resource limit
             // both carry over to the tool. Without SIG_IGN, SIGXFSZ would end the process at the
             // limit, whereas now the write fails with EFBIG and the tool can report it.
             p.setChildProcessModifier([] {
               ::signal(SIGXFSZ, SIG_IGN);
               // Soft and hard limit in bytes: a write that would take a file past 4096 fails.
               rlimit limit{4096, 4096};
               ::setrlimit(RLIMIT_FSIZE, &limit);
             });
           });
  }
  EXPECT_EQ(Generations(), 0u);
}

TEST_F(RefusedWrite, AReadOnlyFolderIsNamedInTheLocalesLanguage) {
  SmallFileSystem folder;
  WriteBytes(folder.File("Tavi.ini"), DemoIni());
  ASSERT_TRUE(folder.MakeReadOnly());
  // The expected reason depends on how the folder could be made read-only: a read-only mount gives
  // a permission error, a read-only file is named as such.
  Expect(folder.path(), folder.Mounted() ? WriteFailure{"read-only mount", "no permission to write",
                                                        "書き込み権限がありません"}
                                         : WriteFailure{"read-only file", "the file is read-only",
                                                        "読み取り専用のファイルです"});
  EXPECT_EQ(Generations(), 0u);
}

// Another program takes the temporary file before its rename (see support/losttemporary.h).
TEST_F(RefusedWrite, ALostLockIsNamedInTheLocalesLanguage) {
  // SetUp has already put the demo into the client folder, so no file is written here.
  Expect(client.path(),
         {"lost lock", "the file is in use by another program",
          "ファイルがほかのプログラムに使われています"},
         [this](QProcess&, QProcessEnvironment& env) {
           // ld.so splits LD_PRELOAD at blanks: the module is preloaded from a path without any.
           const std::string module = preload.File("losetemporary.so");
           // Expect runs the tool once for each language and passes this function on both times.
           // On the second run the copy already exists, and without overwrite_existing copy_file
           // would throw.
           std::filesystem::copy_file(TAVI_LOSE_TEMPORARY_PRELOAD, module,
                                      std::filesystem::copy_options::overwrite_existing);
           env.insert("LD_PRELOAD", QString::fromStdString(module));
           // A sanitized tool would refuse a module loaded before its runtime.
           env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
         });
}
