// The start-up of the installed tool under Xvfb on a real Wine prefix against what another user
// or a damaged file may put in the way of its background reads: a FIFO as the wineserver's
// lock (also in a server folder someone else made), a registry file with a key of 40,000
// values or a key path of 60,000 parts, Lutris game files swapped for FIFOs. Each start shows
// its window and the tool ends once that window is closed; the times are printed, not judged.
// The same registry files on the window in this process: the buttons take the helper's answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "registry/registrationcontroller.h"
#include "shell/frmmain.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "support/wait.h"
#include "support/xvfb.h"
#include "wine/wineenv.h"
#include "wine/wineregistryfile.h"

namespace fs = std::filesystem;

namespace {

void EndWineServer() {
  RunInPrefix("wineserver", {"-k"});
  RunInPrefix("wineserver", {"-w"});
}

// The folder Wine keeps the prefix's server in: below the folder the prefix's "wineserver"
// file names (Debian's Wine), else /tmp/.wine-<uid>; made as Wine makes it when missing.
struct ServerFolder {
  std::string base, server;
  ServerFolder() {
    std::string noted = ReadBytes(TestPrefix() + "/wineserver");
    while (!noted.empty() && (noted.back() == '\n' || noted.back() == '\0')) noted.pop_back();
    base = noted != "<missing>" && !noted.empty() ? "/tmp/" + noted
                                                  : "/tmp/.wine-" + std::to_string(::getuid());
    struct stat st {};
    ::stat(TestPrefix().c_str(), &st);
    char name[64];
    std::snprintf(name, sizeof name, "/server-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    server = base + name;
    for (const std::string& dir : {base, server}) {
      if (fs::exists(dir)) continue;
      fs::create_directory(dir);
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    }
  }
  void FifoAsLock() const {
    fs::remove(server + "/lock");
    ASSERT_EQ(::mkfifo((server + "/lock").c_str(), 0600), 0);
  }
  // What Wine needs again afterwards: its folders this user's and private, no FIFO.
  void Restore() const {
    EXPECT_EQ(::chown(base.c_str(), ::getuid(), ::getgid()), 0);
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace);
    struct stat st {};
    if (::lstat((server + "/lock").c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
      fs::remove(server + "/lock");
  }
};

// A section of many values, or one whose path has many parts, appended to system.reg.
std::string ManyValues(int count) {
  std::string section = "\n[Software\\\\Hostile\\\\Values] 1700000000\n";
  for (int i = 0; i < count; ++i)
    section += "\"Value" + std::to_string(i) + "\"=\"data " + std::to_string(i) + "\"\n";
  return section;
}
std::string DeepPath(int parts) {
  std::string section = "\n[Software";
  for (int i = 1; i < parts; ++i) section += "\\\\k";
  return section + "] 1700000000\n@=\"deep\"\n";
}

class HostileStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    client_ = TestPrefix() + "/drive_c/Hostile Tavi";
    fs::create_directories(client_);
    WriteBytes(client_ + "/Tavi.ini", "[GENERAL]\r\nSaveMsg=1\r\n");
    for (const char* exe : {"Tavi.exe", "TaviQ.exe"}) WriteBytes(client_ + "/" + exe, "MZ");
    systemReg_ = ReadBytes(TestPrefix() + "/system.reg");
    ASSERT_NE(systemReg_.find("WINE REGISTRY Version 2"), std::string::npos);
  }
  void TearDown() override {
    EndWineServer();
    WriteBytes(TestPrefix() + "/system.reg", systemReg_);
    fs::remove_all(client_);
  }

  std::string client_;
  std::string systemReg_;
};

class HostileStartupOfTheTool : public HostileStartup {
 protected:
  void SetUp() override {
    HostileStartup::SetUp();
    ASSERT_FALSE(x_.Display().empty()) << "Xvfb could not start";
    install_ = root_.File("install");
    ASSERT_EQ(QProcess::execute("cmake", {"--install", TAVI_BINARY_DIR, "--prefix",
                                          QString::fromStdString(install_)}),
              0);
    ASSERT_TRUE(fs::exists(install_ + "/lib/tavicust/tavi_reghelper.exe"));
  }

  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", QString::fromStdString(x_.Display()));
    return env;
  }
  QString Xdo(const QStringList& args) const {
    QProcess p;
    p.setProcessEnvironment(Env());
    p.start("xdotool", args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QString WaitForWindow(const QString& title) const {
    QString found;
    WaitFor(
        [&] {
          return !(found = Xdo({"search", "--onlyvisible", "--name", title})).isEmpty();
        },
        60000, 50);
    return found.split('\n').first();
  }
  // A key with the pointer over the window (without a window manager the keyboard follows it);
  // pressed restarts the clock just before the key goes. The move and the key go in one
  // xdotool run, so the server moves the pointer first.
  void KeyIn(const QString& window, const char* key, QElapsedTimer* pressed = nullptr) {
    if (pressed) pressed->start();
    Xdo({"mousemove", "--window", window, "20", "20", "key", key});
  }
  // "終了" of the bottom bar, as a user clicks it.
  void ClickExit(const QString& window, QElapsedTimer& pressed) {
    const QString geometry = Xdo({"getwindowgeometry", "--shell", window});
    int height = 0;
    for (const QString& line : geometry.split('\n'))
      if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
    ASSERT_GT(height, 41);
    pressed.start();
    Xdo({"mousemove", "--window", window, "368", QString::number(height - 41 + 20), "click", "1"});
  }

  struct Run {
    bool shown = false, ended = false;
    int exitCode = -1;
    // From the start to the window found (polled, so later than shown), and from the key or
    // click that closes the last window to the process's end (xdotool's own run included).
    qint64 shownMs = -1, endMs = -1;
  };
  // Starts the tool on the client folder (or, when ask, on a folder without Tavi.ini, so that
  // the folder dialog and its search come first) and closes its last window.
  Run StartAndClose(bool ask) {
    WriteBytes(install_ + "/lib/tavicust/TaviCust.ini",
               "[General]\r\nVer=10402\r\nTaviDir=" + (ask ? root_.File("gone") : client_) +
                   "/\r\ncmbMail=0\r\ncmbApps=0\r\ncmbShell=0\r\n");
    Run run;
    QProcess tool;
    tool.setProcessEnvironment(Env());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    tool.start(QString::fromStdString(install_ + "/bin/tavicust"), {});
    if (!tool.waitForStarted()) return run;
    QElapsedTimer last;
    if (ask) {
      const QString dialog = WaitForWindow("^Tavi カスタマイザ \\[フォルダ選択\\]$");
      run.shown = !dialog.isEmpty();
      run.shownMs = clock.elapsed();
      if (run.shown) {
        KeyIn(dialog, "Escape");
        const QString message = WaitForWindow("^Tavi カスタマイザ \\[Error\\]$");
        if (!message.isEmpty()) KeyIn(message, "Return", &last);
      }
    } else {
      const QString window = WaitForWindow("^カスタマイズ対象 ");
      run.shown = !window.isEmpty();
      run.shownMs = clock.elapsed();
      if (run.shown) ClickExit(window, last);
    }
    if (!last.isValid()) last.start();
    run.ended = tool.waitForFinished(30000);
    run.endMs = last.elapsed();
    if (!run.ended) {
      tool.kill();
      tool.waitForFinished();
    } else if (tool.exitStatus() == QProcess::NormalExit) {
      run.exitCode = tool.exitCode();
    }
    return run;
  }

  XvfbServer x_;
  TempDir root_;
  std::string install_;
};

TEST_F(HostileStartupOfTheTool, TheWindowShowsAndTheToolEndsWhateverItsBackgroundReadsMeet) {
  const bool root = ::geteuid() == 0;
  const std::string games = std::string(std::getenv("XDG_CONFIG_HOME")) + "/lutris/games";
  struct Case {
    const char* what;
    bool ask;  // the folder dialog, with its search, is the window
    std::function<void(const ServerFolder&)> make;
  } cases[] = {
      {"nothing in the way", false, [](const ServerFolder&) {}},
      {"a FIFO as the wineserver's lock", false,
       [](const ServerFolder& server) { server.FifoAsLock(); }},
      {"a FIFO as the lock in a server folder another user made first", false,
       [root](const ServerFolder& server) {
         server.FifoAsLock();
         // Someone else's, or (not running as root) open to everyone: Wine refuses both.
         if (root)
           ASSERT_EQ(::chown(server.base.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
         else
           fs::permissions(server.base, fs::perms::all, fs::perm_options::replace);
       }},
      {"a key of 40,000 values in system.reg", false,
       [this](const ServerFolder&) {
         WriteBytes(TestPrefix() + "/system.reg", systemReg_ + ManyValues(40000));
       }},
      {"a key path of 60,000 parts in system.reg", false,
       [this](const ServerFolder&) {
         WriteBytes(TestPrefix() + "/system.reg", systemReg_ + DeepPath(60000));
       }},
      {"Lutris game files that are FIFOs, one swapped to and fro", true,
       [&games](const ServerFolder&) {
         fs::create_directories(games);
         ASSERT_EQ(::mkfifo((games + "/fifo.yml").c_str(), 0600), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndWineServer();
    const ServerFolder server;
    c.make(server);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      if (!c.ask) return;
      for (int k = 0; !stop; ++k) {
        const std::string next = games + "/.next";
        if (k % 2 == 0)
          ::mkfifo(next.c_str(), 0600);
        else
          WriteBytes(next, "game:\n  prefix: /nowhere\n");
        std::rename(next.c_str(), (games + "/swapped.yml").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const Run run = StartAndClose(c.ask);
    stop = true;
    swapper.join();
    std::printf("%s: window after %lld ms, the tool ended %lld ms after its last window\n", c.what,
                static_cast<long long>(run.shownMs), static_cast<long long>(run.endMs));
    EXPECT_TRUE(run.shown) << "the window was never shown";
    EXPECT_TRUE(run.ended) << "the tool did not end after its last window";
    EXPECT_EQ(run.exitCode, 0);
    server.Restore();
    fs::remove_all(games);
    WriteBytes(TestPrefix() + "/system.reg", systemReg_);
  }
}

// The registry files on the window: a key of 40,000 values is read from the file (nothing
// starts Wine), a key path of 60,000 parts makes the read ask the helper; both give the
// buttons the helper gives.
TEST_F(HostileStartup, TheButtonsShowTheRegistryAsTheHelperReadsIt) {
  TempDir exeDir;
  fs::copy_file(std::string(TAVI_BINARY_DIR) + "/TaviCust.opt", exeDir.File("TaviCust.opt"));
  ScriptedDialogs dialogs;
  auto start = [&] {
    WriteBytes(exeDir.File("TaviCust.ini"), "[General]\r\nVer=10402\r\nTaviDir=" + client_ +
                                                "/\r\ncmbMail=0\r\ncmbApps=0\r\ncmbShell=0\r\n");
    AppContext context;
    context.exeFolder = exeDir.path();
    context.exeName = "TaviCust";
    context.dialogs = &dialogs;
    context.registryStorePath = exeDir.File("registry.sqlite");
    context.wineRegistry = true;
    context.wineHelper = HelperPath();
    auto window = std::make_unique<frmMain>(context);
    EXPECT_EQ(window->Startup(), StartupResult::Ready);
    return window;
  };
  auto states = [](frmMain& window, const char* name) {
    auto* doButton = Control<QPushButton>(&window, pages::Indexed(name, 0));
    auto* undoButton = Control<QPushButton>(&window, pages::Indexed(name, 1));
    return std::string(doButton->isEnabled() ? "R" : "-") + (undoButton->isEnabled() ? "U" : "-");
  };
  {
    // Tavi as the mail program, through the helper.
    auto window = start();
    auto* controller = window->findChild<RegistrationController*>();
    ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->Settled(); }, 60000));
    dialogs.Answer(MsgResult::No);
    Control<QPushButton>(window.get(), pages::Indexed("comMail", 0))->click();
    ASSERT_EQ(states(*window, "comMail"), "-U");
    window->SuppressOwnSave = true;
  }
  EndWineServer();
  const std::string registered = ReadBytes(TestPrefix() + "/system.reg");
  const struct {
    const char* what;
    std::string section;
    bool askedWine;
  } cases[] = {
      {"a key of 40,000 values", ManyValues(40000), false},
      {"a key path of 60,000 parts", DeepPath(60000), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndWineServer();
    WriteBytes(TestPrefix() + "/system.reg", registered + c.section);
    QElapsedTimer clock;
    clock.start();
    auto window = start();
    auto* controller = window->findChild<RegistrationController*>();
    ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->Settled(); }, 60000));
    std::printf("%s: the buttons took their states %lld ms after the start\n", c.what,
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(states(*window, "comMail"), "-U");
    EXPECT_EQ(states(*window, "comApps"), "R-");
    EXPECT_EQ(WineServerRunning(TestPrefix()), c.askedWine);
    window->SuppressOwnSave = true;
    window.reset();
  }
  // The registration undone, for the tests after this one.
  EndWineServer();
  WriteBytes(TestPrefix() + "/system.reg", registered);
  auto window = start();
  auto* controller = window->findChild<RegistrationController*>();
  ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->Settled(); }, 60000));
  Control<QPushButton>(window.get(), pages::Indexed("comMail", 1))->click();
  EXPECT_EQ(states(*window, "comMail"), "R-");
  window->SuppressOwnSave = true;
}

}  // namespace
