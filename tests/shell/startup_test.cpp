// Start-up and close of frmMain: every path through the scripted dialogs, files byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "platform/codepage.h"
#include "profile/ini.h"
#include "support/child.h"
#include "support/envvar.h"
#include "support/install.h"

namespace {

// The file exactly as a first start leaves it: CRLF lines in code page 932, and values still
// empty. Some keys carry a space before "=" and others don't. The comparison is byte for byte, so
// that spacing is part of the expectation.
const std::string kFreshOwnIni = Cp932Lines(
    "[General]\nVer =\nTaviDir=\nOpenExe=\ncmbMail =\ncmbApps =\ncmbShell =\nFontSize =\n"
    ";文字化けが起こる場合は、下のフォントを使用してみてください\nFontName =\nHost=\nPort=\n"
    ";FontName= \"MS Pゴシック\"\n");

// Gives each test an installation of its own with scripted answers. A test queues its answers
// before the step that opens the dialog and afterwards reads dialogs.calls, which holds the
// dialogs in the order they appeared.
class Startup : public ::testing::Test {
 protected:
  // Declared before dialogs, which is a reference to one of its members; members are initialised
  // in the order of declaration.
  TestInstall install;
  ScriptedDialogs& dialogs = install.dialogs;
};

TEST_F(Startup, MissingDefinitionFileShowsItsPathAndWritesNothing) {
  // A folder name with a backslash sequence must come out unchanged from the escape step.
  TempDir odd;
  // The name holds a real backslash followed by "n". If the path went through the step that turns
  // escapes into line breaks, the message would show "a", a break and "ew".
  std::string exe = odd.File("a\\new");
  std::filesystem::create_directory(exe);
  AppContext context{exe, "TaviCust", &dialogs, "", ""};
  frmMain window(context);
  EXPECT_EQ(window.Startup(), StartupResult::GaveUp);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(
      dialogs.calls[0].text,
      "当ソフト用の定義ファイル\r\n" + exe +
          "/TaviCust.opt\r\nが見つかりません。\r\n動作に必要ですので、当ソフトと同封されている「*."
          "opt」ファイルを同じフォルダに入れてください。");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [設定ファイル]");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
  // Closing is part of the check: a window whose start-up gave up must not save its settings on
  // the way out.
  window.close();
  EXPECT_FALSE(std::filesystem::exists(exe + "/TaviCust.ini"));
}

TEST_F(Startup, DefinitionFileOfAnotherVersionIsRefused) {
  // Covers one version below, one above, an empty value, a missing key and a value that is no
  // number. Refusing 10403 as well as 10401 shows that a newer definition file does not pass
  // either, unlike the tool's own settings file, where Ver=20000 is accepted.
  for (std::string ver : {"Ver=10401\r\n", "Ver=\r\n", "", "Ver=abc\r\n", "Ver=10403\r\n"}) {
    dialogs.Clear();
    WriteBytes(install.exeDir.File("TaviCust.opt"), "[General]\r\n" + ver);
    auto window = install.MakeWindow();
    EXPECT_EQ(window->Startup(), StartupResult::GaveUp) << ver;
    ASSERT_EQ(dialogs.calls.size(), 1u) << ver;
    EXPECT_EQ(dialogs.calls[0].text,
              "定義ファイルが当バージョン用ではありません。\r\n当ソフトと同封されている「*."
              "opt」ファイルを一度上書きし、再度立ち上げてください。");
    EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [設定ファイル]");
    window->close();
    EXPECT_FALSE(std::filesystem::exists(install.OwnIni()));
  }
}

// A definition file or a Tavi.ini that is a FIFO or a device is read as an unreadable file,
// without waiting: the definition file is then not one of this version and start-up gives up
// with that message; the client's settings read as empty and the window opens with defaults.
TEST_F(Startup, FifoOrDeviceInPlaceOfAFileNeverHangsStartUp) {
  // The leading "1" is not part of the message. It is the GaveUp flag that the lambda below puts
  // in front of the message texts, so a plain "0" means that start-up did not give up and showed
  // no message.
  const std::string wrongVersion =
      "1定義ファイルが当バージョン用ではありません。\r\n当ソフトと同封されている「*."
      "opt」ファイルを一度上書きし、再度立ち上げてください。";
  struct Case {
    const char* what;
    std::string path;
    bool fifo;  // else a link to /dev/zero
    std::string outcome;
  } cases[] = {
      {"TaviCust.opt as a FIFO", install.exeDir.File("TaviCust.opt"), true, wrongVersion},
      {"TaviCust.opt as /dev/zero", install.exeDir.File("TaviCust.opt"), false, wrongVersion},
      {"Tavi.ini as a FIFO", install.clientDir.File("Tavi.ini"), true, "0"},
      {"Tavi.ini as /dev/zero", install.clientDir.File("Tavi.ini"), false, "0"},
  };
  // Both files are saved here and written back at the start of every round, so that one case's
  // replacement does not carry over into the next.
  const std::string opt = ReadBytes(install.exeDir.File("TaviCust.opt"));
  const std::string ini = ReadBytes(install.clientDir.File("Tavi.ini"));
  install.WriteReadyOwnIni();
  for (const Case& c : cases) {
    WriteBytes(install.exeDir.File("TaviCust.opt"), opt);
    WriteBytes(install.clientDir.File("Tavi.ini"), ini);
    // The regular file has to go first, since mkfifo and create_symlink both fail when the path
    // already exists.
    std::filesystem::remove(c.path);
    if (c.fifo)
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0) << c.what;
    else
      std::filesystem::create_symlink("/dev/zero", c.path);
    // Result and messages are folded into one string, so a single comparison checks both. The
    // limit of 20 seconds turns a read that never ends into a failed case instead of a stuck test
    // run.
    const std::string answer = AnswerWithin(std::chrono::seconds(20), [&] {
      auto window = install.MakeWindow();
      const StartupResult result = window->Startup();
      // The comparison is a bool, which to_string turns into "1" or "0".
      std::string out = std::to_string(result == StartupResult::GaveUp);
      for (const DialogCall& call : dialogs.Messages()) out += call.text;
      window->close();
      return out;
    });
    EXPECT_EQ(answer, c.outcome) << c.what;
    // Removed before the next round writes the saved bytes back: opening a FIFO for writing waits
    // for a reader, and writing to the link would go to /dev/zero instead of making a file.
    std::filesystem::remove(c.path);
  }
}

TEST_F(Startup, CancelledFolderDialogEndsTheTool) {
  auto window = install.MakeWindow();
  // An empty answer stands for a cancelled folder dialog.
  dialogs.AnswerText("");
  EXPECT_EQ(window->Startup(), StartupResult::GaveUp);
  // The folder dialog comes first and the closing message second; the indices below rely on that
  // order.
  ASSERT_EQ(dialogs.calls.size(), 2u);
  const DialogCall& folder = dialogs.calls[0];
  EXPECT_EQ(folder.kind, "BrowseFolder");
  EXPECT_EQ(folder.folder.caption, "Tavi カスタマイザ [フォルダ選択]");
  EXPECT_EQ(
      folder.folder.prompt,
      "Tavi(Q)"
      "のインストールディレクトリを選択してください。\r\n一度も起動してないと選択出来ない場合が"
      "あります。\r\n");
  EXPECT_EQ(folder.folder.requiredFile, "Tavi.ini");
  EXPECT_EQ(folder.folder.extraHeight, 100);
  EXPECT_EQ(folder.folder.startFolder, "");
  EXPECT_EQ(dialogs.calls[1].text,
            "当ソフトはTavi(Q)を持っていることを前提としたソフトウェアです。");
  EXPECT_EQ(dialogs.calls[1].title, "Tavi カスタマイザ [Error]");
  window->close();
  EXPECT_FALSE(std::filesystem::exists(install.OwnIni()));
}

TEST_F(Startup, FirstStartAnsweredNoLeavesNoFile) {
  auto window = install.MakeWindow();
  dialogs.AnswerText(install.clientDir.path());
  dialogs.Answer(MsgResult::No);
  EXPECT_EQ(window->Startup(), StartupResult::GaveUp);
  // Messages() leaves out the folder dialog, which is why one entry is expected here although two
  // dialogs were answered.
  auto messages = dialogs.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "初回起動です。設定ファイルを作成しますか？");
  EXPECT_EQ(messages[0].title, "Tavi カスタマイザ [設定ファイル]");
  EXPECT_EQ(messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(messages[0].defaultButton, MsgDefault::Button1);  // nothing is lost: Enter is Yes
  window->close();
  EXPECT_FALSE(std::filesystem::exists(install.OwnIni()));
}

TEST_F(Startup, FirstStartAnsweredYesWritesTheThirteenLines) {
  auto window = install.MakeWindow();
  dialogs.AnswerText(install.clientDir.path());
  dialogs.Answer(MsgResult::Yes);
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  // Read before the window closes, so this is the bare template. Even the folder just chosen is
  // not in it yet: TaviDir is still empty, while Target below already holds the folder.
  EXPECT_EQ(ReadBytes(install.OwnIni()), kFreshOwnIni);
  EXPECT_EQ(window->windowTitle().toStdString(),
            "カスタマイズ対象 " + install.ClientFolder() + "Tavi.ini");
  EXPECT_EQ(window->Target.ClientFolder, install.ClientFolder());
}

// Runs one start per Ver line and checks which question it leads to. Missing, 0 and 10401 bring
// the upgrade question, and 00 the first-start one. From 10402 upwards nothing is asked, nor for
// an empty or non-numeric value.
TEST_F(Startup, VersionOfTheOwnFileDecidesTheQuestion) {
  const std::string upgrade = "当ソフト用の古い設定ファイルです。\r\n最新用に変更していいですか？";
  const std::string first = "初回起動です。設定ファイルを作成しますか？";
  const std::pair<std::string, std::string> cases[] = {
      {"", upgrade},  // no Ver key in an existing file
      {"Ver=0\r\n", upgrade}, {"Ver=10401\r\n", upgrade},
      {"Ver=00\r\n", first},  // only the exact text "0" counts as missing
      {"Ver=10402\r\n", ""},  {"Ver=20000\r\n", ""},
      {"Ver=\r\n", ""},       {"Ver=new\r\n", ""},
  };
  for (const auto& [ver, question] : cases) {
    dialogs.Clear();
    WriteBytes(install.OwnIni(),
               "[General]\r\n" + ver + "TaviDir=" + install.ClientFolder() + "\r\n");
    auto window = install.MakeWindow();
    // An answer is queued just for the cases that ask. No is the answer that separates the
    // outcomes: an asked question then ends in GaveUp, while a start without a question ends in
    // Ready.
    if (!question.empty()) dialogs.Answer(MsgResult::No);
    EXPECT_EQ(window->Startup(), question.empty() ? StartupResult::Ready : StartupResult::GaveUp)
        << ver;
    auto messages = dialogs.Messages();
    if (question.empty()) {
      EXPECT_TRUE(messages.empty()) << ver;
    } else {
      ASSERT_EQ(messages.size(), 1u) << ver;
      EXPECT_EQ(messages[0].text, question) << ver;
    }
    window->SuppressOwnSave = true;  // keep the file as the next case wants it
    window->close();
  }
}

// The old values are read, the file is replaced by the fresh template, and closing fills the kept
// values into it. Font size and name are not carried over.
TEST_F(Startup, UpgradeKeepsTheValuesReadButLosesTheFont) {
  WriteBytes(install.OwnIni(),
             Cp932Lines("[General]\nVer=10300\nTaviDir=" + install.ClientFolder() +
                        "\nOpenExe=/usr/bin/gedit\ncmbShell=1\nHost=proxy.example\nPort=8080\n"
                        "FontSize=12\nFontName=IPAGothic\n"));
  auto window = install.MakeWindow();
  dialogs.Answer(MsgResult::Yes);
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  EXPECT_EQ(window->Own.OpenExe, "/usr/bin/gedit");
  EXPECT_EQ(window->Own.Host, "proxy.example");
  EXPECT_EQ(window->Own.Port, 8080);
  EXPECT_EQ(window->bar->cmbShell->currentIndex(), 1);
  window->close();
  std::string after = FromCp932(ReadBytes(install.OwnIni()));
  EXPECT_NE(after.find("TaviDir=" + install.ClientFolder() + "\r\n"), std::string::npos);
  EXPECT_NE(after.find("OpenExe=/usr/bin/gedit\r\n"), std::string::npos);
  // The space before "=" comes from the template, as the old file had "cmbShell=1". It shows that
  // the value was put into the existing line and no second key was added.
  EXPECT_NE(after.find("cmbShell =1\r\n"), std::string::npos);
  EXPECT_NE(after.find("Host=proxy.example\r\nPort=8080\r\n"), std::string::npos);
  EXPECT_NE(after.find("FontSize =\r\n"), std::string::npos);
  // Searches for the old value and not for the key, because the template itself contains FontName
  // twice, once in a comment line.
  EXPECT_EQ(after.find("IPAGothic"), std::string::npos);
}

TEST_F(Startup, StoredComboIndicesAreRestored) {
  // 99999 is beyond the end of the list. It must end as -1, no selection, and not as the nearest
  // valid entry.
  install.WriteReadyOwnIni("cmbShell=1\r\ncmbMail=1\r\ncmbApps=99999\r\n");
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  EXPECT_EQ(window->bar->cmbShell->currentIndex(), 1);
  ASSERT_NE(window->pages.other->cmbMail, nullptr);
  ASSERT_NE(window->pages.other->cmbApps, nullptr);
  EXPECT_EQ(window->pages.other->cmbMail->currentIndex(), 1);
  EXPECT_EQ(window->pages.other->cmbApps->currentIndex(), -1);
}

TEST_F(Startup, MissingClientFolderAsksAgainWithTheDialog) {
  install.WriteReadyOwnIni();
  // Replaces the file just written. The version is current, so no version question gets in the way
  // and the missing folder is the one thing left to ask about.
  WriteBytes(install.OwnIni(), "[General]\r\nVer=10402\r\nTaviDir=/nonexistent/tavi/\r\n");
  auto window = install.MakeWindow();
  dialogs.AnswerText(install.clientDir.path());
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls[0].kind, "BrowseFolder");
  EXPECT_EQ(window->Target.ClientFolder, install.ClientFolder());
}

// Keys already in the file keep their place and get new values; missing ones are appended in the
// order they are written. Here TaviDir and Port are updated where they stand, and cmbMail,
// cmbApps, cmbShell, OpenExe and Host follow.
TEST_F(Startup, ExitWritesTheEightKeysInOrder) {
  // ClientFolder() already ends in a slash, so the stored path ends in two. The expected file has
  // one, which shows that the path is normalised before it is written back.
  WriteBytes(install.OwnIni(),
             "[General]\r\nVer=10402\r\nTaviDir=" + install.ClientFolder() + "/\r\nPort=0\r\n");
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  EXPECT_EQ(window->Own.Port, 0);
  window->bar->comExit->click();
  EXPECT_FALSE(window->isVisible());
  // These two indices are taken from the window and not fixed here. The window object outlives its
  // closing, so its controls can still be read.
  int mail = window->pages.other->cmbMail->currentIndex();
  int apps = window->pages.other->cmbApps->currentIndex();
  EXPECT_EQ(ReadBytes(install.OwnIni()),
            "[General]\r\nVer=10402\r\nTaviDir=" + install.ClientFolder() +
                "\r\nPort=\r\ncmbMail=" + std::to_string(mail) + "\r\ncmbApps=" +
                std::to_string(apps) + "\r\ncmbShell=-1\r\nOpenExe=NotePad.exe\r\nHost=\r\n");
}

TEST_F(Startup, PortIsReadAsANumberAndWrittenBackOnlyWhenPositive) {
  struct Case {
    const char* stored;
    int read;
    const char* written;
  };
  // Text that is no number and an empty value both read as -1, while "-5" is parsed and kept as
  // -5. Of the five, just 8080 is positive and survives the exit; the others leave an empty value.
  const Case cases[] = {
      {"0", 0, ""}, {"8080", 8080, "8080"}, {"abc", -1, ""}, {"-5", -5, ""}, {"", -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    install.WriteReadyOwnIni(std::string("Port=") + c.stored + "\r\n");
    auto window = install.MakeWindow();
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    EXPECT_EQ(window->Own.Port, c.read);
    window->bar->comExit->click();
    // The default "<missing>" tells an absent key from an empty one: where "" is expected, the key
    // must still be in the file.
    EXPECT_EQ(ReadIni(install.OwnIni(), "General", "Port", "<missing>"), c.written);
  }
}

TEST_F(Startup, SecondInstanceIsRefusedAndWritesNothing) {
  install.WriteReadyOwnIni();
  std::string before = ReadBytes(install.OwnIni());
  // Must stay alive until the end of the test, since the refusal depends on a first instance that
  // is still running.
  auto first = install.MakeWindow();
  ASSERT_EQ(first->Startup(), StartupResult::Ready);
  // A separate script, so that the calls counted below come from the second window alone.
  ScriptedDialogs secondDialogs;
  AppContext context{install.exeDir.path(), "TaviCust", &secondDialogs, "", ""};
  frmMain second(context);
  EXPECT_EQ(second.Startup(), StartupResult::SecondInstance);
  ASSERT_EQ(secondDialogs.calls.size(), 1u);
  EXPECT_EQ(secondDialogs.calls[0].text, "すでに起動してます");
  EXPECT_EQ(secondDialogs.calls[0].title, "Tavi カスタマイザ [二重起動]");
  EXPECT_EQ(secondDialogs.calls[0].icon, MsgIcon::Error);
  second.close();
  EXPECT_EQ(ReadBytes(install.OwnIni()), before);
}

TEST_F(Startup, LaunchButtonFollowsTheExecutableOfTheKind) {
  // An empty file is enough, because the button depends on the file being there and not on its
  // content.
  WriteBytes(install.clientDir.File("Tavi.exe"), "");
  install.WriteReadyOwnIni("cmbShell=1\r\n");
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  EXPECT_FALSE(window->bar->comShell->isEnabled());  // TaviQ chosen, no TaviQ.exe
  // Entry 0 is Tavi, whose file exists. The button must follow the change of selection at once,
  // without another start.
  window->bar->cmbShell->setCurrentIndex(0);
  EXPECT_TRUE(window->bar->comShell->isEnabled());
  EXPECT_FALSE(window->IsTaviQInstalled());
  window->SuppressOwnSave = true;
}

}  // namespace

// The installations the search finds in the user's Wine prefixes are offered by the folder
// choice of the first start and of "設定読み直し"; choosing one makes it the client folder.
TEST_F(Startup, FoundInstallationsAreOfferedAtFirstStartAndOnReload) {
  TempDir home;
  // Resolves links in the temporary path, because the folders found are compared with the expected
  // ones as text.
  const std::string root = std::filesystem::canonical(home.path()).string();
  const std::string first = root + "/.wine/drive_c/Program Files/Maker/Tavi";
  const std::string second = root + "/.local/share/wineprefixes/mail/drive_c/TaviQ";
  // The upper-case TAVI.EXE must still be recognised and offered under the name "Tavi".
  for (const auto& [folder, exe] : {std::pair{first, "TAVI.EXE"}, std::pair{second, "TaviQ.exe"}}) {
    std::filesystem::create_directories(folder);
    WriteBytes(folder + "/Tavi.ini", "[GENERAL]\r\n");
    WriteBytes(folder + "/" + exe, "");
  }
  // With this the first folder holds both programs, hence "Tavi, TaviQ" in its expected entry.
  WriteBytes(first + "/TaviQ.exe", "");
  // The mail prefix gets no such file, and that is what puts the remark about registrations into
  // its entry alone.
  WriteBytes(root + "/.wine/system.reg", "WINE REGISTRY Version 2\n");
  EnvVar homeVar("HOME", root);
  EnvVar data("XDG_DATA_HOME", nullptr);
  EnvVar config("XDG_CONFIG_HOME", nullptr);
  // An optional, so that the variable can be changed halfway through: emplace destroys the old
  // setting before it makes the new one.
  std::optional<EnvVar> prefix;
  prefix.emplace("WINEPREFIX", nullptr);
  // ~/.wine first; a prefix Wine never set up says that it takes no registrations.
  const OfferedFolder wine{first, "Tavi, TaviQ", "~/.wine", root + "/.wine/drive_c"};
  const OfferedFolder mail{second, "TaviQ", "~/.local/share/wineprefixes/mail",
                           root + "/.local/share/wineprefixes/mail/drive_c",
                           "system.reg がないため登録はできません"};

  auto window = install.MakeWindow();
  // Picks the first folder offered instead of typing a path, so the order of the list decides
  // which client folder results.
  dialogs.AnswerOffered(0);
  dialogs.Answer(MsgResult::Yes);
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  ASSERT_EQ(dialogs.calls[0].kind, "BrowseFolder");
  EXPECT_EQ(dialogs.calls[0].folder.startFolder, "");
  EXPECT_EQ(dialogs.calls[0].offered, (std::vector<OfferedFolder>{wine, mail}));
  EXPECT_EQ(dialogs.calls[1].text, "初回起動です。設定ファイルを作成しますか？");
  EXPECT_EQ(window->Target.ClientFolder, first + "/");
  EXPECT_EQ(window->windowTitle().toStdString(), "カスタマイズ対象 " + first + "/Tavi.ini");

  // The prefix $WINEPREFIX names comes before ~/.wine, and says so.
  prefix.emplace("WINEPREFIX", root + "/.local/share/wineprefixes/mail/");
  // The variable was set with a trailing slash, yet the same entry is expected, listed once and
  // with the mark added. The list must therefore be built anew for this dialog, with the prefix
  // paths compared regardless of that slash.
  OfferedFolder marked = mail;
  marked.place += " ($WINEPREFIX)";
  dialogs.Clear();
  dialogs.AnswerOffered(0);
  window->bar->comDir->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  // The dialog opens at the folder in use, given without its trailing slash.
  EXPECT_EQ(dialogs.calls[0].folder.startFolder, first);
  EXPECT_EQ(dialogs.calls[0].offered, (std::vector<OfferedFolder>{marked, wine}));
  EXPECT_EQ(window->Target.ClientFolder, second + "/");
  window->bar->comExit->click();
  // The line breaks on both sides make this match a whole line, so a longer path or another key
  // ending in TaviDir would not pass.
  EXPECT_NE(ReadBytes(install.OwnIni()).find("\r\nTaviDir=" + second + "/\r\n"), std::string::npos);
}

// The width the user gives the folder dialog is kept in the own settings and used next time;
// a file whose dialog was never resized gets no such key.
TEST_F(Startup, TheFolderDialogsWidthIsKeptInTheOwnSettings) {
  // Three starts share one settings file: the first never resizes the dialog, the second reports a
  // width, the third must be given it. Each window lives in its own block, as a second one would
  // be refused while the first is still running.
  install.WriteReadyOwnIni();
  const std::string before = ReadBytes(install.OwnIni());
  {
    auto window = install.MakeWindow();
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    // The choice is cancelled on purpose; the dialog is opened just to see which width it is
    // given. 0 means that none is stored.
    dialogs.AnswerText("");
    window->bar->comDir->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].folder.width, 0);
    window->bar->comExit->click();
    EXPECT_EQ(ReadBytes(install.OwnIni()).find("FolderDialogWidth"), std::string::npos);
  }
  {
    dialogs.Clear();
    auto window = install.MakeWindow();
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    dialogs.AnswerText("");
    window->bar->comDir->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // Checked with ASSERT because calling an empty std::function throws.
    ASSERT_TRUE(dialogs.calls[0].folder.widthChanged);
    dialogs.calls[0].folder.widthChanged(900);  // as the dialog tells it at close
    window->bar->comExit->click();
    EXPECT_NE(ReadBytes(install.OwnIni()).find("\r\nFolderDialogWidth=900\r\n"), std::string::npos)
        << ReadBytes(install.OwnIni());
  }
  {
    dialogs.Clear();
    auto window = install.MakeWindow();
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    dialogs.AnswerText("");
    window->bar->comDir->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].folder.width, 900);
    window->SuppressOwnSave = true;
    window->close();
  }
}

// A command-line folder without Tavi.ini asks for the folder; cancelling that keeps the stored
// folder when there is one, and ends the tool as any cancelled first choice does otherwise.
TEST_F(Startup, CancellingTheChoiceAfterAWrongCommandLineFolderKeepsTheStoredOne) {
  TempDir empty;
  struct Case {
    const char* what;
    // A keyword for the loop below and not the file's content: "stored" is a usable file, "gone"
    // one whose folder does not exist.
    std::string ownIni;  // "" : none
    std::string given;
    StartupResult result;
    // browseFrom is where the dialog must start: the given folder if it exists, else nothing.
    // messages is the text of all message boxes joined together, so "" also demands that
    // cancelling stays silent.
    std::string browseFrom, messages;
  } cases[] = {
      {"stored folder, given one without Tavi.ini", "stored", empty.path(), StartupResult::Ready,
       empty.path(), ""},
      {"stored folder, given one that does not exist", "stored", empty.File("gone"),
       StartupResult::Ready, "", ""},
      {"stored folder gone", "gone", empty.path(), StartupResult::GaveUp, empty.path(),
       "当ソフトはTavi(Q)を持っていることを前提としたソフトウェアです。"},
      {"nothing stored", "", empty.path(), StartupResult::GaveUp, empty.path(),
       "当ソフトはTavi(Q)を持っていることを前提としたソフトウェアです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.Clear();
    // Clears away what the round before left, so that the case with nothing stored really starts
    // without a file. A file that is already missing is no error for remove.
    std::filesystem::remove(install.OwnIni());
    if (c.ownIni == "stored") install.WriteReadyOwnIni();
    if (c.ownIni == "gone")
      WriteBytes(install.OwnIni(), "[General]\r\nVer=10402\r\nTaviDir=/nonexistent/tavi/\r\n");
    AppContext context{install.exeDir.path(), "TaviCust", &dialogs,
                       install.exeDir.File("registry.sqlite"), c.given};
    context.clientFolderNote = "--client-folder " + c.given + ": なぜ開けないか";
    frmMain window(context);
    dialogs.AnswerText("");
    EXPECT_EQ(window.Startup(), c.result);
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls[0].kind, "BrowseFolder");
    EXPECT_EQ(dialogs.calls[0].folder.startFolder, c.browseFrom);
    // The dialog the command line led to says why; a later choice of folder does not.
    EXPECT_EQ(dialogs.calls[0].folder.note, context.clientFolderNote);
    // The reload button is tried just where start-up succeeded; after GaveUp there is no client
    // folder to work with.
    if (c.result == StartupResult::Ready) {
      dialogs.Clear();
      dialogs.AnswerText("");
      window.bar->comDir->click();
      ASSERT_EQ(dialogs.calls.size(), 1u);
      EXPECT_EQ(dialogs.calls[0].folder.note, "");
    }
    std::string messages;
    for (const DialogCall& call : dialogs.Messages()) messages += call.text;
    EXPECT_EQ(messages, c.messages);
    if (c.result == StartupResult::Ready) {
      // The stored folder is in use although the command line named another one, because the
      // dialog that followed was cancelled.
      EXPECT_EQ(window.Target.ClientFolder, install.ClientFolder());
    }
    window.SuppressOwnSave = true;
    window.close();
  }
}
