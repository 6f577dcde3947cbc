// The installed tool as a user meets it: the command line, and own settings kept in the
// user's configuration folder when the install folder is read-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <map>

#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "support/wait.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int exitCode = -1;
  bool finished = false;
  QString out, err;
};

ToolRun RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  ToolRun r;
  r.finished = p.waitForFinished(30000);
  if (!r.finished) p.kill(), p.waitForFinished();
  r.exitCode = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Without DISPLAY and without a Qt platform: the command line is answered before any
// window system is needed.
QProcessEnvironment NoDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  return env;
}

const QString kBuiltTool = QStringLiteral(TAVI_BINARY_DIR "/TaviCust");

}  // namespace

TEST(CommandLine, AnswersWithoutADisplay) {
  struct Case {
    QStringList args;
    int exitCode;
    QString outHas, errHas;
  } cases[] = {
      {{"--version"}, 0, "TaviCust 01.04.02\n", ""},
      {{"-v"}, 0, "TaviCust 01.04.02\n", ""},
      {{"--help"}, 0, "--client-folder <DIR>", ""},
      {{"--bogus"}, 2, "", "Unknown option 'bogus'"},
      {{"--client-folder"}, 2, "", "Missing value after '--client-folder'"},
      {{"stray"}, 2, "", "unexpected argument 'stray'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun r = RunTool(kBuiltTool, c.args, NoDisplay());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_TRUE(r.out.contains(c.outHas)) << r.out.toStdString();
      EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    } else {
      // A wrong command line gets the usage on stderr and nothing on stdout.
      EXPECT_TRUE(r.err.contains(c.errHas)) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains("Usage:")) << r.err.toStdString();
      EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
  }
  EXPECT_EQ(RunTool(kBuiltTool, {"--version"}, NoDisplay()).out, "TaviCust 01.04.02\n");
}

// The messages locale decides the language of the help and of the command line's notes: the
// first of LC_ALL, LC_MESSAGES and LANG that is set.
TEST(CommandLine, SpeaksJapaneseInAJapaneseLocale) {
  struct Case {
    std::map<QString, QString> env;
    bool japanese;
  } cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, true},
      {{{"LANG", "C"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
      {{{"LANG", "C"}}, false},
  };
  for (const Case& c : cases) {
    QProcessEnvironment env = NoDisplay();
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) env.remove(name);
    QString trace;
    for (const auto& [name, value] : c.env)
      env.insert(name, value), trace += name + "=" + value + " ";
    SCOPED_TRACE(trace.toStdString());
    const ToolRun help = RunTool(kBuiltTool, {"--help"}, env);
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    const QStringList expected =
        c.japanese ? QStringList{"使い方:", "このヘルプを表示します。", "バージョンを表示します。",
                                 "--client-folder <DIR>  <DIR> にあるクライアントのインストール"}
                   : QStringList{"Usage:", "Displays this help.", "Displays the version.",
                                 "--client-folder <DIR>  Opens the client installation in <DIR>"};
    for (const QString& text : expected)
      EXPECT_TRUE(help.out.contains(text)) << text.toStdString() << "\n" << help.out.toStdString();
    const ToolRun stray = RunTool(kBuiltTool, {"stray"}, env);
    EXPECT_EQ(stray.exitCode, 2);
    EXPECT_TRUE(stray.err.startsWith(c.japanese ? "tavicust: 余分な引数 'stray' があります\n"
                                                : "tavicust: unexpected argument 'stray'\n"))
        << stray.err.toStdString();
  }
}

namespace {

// A copy installed with cmake --install into a temporary prefix, run by an ordinary user: as
// root the runs drop to the nobody user (setpriv), since root writes through any mode bits;
// otherwise the install folder is made read-only for the user running the tests. Everything the
// runs need is in a folder of their own that the other user can read (the source and build
// folders may be closed to them): the install, the client folder, the home, and a copy of the
// leak checker's suppressions file.
class InstalledCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x_.Display().empty()) << "Xvfb could not start";
    ASSERT_FALSE(root_.path().empty());
    asRoot_ = ::geteuid() == 0;
    if (asRoot_ && QProcess::execute("setpriv", {"--version"}) != 0)
      GTEST_SKIP() << "running as root without setpriv";
    prefix_ = root_.File("prefix");
    ASSERT_EQ(QProcess::execute("cmake", {"--install", TAVI_BINARY_DIR, "--prefix",
                                          QString::fromStdString(prefix_)}),
              0);
    appFolder_ = prefix_ + "/lib/tavicust";
    ASSERT_TRUE(fs::exists(appFolder_ + "/TaviCust.opt"));
    const std::optional<std::string> leakOptions = LeakOptionsForOtherUser(root_.path());
    ASSERT_TRUE(leakOptions) << "LSAN_OPTIONS cannot be given to another user";
    leakOptions_ = QString::fromStdString(*leakOptions);
    if (!asRoot_) {
      for (const std::string& dir : {appFolder_, prefix_ + "/bin"})
        fs::permissions(dir,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    home_ = root_.File("home");
    client_ = root_.File("client");
    for (const std::string& dir : {home_, client_, home_ + "/runtime"}) fs::create_directories(dir);
    WriteBytes(client_ + "/Tavi.ini", "[GENERAL]\r\nVer=0.9.4\r\n");
    fs::permissions(home_ + "/runtime", fs::perms::owner_all);
    if (asRoot_) {
      for (const std::string& dir : {home_, home_ + "/runtime", client_, client_ + "/Tavi.ini"})
        ASSERT_EQ(::chown(dir.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << dir;
    }
    before_ = Listing(prefix_);
  }

  // Every file below a folder with its size and modification time.
  static std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Listing(
      const std::string& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const auto size = e.is_regular_file() ? e.file_size() : 0;
      files[e.path().string()] = {size,
                                  fs::symlink_status(e.path()).type() == fs::file_type::symlink
                                      ? fs::file_time_type()
                                      : e.last_write_time()};
    }
    return files;
  }

  QProcessEnvironment UserEnv() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    // The installed copy finds its own font configuration, not the build folder's.
    env.remove("FONTCONFIG_FILE");
    if (!leakOptions_.isEmpty()) env.insert("LSAN_OPTIONS", leakOptions_);
    env.insert("DISPLAY", QString::fromStdString(x_.Display()));
    env.insert("HOME", QString::fromStdString(home_));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_ + "/.config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_ + "/runtime"));
    if (!winePrefix_.empty()) env.insert("WINEPREFIX", QString::fromStdString(winePrefix_));
    if (!locale_.isEmpty()) {
      for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) env.remove(name);
      env.insert("LANG", locale_);
    }
    return env;
  }

  void Start(QProcess& tool, const QStringList& args) {
    tool.setProcessEnvironment(UserEnv());
    const QString exe = QString::fromStdString(prefix_ + "/bin/tavicust");
    if (asRoot_)
      tool.start("setpriv", QStringList{"--reuid=" + QString::number(kUnprivilegedId),
                                        "--regid=" + QString::number(kUnprivilegedId),
                                        "--clear-groups", "--", exe} +
                                args);
    else
      tool.start(exe, args);
    ASSERT_TRUE(tool.waitForStarted());
  }

  QString Xdo(const QStringList& args) const {
    QProcess p;
    p.setProcessEnvironment(UserEnv());
    p.start("xdotool", args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  QString XProp(const QString& window, const QStringList& names) const {
    QProcess p;
    p.setProcessEnvironment(UserEnv());
    p.start("xprop", QStringList{"-id", window} + names);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // The first shown top-level window whose title matches, waited for up to 30 s.
  QString WaitForWindow(const QString& titlePattern) const {
    QString found;
    WaitFor(
        [&] {
          return !(found = Xdo({"search", "--onlyvisible", "--name", titlePattern})).isEmpty();
        },
        30000, 100);
    return found.split('\n').first();
  }

  // A key pressed with the pointer over the window (without a window manager the keyboard
  // follows the pointer). One xdotool run, so the server moves the pointer before the key
  // comes; a --sync move would wait for ever when the pointer is already there.
  void KeyIn(const QString& window, const char* key) {
    Xdo({"mousemove", "--window", window, "20", "20", "key", key});
  }

  // "終了" in the bottom bar, as a user clicks it.
  void ClickExit(const QString& window) {
    const QString geometry = Xdo({"getwindowgeometry", "--shell", window});
    int height = 0;
    for (const QString& line : geometry.split('\n'))
      if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
    ASSERT_GT(height, 41);
    Xdo({"mousemove", "--window", window, "368", QString::number(height - 41 + 20), "click", "1"});
  }

  static void Finish(QProcess& tool) {
    const bool ended = tool.waitForFinished(20000);
    if (!ended) tool.kill(), tool.waitForFinished();
    EXPECT_TRUE(ended) << "the tool did not end";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  }

  std::string OwnIni() const { return home_ + "/.config/tavicust/TaviCust.ini"; }

  XvfbServer x_;
  SharedTempDir root_;
  bool asRoot_ = false;
  std::string prefix_, appFolder_, home_, client_;
  std::string winePrefix_;  // WINEPREFIX of the runs when not empty
  QString locale_;          // LANG of the runs; the tests' own locale when empty
  QString leakOptions_;
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> before_;
};

}  // namespace

TEST_F(InstalledCopy, KeepsOwnSettingsInTheConfigFolderAndNothingInTheInstallFolder) {
  const QString mainTitle = QString::fromStdString("^カスタマイズ対象 " + client_ + "/Tavi.ini$");
  {
    SCOPED_TRACE("first start on the folder given on the command line, answered Yes");
    QProcess tool;
    Start(tool, {"--client-folder", QString::fromStdString(client_)});
    const QString question = WaitForWindow("^Tavi カスタマイザ \\[設定ファイル\\]$");
    ASSERT_FALSE(question.isEmpty()) << "no first-start question";
    KeyIn(question, "Return");  // Yes is the default button
    const QString window = WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << "the main window was never shown";
    ClickExit(window);
    Finish(tool);
  }
  const std::string saved = ReadBytes(OwnIni());
  EXPECT_NE(saved.find("\r\nVer =10402\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nTaviDir=" + client_ + "/\r\n"), std::string::npos) << saved;
  EXPECT_TRUE(fs::exists(OwnIni() + ".lock"));
  // The folder holds the user's settings only: private to the user.
  EXPECT_EQ(fs::status(home_ + "/.config/tavicust").permissions() & fs::perms::all,
            fs::perms::owner_all);
  {
    SCOPED_TRACE("second start: straight on the client folder");
    QProcess tool;
    Start(tool, {});
    const QString window = WaitForWindow(QString::fromStdString("^カスタマイズ対象 "));
    ASSERT_FALSE(window.isEmpty()) << "the main window was never shown";
    EXPECT_EQ(Xdo({"getwindowname", window}).toStdString(),
              "カスタマイズ対象 " + client_ + "/Tavi.ini");
    // Task bars find the menu entry tavicust.desktop through the window class, and show the
    // window's own icon.
    const QString props = XProp(window, {"WM_CLASS", "_NET_WM_ICON"});
    EXPECT_TRUE(props.contains("WM_CLASS(STRING) = \"tavicust\"")) << props.left(300).toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_ICON(CARDINAL) = \tIcon ("))
        << props.left(300).toStdString();
    ClickExit(window);
    Finish(tool);
  }
  EXPECT_EQ(ReadBytes(OwnIni()), saved);
  EXPECT_EQ(Listing(prefix_), before_) << "something was written into the install folder";
}

TEST_F(InstalledCopy, AWindowsPathOnTheCommandLineGoesThroughThePrefixDrives) {
  // A prefix without a registry whose drive c: leads to the folder holding the client.
  winePrefix_ = root_.File("wine");
  fs::create_directories(winePrefix_ + "/dosdevices");
  fs::create_symlink(root_.path(), winePrefix_ + "/dosdevices/c:");
  QProcess tool;
  Start(tool, {"--client-folder", "c:\\CLIENT\\"});
  const QString question = WaitForWindow("^Tavi カスタマイザ \\[設定ファイル\\]$");
  ASSERT_FALSE(question.isEmpty()) << "no first-start question";
  KeyIn(question, "Return");
  const QString window =
      WaitForWindow(QString::fromStdString("^カスタマイズ対象 " + client_ + "/Tavi.ini$"));
  ASSERT_FALSE(window.isEmpty()) << "the main window was never shown on the client folder";
  ClickExit(window);
  Finish(tool);
  const QString err = QString::fromUtf8(tool.readAllStandardError());
  EXPECT_FALSE(err.contains("tavicust:")) << err.toStdString();
  EXPECT_NE(ReadBytes(OwnIni()).find("\r\nTaviDir=" + client_ + "/\r\n"), std::string::npos);
}

TEST_F(InstalledCopy, AFolderWithoutTaviIniOnTheCommandLineAsksForTheFolder) {
  const std::string empty = root_.File("empty");
  fs::create_directories(empty);
  const std::string missing = root_.File("missing");
  const std::string file = root_.File("file");
  WriteBytes(file, "");
  const std::string drives = root_.File("wine");  // a prefix that is there, without drives
  fs::create_directories(drives);
  const std::string gone = root_.File("gone");  // a prefix that is not there at all
  const QString e = QString::fromStdString(empty), m = QString::fromStdString(missing);
  const QString f = QString::fromStdString(file), w = QString::fromStdString(drives),
                g = QString::fromStdString(gone);
  const QString instead = "; choose the client folder instead\n";
  const QString insteadJa = "。クライアントのフォルダを選択してください\n";
  // Each reason named as it is: no Tavi.ini in a folder that is there, no folder at all, a
  // file, a prefix without the drive, no prefix.
  const struct {
    QString locale, given;
    std::string prefix;
    QString note;
  } cases[] = {
      {"C.UTF-8", e, drives, e + " holds no Tavi.ini" + instead},
      {"C.UTF-8", m, drives, m + ": there is no folder " + m + instead},
      {"C.UTF-8", f, drives, f + ": " + f + " is not a folder" + instead},
      {"C.UTF-8", "Q:\\Tavi", drives,
       "Q:\\Tavi: the Wine prefix " + w + " has no drive Q:" + instead},
      {"C.UTF-8", "C:\\Tavi", gone, "C:\\Tavi: the Wine prefix " + g + " does not exist" + instead},
      {"ja_JP.UTF-8", e, drives, e + " に Tavi.ini がありません" + insteadJa},
      {"ja_JP.UTF-8", m, drives, m + ": フォルダ " + m + " がありません" + insteadJa},
      {"ja_JP.UTF-8", "Q:\\Tavi", drives,
       "Q:\\Tavi: Wine のプレフィックス " + w + " にドライブ Q: がありません" + insteadJa},
      {"ja_JP.UTF-8", "C:\\Tavi", gone,
       "C:\\Tavi: Wine のプレフィックス " + g + " がありません" + insteadJa},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.locale + " " + c.given).toStdString());
    locale_ = c.locale;
    winePrefix_ = c.prefix;
    QProcess tool;
    Start(tool, {"--client-folder", c.given});
    const QString dialog = WaitForWindow("^Tavi カスタマイザ \\[フォルダ選択\\]$");
    ASSERT_FALSE(dialog.isEmpty()) << "no folder dialog";
    KeyIn(dialog, "Escape");
    const QString message = WaitForWindow("^Tavi カスタマイザ \\[Error\\]$");
    ASSERT_FALSE(message.isEmpty()) << "no message after the cancelled folder dialog";
    KeyIn(message, "Return");
    Finish(tool);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(err.contains("tavicust: " + c.note)) << err.toStdString();
  }
  // Giving up writes no own settings.
  EXPECT_FALSE(fs::exists(OwnIni()));
  EXPECT_EQ(Listing(prefix_), before_);
}

// A second start shows its message and, once it is closed, asks the window manager to bring
// the running window to the front, taking the focus from whatever window had it.
TEST_F(InstalledCopy, ASecondStartBringsTheRunningWindowToTheFront) {
  QProcess wm;
  wm.setProcessEnvironment(UserEnv());
  wm.start("openbox", {"--sm-disable"});
  ASSERT_TRUE(wm.waitForStarted()) << "openbox is needed for this test";
  // The window manager is there once it names its check window on the root.
  const bool managed = WaitFor(
      [&] {
        QProcess p;
        p.setProcessEnvironment(UserEnv());
        p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).contains("window id");
      },
      20000, 100);
  ASSERT_TRUE(managed) << "openbox did not start";
  // A key typed into the window once the window manager has given it the keyboard.
  auto press = [this](const QString& window, const char* key) {
    Xdo({"windowactivate", "--sync", window});
    EXPECT_TRUE(WaitFor([&] { return Xdo({"getwindowfocus"}) == window; }, 20000, 50))
        << "the window never had the keyboard";
    Xdo({"key", "--clearmodifiers", key});
  };

  QProcess tool;
  Start(tool, {"--client-folder", QString::fromStdString(client_)});
  const QString question = WaitForWindow("^Tavi カスタマイザ \\[設定ファイル\\]$");
  ASSERT_FALSE(question.isEmpty()) << "no first-start question";
  press(question, "Return");
  const QString window =
      WaitForWindow(QString::fromStdString("^カスタマイズ対象 " + client_ + "/Tavi.ini$"));
  ASSERT_FALSE(window.isEmpty()) << "the main window was never shown";

  // Another program's window has the focus when the second start comes.
  QProcess other;
  other.setProcessEnvironment(UserEnv());
  other.start("xmessage", {"-title", "other-program", "another program"});
  const QString otherWindow = WaitForWindow("^other-program$");
  ASSERT_FALSE(otherWindow.isEmpty()) << "xmessage showed no window";
  Xdo({"windowactivate", "--sync", otherWindow});
  EXPECT_EQ(Xdo({"getactivewindow"}), otherWindow);

  QProcess second;
  Start(second, {});
  const QString message = WaitForWindow("^Tavi カスタマイザ \\[二重起動\\]$");
  ASSERT_FALSE(message.isEmpty()) << "the second start showed no message";
  press(message, "Return");
  Finish(second);
  QString active;
  WaitFor([&] { return (active = Xdo({"getactivewindow"})) == window; }, 20000, 100);
  EXPECT_EQ(active.toStdString(), window.toStdString()) << "the running window is not active";

  ClickExit(window);
  Finish(tool);
  other.kill();
  other.waitForFinished();
  wm.terminate();
  if (!wm.waitForFinished(5000)) wm.kill(), wm.waitForFinished();
}
