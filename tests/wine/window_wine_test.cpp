// The registrations through the real window on a real Wine prefix: what Wine's own tools and
// the desktop's launchers then do, undo, reset, a helper killed mid-way, launch and guard.
#include <gtest/gtest.h>
#include <signal.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/helpers.h"
#include "desktop/desktopentry.h"
#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/x11windows.h"
#include "registry/registrationcontroller.h"
#include "shell/frmmain.h"
#include "support/envvar.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"
#include "support/xvfb.h"
#include "wine/clientregistry.h"
#include "wine/wineenv.h"
#include "wine/wineregistry.h"

namespace fs = std::filesystem;

namespace {

// Runs a hook when a message box is asked, before answering it.
struct HookedDialogs : ScriptedDialogs {
  std::function<void(const std::string&)> onMessage;
  MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                    MsgButtons buttons, MsgDefault defaultButton = MsgDefault::Button1) override {
    if (onMessage) onMessage(text);
    return ScriptedDialogs::Message(text, title, icon, buttons, defaultButton);
  }
};

const std::string kWriteFailed =
    "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります";

class WineWindowTest : public ::testing::Test {
 protected:
  TempDir exeDir;
  TempDir elsewhere;
  // A client folder in the prefix whose path holds blanks.
  std::string folder = TestPrefix() + "/drive_c/Program Files/Tavi Mail/";
  std::string windowsFolder = "C:\\Program Files\\Tavi Mail\\";
  HookedDialogs dialogs;
  std::unique_ptr<frmMain> window;

  void SetUp() override {
    fs::create_directories(folder);
    fs::copy_file(std::string(TAVI_BINARY_DIR) + "/TaviCust.opt", exeDir.File("TaviCust.opt"));
    WriteBytes(folder + "Tavi.ini", "[GENERAL]\r\nSaveMsg=1\r\n");
    for (const char* exe : {"Tavi.exe", "TaviQ.exe"}) {
      fs::copy_file(StandInClientPath(), folder + exe, fs::copy_options::overwrite_existing);
      fs::remove(folder + exe + ".log");
    }
    WriteBytes(exeDir.File("TaviCust.ini"), "[General]\r\nVer=10402\r\nTaviDir=" + folder +
                                                "\r\ncmbMail=0\r\ncmbApps=0\r\ncmbShell=0\r\n");
    AppContext context;
    context.exeFolder = exeDir.path();
    context.exeName = "TaviCust";
    context.dialogs = &dialogs;
    context.registryStorePath = exeDir.File("registry.sqlite");
    context.wineRegistry = true;
    context.wineHelper = HelperPath();
    window = std::make_unique<frmMain>(context);
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    auto* controller = window->findChild<RegistrationController*>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->Settled(); }, 60000));
    dialogs.Clear();
  }
  void TearDown() override {
    if (window) {
      window->SuppressOwnSave = true;
      window->close();
      window.reset();
    }
    fs::remove_all(folder);
  }

  QPushButton* Button(const char* name, int k) {
    auto* b = Control<QPushButton>(window.get(), pages::Indexed(name, k));
    EXPECT_NE(b, nullptr);
    return b;
  }
  void Choose(const char* box, int kind) {
    Control<QComboBox>(window.get(), box)->setCurrentIndex(kind);
  }
  std::string States(const char* name) {
    return std::string(Button(name, 0)->isEnabled() ? "R" : "-") +
           (Button(name, 1)->isEnabled() ? "U" : "-");
  }
  void RegisterMail(int kind) {
    Choose("cmbMail", kind);
    dialogs.Answer(MsgResult::No);
    Button("comMail", 0)->click();
  }
  // A key as Wine exports it (the file is UTF-16), as UTF-8.
  std::string ExportKey(const std::string& key) {
    std::string file = elsewhere.File("export.reg");
    fs::remove(file);
    RunInPrefix("wine", {"reg", "export", key, "Z:" + file});
    std::string bytes = ReadBytes(file);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size() / 2))
        .toStdString();
  }
  // A key as Wine exports it, the file's bytes unchanged.
  std::string ExportBytes(const std::string& key) {
    std::string file = elsewhere.File("export-bytes.reg");
    fs::remove(file);
    RunInPrefix("wine", {"reg", "export", key, "Z:" + file});
    return ReadBytes(file);
  }
  // The keys the mail registration touches.
  std::string ExportMailKeys() {
    return ExportKey("HKLM\\Software\\Clients\\Mail") +
           ExportKey("HKLM\\Software\\Classes\\mailto");
  }
  // Wine's session keeps the display it first met; a test with its own X server starts and
  // ends with a fresh one.
  static void EndWineSession() {
    RunInPrefix("wineserver", {"-k"});
    RunInPrefix("wineserver", {"-w"});
  }
  std::string Log(const char* exe) { return WaitForFile(folder + exe + ".log", 30000); }
  // A mailto handler with all the values a registration replaces, so that unregistering can
  // give every one of them back (a value that had none keeps the registration's).
  void PreviousMailtoHandler() {
    const std::string key = "HKLM\\Software\\Classes\\mailto";
    RunInPrefix("wine", {"reg", "add", key, "/ve", "/d", "URL:MailTo Protocol", "/f"});
    RunInPrefix("wine",
                {"reg", "add", key, "/v", "EditFlags", "/t", "REG_DWORD", "/d", "2097152", "/f"});
    RunInPrefix("wine",
                {"reg", "add", key + "\\DefaultIcon", "/ve", "/d", "winebrowser.exe,0", "/f"});
  }
};

// One line of `wine reg query` for a value: name, type and data as the client sees them.
std::string QueryLine(const std::string& key, const std::string& name) {
  std::string out = RegQuery("HKLM\\" + key, &name);
  std::string label = name.empty() ? ToCp932("(既定)") : ToCp932(name);
  auto at = out.find("    " + label + "    ");
  if (at == std::string::npos) return "<missing> " + out;
  auto end = out.find("\r\n", at);
  return out.substr(at + 4, end - at - 4);
}

TEST_F(WineWindowTest, RegisteringWritesTheFourteenValuesAndWindowsAndLinuxProgramsReachTheClient) {
  PreviousMailtoHandler();
  std::string before = ExportMailKeys();
  std::string mimeBefore =
      "[Default Applications]\ntext/html=firefox.desktop\n"
      "x-scheme-handler/mailto=thunderbird.desktop;\n[Added Associations]\n";
  fs::create_directories(fs::path(MimeAppsListPath()).parent_path());
  WriteBytes(MimeAppsListPath(), mimeBefore);
  EXPECT_EQ(States("comMail"), "R-");
  RegisterMail(0);
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[1].text, "完了");
  EXPECT_EQ(States("comMail"), "-U");

  const std::string exe = windowsFolder + "Tavi.exe";
  const std::string command = "REG_SZ    \"" + exe + "\" %1";
  const std::string client = "Software\\Clients\\Mail\\Tavi";
  const std::string mailto = "Software\\CLASSES\\mailto";
  const std::pair<std::string, std::string> values[][2] = {
      {{"Software\\Clients\\Mail", ""}, {"", "REG_SZ    Tavi"}},
      {{client, ""}, {"", "REG_SZ    Tavi"}},
      {{client, "ExeName"}, {"", "REG_SZ    Tavi.exe"}},
      {{client + "\\shell\\open\\command", ""}, {"", command}},
      {{client + "\\Protocols\\mailto", ""}, {"", "REG_SZ    URL:MailTo Protocol"}},
      {{client + "\\Protocols\\mailto", "EditFlags"}, {"", "REG_BINARY    02000000"}},
      {{client + "\\Protocols\\mailto", "URL Protocol"}, {"", "REG_SZ    "}},
      {{client + "\\Protocols\\mailto\\shell\\open\\command", ""}, {"", command}},
      {{client + "\\Protocols\\mailto\\DefaultIcon", ""}, {"", "REG_SZ    " + exe + ",0"}},
      {{mailto, ""}, {"", "REG_SZ    URL:MailTo Protocol"}},
      {{mailto, "EditFlags"}, {"", "REG_BINARY    02000000"}},
      {{mailto, "URL Protocol"}, {"", "REG_SZ    "}},
      {{mailto + "\\shell\\open\\command", ""}, {"", command}},
      {{mailto + "\\DefaultIcon", ""}, {"", "REG_SZ    " + exe + ",0"}},
  };
  for (const auto& v : values) {
    std::string label = v[0].second.empty() ? ToCp932("(既定)") : v[0].second;
    if (v[1].second == "REG_SZ    ") {
      // Wine's reg query shows stray bytes for an empty text; its export does not.
      EXPECT_EQ(QueryLine(v[0].first, v[0].second).substr(0, label.size() + 10),
                label + "    REG_SZ")
          << v[0].first;
      EXPECT_NE(ExportKey("HKLM\\" + v[0].first).find("\"" + label + "\"=\"\"\r\n"),
                std::string::npos)
          << v[0].first;
      continue;
    }
    EXPECT_EQ(QueryLine(v[0].first, v[0].second), label + "    " + v[1].second)
        << v[0].first << " " << v[0].second;
  }

  // A Windows program opening a mailto: link reaches the client through the registry, in
  // code page 932.
  RunInPrefix("wine", {"start", "mailto:taro@example.jp"});
  EXPECT_NE(Log("Tavi.exe").find("932 \"" + exe + "\" mailto:taro@example.jp"), std::string::npos);

  // So do the desktop's launchers, with the path's blanks intact (xdg-open hands a URL to
  // a handler only when there is a display).
  XvfbServer x;
  EnvVar display("DISPLAY", x.Display().empty() ? nullptr : x.Display().c_str());
  EndWineSession();
  EXPECT_EQ(MimeAppsDefault(ReadBytes(MimeAppsListPath()), kMailtoMime),
            std::string(kMailHandlerEntry) + ";");
  for (const std::vector<std::string>& opener :
       {std::vector<std::string>{"gio", "open"}, std::vector<std::string>{"xdg-open"}}) {
    if (FindOnPath(opener[0]).empty()) continue;
    fs::remove(folder + "Tavi.exe.log");
    std::vector<std::string> args(opener.begin() + 1, opener.end());
    args.push_back("mailto:hanako@example.jp");
    QProcess p;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    p.start(QString::fromStdString(opener[0]), list);
    ASSERT_TRUE(p.waitForFinished(60000)) << opener[0];
    EXPECT_NE(Log("Tavi.exe").find(" mailto:hanako@example.jp"), std::string::npos) << opener[0];
  }

  // TaviQ registered on top, then one unregistration: the state before the first.
  RegisterMail(1);
  EXPECT_EQ(QueryLine(client, "ExeName"), "ExeName    REG_SZ    TaviQ.exe");
  dialogs.Clear();
  Button("comMail", 1)->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "完了");
  EXPECT_EQ(ExportMailKeys(), before);
  EXPECT_EQ(ReadBytes(MimeAppsListPath()), mimeBefore);
  EXPECT_FALSE(fs::exists(DesktopApplicationsFolder() + "/" + kMailHandlerEntry));
  EndWineSession();
}

// From the state wineboot leaves (no mailto default, EditFlags, "URL Protocol" or DefaultIcon
// key) and from a full previous handler: registering both clients and undoing them, by
// "はずす" or by the reset, leaves the two keys' export as it was, byte for byte.
TEST_F(WineWindowTest, UndoingGivesTheMailKeysBackByteForByteAndTheValuesShowWhole) {
  const std::string mail = "HKLM\\Software\\Clients\\Mail";
  const std::string mailto = "HKLM\\Software\\Classes\\mailto";
  struct Case {
    const char* state;
    bool fullHandler;
    bool reset;
  } cases[] = {
      {"fresh prefix, はずす", false, false},
      {"fresh prefix, reset", false, true},
      {"full previous handler, はずす", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    RestoreFreshMailKeys();
    if (c.fullHandler) {
      PreviousMailtoHandler();
      RunInPrefix("wine", {"reg", "add", mailto, "/v", "URL Protocol", "/d", "", "/f"});
      RunInPrefix("wine", {"reg", "add", mailto + "\\shell\\open\\command", "/ve", "/t",
                           "REG_EXPAND_SZ", "/d", "winebrowser.exe %1", "/f"});
    }
    const std::string before = ExportBytes(mail) + ExportBytes(mailto);
    EXPECT_EQ(ExportKey(mailto).find("EditFlags") == std::string::npos, !c.fullHandler);

    RegisterMail(0);
    // Wine's export takes a text's last character for its terminator: a text stored without
    // one would show cut short ("Tav", "Tavi.ex").
    const std::string client = ExportKey(mail + "\\Tavi");
    EXPECT_NE(client.find("@=\"Tavi\"\r\n"), std::string::npos) << client;
    EXPECT_NE(client.find("\"ExeName\"=\"Tavi.exe\"\r\n"), std::string::npos) << client;
    EXPECT_NE(ExportKey(mail).find("\r\n@=\"Tavi\"\r\n"), std::string::npos);
    EXPECT_NE(ExportKey(mailto).find("@=\"URL:MailTo Protocol\"\r\n"), std::string::npos);
    RegisterMail(1);
    dialogs.Clear();
    if (c.reset)
      Control<QPushButton>(window.get(), "comUnInstall")->click();
    else
      Button("comMail", 1)->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, c.reset ? "元に戻しました" : "完了");
    EXPECT_EQ(ExportBytes(mail) + ExportBytes(mailto), before);
  }
  RestoreFreshMailKeys();
}

// The line below the registration frames names the prefix, or the tool's own record and why;
// it follows the client folder and what the system offers at that moment.
TEST_F(WineWindowTest, ThePageNamesWhereTheRegistrationsGoAndThePrivateRecordIsReported) {
  auto* line = Control<QLabel>(window.get(), "lblRegTarget");
  ASSERT_NE(line, nullptr);
  const std::string outside = elsewhere.path() + "/client/";
  const std::string systemPath = std::getenv("PATH");
  fs::create_directories(outside);
  struct Case {
    const char* name;
    std::string folder;
    bool wine;         // wine on PATH or a loader
    bool prefixKnown;  // $WINEPREFIX names the test prefix
    std::string text;
  } cases[] = {
      {"in the prefix", folder, true, true, "登録先: Wine プレフィックス " + TestPrefix()},
      {"outside, default prefix", outside, true, true,
       "登録先: Wine プレフィックス " + TestPrefix()},
      {"no wine", folder, false, true, "登録先: このツールの記録のみ (Wine が見つかりません)"},
      {"outside, no prefix", outside, true, false,
       "登録先: このツールの記録のみ (Wine プレフィックスがありません)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvVar path("PATH", c.wine ? systemPath : std::string("/nonexistent"));
    EnvVar loader("TAVICUST_WINE_LOADER", c.wine ? nullptr : "");
    EnvVar prefix("WINEPREFIX", c.prefixKnown ? TestPrefix() : elsewhere.File("none"));
    window->SetClientFolder(c.folder);
    EXPECT_EQ(line->toolTip().toStdString(), c.text);
    EXPECT_EQ(line->text(),
              line->fontMetrics().elidedText(line->toolTip(), Qt::ElideMiddle, line->width()));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    // The store the clicks use agrees with the line.
    ClientRegistry registry([&c] { return c.folder; },
                            {elsewhere.File("registry.sqlite"), HelperPath()});
    EXPECT_EQ(registry.WinePrefix(), c.wine && c.prefixKnown ? TestPrefix() : "");
    EXPECT_EQ(registry.PrivateReason() == PrivateStoreReason::None, c.wine && c.prefixKnown);
  }
  // Without the helper the Wine registry is not used either.
  EXPECT_EQ(RegistryTargetOf(folder, {"", HelperPath() + ".missing"}),
            (RegistryTarget{"", PrivateStoreReason::NoHelper}));
  EXPECT_EQ(RegistryTargetOf(folder, {"", HelperPath()}),
            (RegistryTarget{TestPrefix(), PrivateStoreReason::None}));
  ClientRegistry noHelper([this] { return folder; },
                          {elsewhere.File("r.sqlite"), HelperPath() + ".x"});
  EXPECT_EQ(noHelper.PrivateReason(), PrivateStoreReason::NoHelper);

  // A registration that only the tool's own record took says so after "完了", and so does
  // its undo; the prefix's registry is untouched.
  const std::string before = ExportBytes("HKLM\\Software\\Clients\\Mail");
  {
    EnvVar path("PATH", "/nonexistent");
    EnvVar loader("TAVICUST_WINE_LOADER", "");
    window->SetClientFolder(folder);
    const std::string reported =
        "完了\r\n\r\nWine のレジストリではなく、このツールの記録にだけ反映しました"
        "（Wine が見つかりません）。";
    RegisterMail(0);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].text, reported);
    EXPECT_EQ(States("comMail"), "-U");
    dialogs.Clear();
    Button("comMail", 1)->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, reported);
  }
  EXPECT_EQ(ExportBytes("HKLM\\Software\\Clients\\Mail"), before);
  window->SetClientFolder(folder);
  EXPECT_EQ(line->toolTip().toStdString(), "登録先: Wine プレフィックス " + TestPrefix());
}

TEST_F(WineWindowTest, TheRunPathStartsTheClientByItsNameAndTheResetUndoesAll) {
  PreviousMailtoHandler();
  std::string before = ExportMailKeys();
  Choose("cmbApps", 0);
  EXPECT_EQ(States("comApps"), "R-");
  Button("comApps", 0)->click();
  EXPECT_EQ(States("comApps"), "-U");
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavi.exe";
  EXPECT_EQ(QueryLine(key, ""), ToCp932("(既定)") + "    REG_SZ    " + windowsFolder + "Tavi.exe");
  EXPECT_EQ(QueryLine(key, "Path"), "Path    REG_SZ    C:\\Program Files\\Tavi Mail");
  RunInPrefix("wine", {"start", "Tavi.exe"});
  EXPECT_NE(Log("Tavi.exe").find("932 "), std::string::npos);
  EXPECT_TRUE(fs::exists(DesktopApplicationsFolder() + "/tavicust-tavi.desktop"));

  RegisterMail(0);
  dialogs.Clear();
  Control<QPushButton>(window.get(), "comUnInstall")->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "元に戻しました");
  EXPECT_EQ(ExportMailKeys(), before);
  EXPECT_EQ(QueryLine(key, "").rfind("<missing>", 0), 0u);
  EXPECT_FALSE(fs::exists(DesktopApplicationsFolder() + "/tavicust-tavi.desktop"));
  fs::remove(folder + "Tavi.exe.log");
  RunInPrefix("wine", {"start", "/wait", "Tavi.exe"});
  EXPECT_EQ(ReadBytes(folder + "Tavi.exe.log"), "<missing>");
}

TEST_F(WineWindowTest, AHelperKilledMidRegistrationGivesTheErrorBox) {
  // The helper runs as wine was given it or in Windows form.
  std::string z = "Z:" + HelperPath();
  std::replace(z.begin(), z.end(), '/', '\\');
  int killed = 0;
  dialogs.onMessage = [&](const std::string& text) {
    if (text.find("アイコン") == std::string::npos) return;
    for (const auto& found : ProcessesRunning({HelperPath(), z})) {
      ::kill(found.first, SIGKILL);
      ++killed;
    }
  };
  RegisterMail(0);
  dialogs.onMessage = nullptr;
  EXPECT_GT(killed, 0);
  auto messages = dialogs.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text, kWriteFailed);
  EXPECT_EQ(messages[1].icon, MsgIcon::Error);
  // Nothing was written; the next action starts a new helper, which finds so.
  EXPECT_EQ(QueryLine("Software\\Clients\\Mail\\Tavi", "ExeName").rfind("<missing>", 0), 0u);
  Choose("cmbMail", 1);
  Choose("cmbMail", 0);
  EXPECT_EQ(States("comMail"), "R-");
}

TEST_F(WineWindowTest, TheLaunchedClientUnderWineCountsAsRunningWithAndWithoutADisplay) {
  XvfbServer x;
  if (x.Display().empty()) GTEST_SKIP() << "no Xvfb";
  EnvVar display("DISPLAY", x.Display());
  EnvVar showWindow("TAVI_STANDIN_WINDOW", "1");
  EndWineSession();
  Choose("cmbShell", 1);
  Control<QPushButton>(window.get(), "comShell")->click();
  std::string log = Log("TaviQ.exe");
  EXPECT_NE(log.find("932 "), std::string::npos);
  ASSERT_TRUE(
      QTest::qWaitFor([] { return WindowLookup().FindWindowByTitle("TaviQ") != 0; }, 60000));
  dialogs.Clear();
  EXPECT_TRUE(window->CheckClientRunning());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text.rfind("TaviQが起動しています。", 0), 0u);
  {
    EnvVar noDisplay("DISPLAY", nullptr);
    dialogs.Clear();
    EXPECT_TRUE(window->CheckClientRunning());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, MakeTitle("プロセス"));
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("TaviQが起動しています。", 0), 0u);
  }
  std::string z = "Z:" + folder;
  std::replace(z.begin(), z.end(), '/', '\\');
  for (const auto& found :
       ProcessesRunning({windowsFolder + "TaviQ.exe", folder + "TaviQ.exe", z + "TaviQ.exe"}))
    ::kill(found.first, SIGKILL);
  ASSERT_TRUE(
      QTest::qWaitFor([] { return WindowLookup().FindWindowByTitle("TaviQ") == 0; }, 30000));
  EnvVar noDisplay("DISPLAY", nullptr);
  dialogs.Clear();
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(dialogs.Messages().empty());
  EndWineSession();
}

}  // namespace
