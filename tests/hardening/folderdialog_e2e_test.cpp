// The client folder dialog of the built tool under Xvfb with a window manager, driven by the
// keyboard as a person would: Enter on the found list, a typed Windows path the dialog cannot
// use, a typed home path, a found row chosen with the arrow keys. What the dialog took is read
// from the main window's title.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "support/tempdir.h"
#include "support/wait.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {

class FolderDialogUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x_.Display().empty()) << "Xvfb could not start";
    root_ = fs::canonical(tmp_.path()).string();
    home_ = root_ + "/home";
    app_ = root_ + "/app";
    fs::create_directories(app_);
    fs::create_directories(home_ + "/runtime");
    fs::permissions(home_ + "/runtime", fs::perms::owner_all);
    for (const char* file : {"TaviCust", "TaviCust.opt", "TaviCust.fonts.conf"})
      fs::copy_file(std::string(TAVI_BINARY_DIR) + "/" + file, app_ + "/" + file);
    // The client the tool opens on, and two that the search finds.
    for (const std::string& folder :
         {client_ = home_ + "/Client", wine_ = home_ + "/.wine/drive_c/Program Files/Tavi",
         bottle_ = home_ + "/.local/share/bottles/bottles/Mail/drive_c/Tavi"}) {
      fs::create_directories(folder);
      WriteBytes(folder + "/Tavi.ini", "[GENERAL]\r\n");
      WriteBytes(folder + "/Tavi.exe", "");
    }
    WriteBytes(home_ + "/.wine/system.reg", "WINE REGISTRY Version 2\n");
    WriteBytes(app_ + "/TaviCust.ini",
               "[General]\r\nVer=10402\r\nTaviDir=" + client_ + "/\r\ncmbShell=0\r\n");

    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove("QT_QPA_PLATFORM");
    env_.insert("DISPLAY", QString::fromStdString(x_.Display()));
    env_.insert("HOME", QString::fromStdString(home_));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      env_.remove(name);
    env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_ + "/runtime"));
    // A prefix that is not there: a C: path has no drive to go through.
    env_.insert("WINEPREFIX", QString::fromStdString(root_ + "/nowine"));

    wm_.setProcessEnvironment(env_);
    wm_.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(wm_.waitForStarted()) << "openbox is needed for this test";
    const bool managed = WaitFor(
        [&] {
          QProcess p;
          p.setProcessEnvironment(env_);
          p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
          p.waitForFinished(5000);
          return QString::fromUtf8(p.readAllStandardOutput()).contains("window id");
        },
        20000, 50);
    ASSERT_TRUE(managed) << "openbox did not start";
  }

  void TearDown() override {
    if (tool_.state() != QProcess::NotRunning) tool_.kill(), tool_.waitForFinished();
    wm_.terminate();
    if (!wm_.waitForFinished(5000)) wm_.kill(), wm_.waitForFinished();
  }

  // What xdotool printed; "" when it failed.
  QString Xdo(const QStringList& args, bool* ok = nullptr) const {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("xdotool", args);
    const bool done =
        p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = done;
    return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
  }

  // The first shown window whose title matches, waited for up to 30 s.
  QString WaitForWindow(const QString& pattern) const {
    QString found;
    WaitFor(
        [&] {
          return !(found = Xdo({"search", "--onlyvisible", "--name", pattern})).isEmpty();
        },
        30000, 50);
    return found.split('\n').first();
  }

  // True once no shown window has a matching title, waited for up to 30 s.
  bool WaitUntilGone(const QString& pattern) const {
    return WaitFor(
        [&] {
          return Xdo({"search", "--onlyvisible", "--name", pattern}).isEmpty();
        },
        30000, 50);
  }

  // The found rows are there once the dialog has widened beyond its least width (640) to show
  // their three columns whole: the folders here are long enough for that.
  bool WaitForFoundRows(const QString& dialog) const {
    return WaitFor(
        [&] {
          for (const QString& line : Xdo({"getwindowgeometry", "--shell", dialog}).split('\n'))
            if (line.startsWith("WIDTH=") && line.mid(6).toInt() > 700) return true;
          return false;
        },
        30000, 50);
  }

  // Makes the window the active one and waits until it has the keyboard.
  void Activate(const QString& window) {
    bool active = false;
    Xdo({"windowactivate", "--sync", window}, &active);
    ASSERT_TRUE(active) << "the window did not become active";
    ASSERT_TRUE(WaitFor([&] { return Xdo({"getwindowfocus"}) == window; }, 20000, 50))
        << "the window never had the keyboard";
  }
  void Keys(const QString& window, const QStringList& keys) {
    Activate(window);
    Xdo(QStringList{"key", "--clearmodifiers"} + keys);
  }
  void Type(const QString& window, const QString& text) {
    Activate(window);
    Xdo({"type", "--clearmodifiers", "--delay", "10", text});
  }

  // Clicks "設定読み直し" and returns the folder dialog it opens.
  QString OpenFolderDialog(const QString& main) {
    Xdo({"windowactivate", "--sync", main});
    // The bottom bar's second button: 144..225 across, 335..360 down in the fixed window.
    // One xdotool run: the move reaches the server before the click (a --sync move would wait
    // for ever when the pointer is already there).
    Xdo({"mousemove", "--window", main, "184", "347", "click", "1"});
    return WaitForWindow("^Tavi カスタマイザ \\[フォルダ選択\\]$");
  }

  static QString Title(const std::string& folder) {
    return QString::fromStdString("^カスタマイズ対象 " + folder + "/Tavi.ini$");
  }

  XvfbServer x_;
  TempDir tmp_;
  std::string root_, home_, app_, client_, wine_, bottle_;
  QProcessEnvironment env_;
  QProcess wm_, tool_;
};

}  // namespace

TEST_F(FolderDialogUnderX, EnterTakesWhatTheDialogNamesAndATypedPathIsCheckedFirst) {
  tool_.setProcessEnvironment(env_);
  tool_.start(QString::fromStdString(app_ + "/TaviCust"), {});
  ASSERT_TRUE(tool_.waitForStarted());
  const QString main = WaitForWindow(Title(client_));
  ASSERT_FALSE(main.isEmpty()) << "the main window was never shown";
  const QString dialogTitle = "^Tavi カスタマイザ \\[フォルダ選択\\]$";

  {
    SCOPED_TRACE("Enter on the found list takes the tree's folder, not the list's first row");
    const QString dialog = OpenFolderDialog(main);
    ASSERT_FALSE(dialog.isEmpty()) << "no folder dialog";
    // The keyboard starts in the tree; Shift+Tab goes to the found list once it is shown.
    ASSERT_TRUE(WaitForFoundRows(dialog));
    Keys(dialog, {"shift+Tab", "Return"});
    ASSERT_TRUE(WaitUntilGone(dialogTitle)) << "Enter did not close the dialog";
    EXPECT_FALSE(WaitForWindow(Title(client_)).isEmpty()) << "another client was opened";
  }
  {
    SCOPED_TRACE("a C: path without a prefix stays in the dialog; a typed home path is taken");
    const QString dialog = OpenFolderDialog(main);
    ASSERT_FALSE(dialog.isEmpty()) << "no folder dialog";
    // The tool opened this dialog for a click after the Enter above, so it had finished
    // whatever that Enter made it load: the main window still names the first client.
    EXPECT_EQ(Xdo({"getwindowname", main}).toStdString(),
              "カスタマイズ対象 " + client_ + "/Tavi.ini")
        << "another client was opened";
    Keys(dialog, {"Tab", "ctrl+a", "BackSpace"});
    Type(dialog, "C:\\Program Files\\Tavi");
    Keys(dialog, {"Return"});
    // Had the Enter closed the dialog, this text would go to the main window, and the title
    // below would never come.
    Keys(dialog, {"ctrl+a", "BackSpace"});
    Type(dialog, "~/.wine/drive_c/Program Files/Tavi");
    Keys(dialog, {"Return"});
    ASSERT_TRUE(WaitUntilGone(dialogTitle)) << "the typed folder was not taken";
    EXPECT_FALSE(WaitForWindow(Title(wine_)).isEmpty()) << "the typed folder was not opened";
  }
  {
    SCOPED_TRACE("a found row selected with the arrow keys, then Enter");
    const QString dialog = OpenFolderDialog(main);
    ASSERT_FALSE(dialog.isEmpty()) << "no folder dialog";
    // Rows: ~/.wine's, then the bottle's. The list's first row is current but not selected;
    // Down selects the next one.
    ASSERT_TRUE(WaitForFoundRows(dialog));
    Keys(dialog, {"shift+Tab", "Down", "Return"});
    ASSERT_TRUE(WaitUntilGone(dialogTitle)) << "the selected row was not taken";
    EXPECT_FALSE(WaitForWindow(Title(bottle_)).isEmpty()) << "the selected row was not opened";
  }
  const QString last = WaitForWindow(Title(bottle_));
  Keys(last, {"alt+F4"});
  EXPECT_TRUE(tool_.waitForFinished(30000));
  EXPECT_EQ(tool_.exitCode(), 0) << tool_.readAllStandardError().toStdString();
}
