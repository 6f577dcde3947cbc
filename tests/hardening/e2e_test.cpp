// The installed tool driven under Xvfb with xdotool as a person would: every tab, a tick, some
// typing, "設定書き込み", "終了"; then the files on disk byte for byte.
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "dialogs/controls.h"
#include "dump/pages_dump.h"
#include "hardening.h"
#include "platform/codepage.h"
#include "settings/catalogue.h"
#include "support/install.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "support/xvfb.h"
#include "widgets/tabstrip.h"

namespace {

constexpr const char* kTyped = "e2etyped";

// The demo installation as the tool finds it: CP932 text with CR LF.
void CopyDemo(const std::string& folder) {
  for (const char* name : {"Tavi.ini", "Address.lst", "Address.dat", "Tavi.log"}) {
    std::string text = ReadBytes(std::string(TAVI_SOURCE_DIR) + "/demo/" + name + ".txt");
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    WriteBytes(folder + "/" + name, ToCp932(crlf));
  }
}

std::string OwnSettingsBytes(const std::string& clientFolder) {
  return "[General]\r\nVer=10402\r\nTaviDir=" + clientFolder +
         "/\r\nOpenExe=NotePad.exe\r\ncmbMail=0\r\ncmbApps=0\r\ncmbShell=0\r\n";
}

// The page (0 ... 9) whose panel holds the control, or -1 for the bottom bar.
int PageOf(const QWidget* control) {
  for (const QWidget* w = control; w; w = w->parentWidget())
    for (int k = 0; k < 10; ++k)
      if (w->objectName() == QString("picTable(%1)").arg(k)) return k;
  return -1;
}

QPoint CenterIn(const QWidget* control, const QWidget* window) {
  return control->mapTo(window, control->rect().center());
}

// What the person clicks, in window coordinates, found on the same window built offscreen.
struct Plan {
  // Every tab in turn, then the check box's page and the text box's page. Clicking a tab in a
  // back row brings its row to the front, so each point is taken after the clicks before it.
  std::vector<QPoint> tabs;
  std::string checkKey, checkOld;
  int checkPage = -1;
  QPoint check;
  std::string textKey;
  int textPage = -1;
  QPoint text;
  QPoint comOK, comExit;
};

std::string Line(const std::string& bytes, const std::string& key) {
  for (const std::string& line : CrLfLines(bytes))
    if (line.rfind(key + "=", 0) == 0) return line;
  return "<missing>";
}

// The number of lines that differ, when both have as many.
int ChangedLines(const std::string& a, const std::string& b) {
  auto x = CrLfLines(a), y = CrLfLines(b);
  if (x.size() != y.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < x.size(); ++i) n += x[i] != y[i];
  return n;
}

// The tab points of the plan on a freshly started window, as the selection moves.
bool TabClicks(TestInstall& install, Plan& plan) {
  auto window = install.MakeWindow();
  if (window->Startup() != StartupResult::Ready) return false;
  window->SuppressOwnSave = true;
  window->show();
  auto* strip = window->findChild<cTabStrip*>("clsTabStrip");
  auto* host = Control<QWidget>(window.get(), "TabStrip1");
  if (!strip || !host || strip->TabsCount() != 10) return false;
  QWidget* surface = host->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (!surface) surface = host;
  std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, plan.checkPage, plan.textPage};
  for (int page : order) {
    plan.tabs.push_back(surface->mapTo(window.get(), strip->TabRect(page).center()));
    pages::SelectPage(*window, page);
  }
  return true;
}

// Picks a check box and a text box whose save changes exactly their own two lines, trying
// each pair on a fresh offscreen window over a copy of the demo.
std::optional<Plan> MakePlan() {
  std::vector<const CatalogueEntry*> boxes, texts;
  for (const CatalogueEntry& e : kCatalogue) {
    if (e.form == ValueForm::Flag && e.entry < 0 && e.alsoRequires.empty()) boxes.push_back(&e);
    // A font's name is chosen with the font dialog; a person types into the other boxes.
    if (e.form == ValueForm::Text && e.key.find("Font") == std::string_view::npos)
      texts.push_back(&e);
  }
  for (const CatalogueEntry* box : boxes) {
    for (const CatalogueEntry* text : texts) {
      TestInstall install;
      CopyDemo(install.clientDir.path());
      const std::string ini = install.clientDir.File("Tavi.ini");
      const std::string original = ReadBytes(ini);
      WriteBytes(install.OwnIni(), OwnSettingsBytes(install.clientDir.path()));
      auto window = install.MakeWindow();
      if (window->Startup() != StartupResult::Ready) return std::nullopt;
      window->SuppressOwnSave = true;
      window->show();
      const std::string boxName(box->control), textName(text->control);
      auto* check = Control<QCheckBox>(window.get(), boxName.c_str());
      auto* edit = Control<QLineEdit>(window.get(), textName.c_str());
      const std::string key(box->key);
      const std::string old = Line(original, key);
      if (!check || !edit || !check->isEnabled() || !edit->isEnabled() || edit->isReadOnly() ||
          (old != key + "=0" && old != key + "=1"))
        continue;
      Plan plan;
      plan.checkKey = key;
      plan.checkOld = old.substr(key.size() + 1);
      plan.checkPage = PageOf(check);
      plan.textKey = std::string(text->key);
      plan.textPage = PageOf(edit);
      if (plan.checkPage < 0 || plan.textPage < 0) continue;
      pages::SelectPage(*window, plan.checkPage);
      if (!check->isVisible()) continue;
      plan.check = CenterIn(check, window.get());
      check->toggle();
      pages::SelectPage(*window, plan.textPage);
      if (!edit->isVisible() || !edit->isEnabled()) continue;
      plan.text = CenterIn(edit, window.get());
      edit->setText(kTyped);
      plan.comOK = CenterIn(window->bar->comOK, window.get());
      plan.comExit = CenterIn(window->bar->comExit, window.get());
      window->bar->comOK->click();
      const std::string saved = ReadBytes(ini);
      if (ChangedLines(original, saved) != 2 ||
          Line(saved, plan.textKey) != plan.textKey + "=" + kTyped)
        continue;
      window.reset();  // the single-instance lock is the next window's
      if (!TabClicks(install, plan)) return std::nullopt;
      return plan;
    }
  }
  return std::nullopt;
}

class UserSession {
 public:
  explicit UserSession(const std::string& display) {
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", QString::fromStdString(display));
    env_.remove("QT_QPA_PLATFORM");
  }
  QProcessEnvironment& env() { return env_; }
  // Runs xdotool and gives its output ("" on failure).
  QString Xdo(const QStringList& args, int timeoutMs = 20000) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("xdotool", args);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // The time of the last press the window's program has handled: Qt sets the window's
  // _NET_WM_USER_TIME from every press it takes. "" once the window is gone.
  QString UserTime(const QString& window) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("xprop", {"-id", window, "_NET_WM_USER_TIME"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // A click, waited for until the tool has taken it (or its window has gone). The move and the
  // click go in one xdotool run, so the server moves the pointer first; a --sync move would
  // wait for ever when the pointer is already there.
  void Click(const QString& window, QPoint at) {
    const QString before = UserTime(window);
    Xdo({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click",
         "1"});
    EXPECT_TRUE(WaitFor([&] { return UserTime(window) != before; }, 20000, 50))
        << "the click at " << at.x() << "," << at.y() << " never reached the tool";
  }

 private:
  QProcessEnvironment env_;
};

}  // namespace

TEST(EndToEnd, PersonTicksTypesSavesAndQuitsOnTheInstalledTool) {
  XvfbServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb could not start";
  const std::optional<Plan> plan = MakePlan();
  ASSERT_TRUE(plan) << "no check box and text box that save only their own lines";
  ASSERT_EQ(plan->tabs.size(), 12u);
  SCOPED_TRACE("check box of " + plan->checkKey + ", text box of " + plan->textKey);

  // Installed as a user would: cmake --install into a prefix of their own.
  TempDir root;
  const std::string prefix = root.File("prefix"), demo = root.File("demo");
  std::filesystem::create_directories(demo);
  ASSERT_EQ(QProcess::execute("cmake", {"--install", TAVI_BINARY_DIR, "--prefix",
                                        QString::fromStdString(prefix)}),
            0);
  const std::string appFolder = prefix + "/lib/tavicust";
  ASSERT_TRUE(std::filesystem::exists(appFolder + "/TaviCust.opt"));
  CopyDemo(demo);
  const std::string ini = demo + "/Tavi.ini";
  const std::string original = ReadBytes(ini);
  WriteBytes(appFolder + "/TaviCust.ini", OwnSettingsBytes(demo));

  UserSession user(x.Display());
  user.env().insert("XDG_CONFIG_HOME", QString::fromStdString(root.File("config")));
  QProcess tool;
  tool.setProcessEnvironment(user.env());
  tool.start(QString::fromStdString(prefix + "/bin/tavicust"), {});
  ASSERT_TRUE(tool.waitForStarted());
  const QString window =
      user.Xdo({"search", "--sync", "--onlyvisible", "--name", "^カスタマイズ対象 "});
  ASSERT_FALSE(window.isEmpty()) << "the window was never shown";
  const QString first = window.split('\n').first();

  for (std::size_t i = 0; i < 10; ++i) user.Click(first, plan->tabs[i]);
  user.Click(first, plan->tabs[10]);
  user.Click(first, plan->check);
  user.Click(first, plan->tabs[11]);
  user.Click(first, plan->text);
  // The keys go to the window in their order before the next click, which is waited for.
  user.Xdo({"key", "ctrl+a"});
  user.Xdo({"type", "--delay", "30", kTyped});
  user.Click(first, plan->comOK);
  user.Click(first, plan->comExit);
  const bool ended = tool.waitForFinished(15000);
  if (!ended) tool.kill();
  ASSERT_TRUE(ended) << "終了 did not end the tool";
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 0);

  // The two lines the person changed, everything else byte for byte.
  std::string expected;
  const std::string toggled = plan->checkOld == "1" ? "0" : "1";
  const auto lines = CrLfLines(original);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line == plan->checkKey + "=" + plan->checkOld) line = plan->checkKey + "=" + toggled;
    if (line.rfind(plan->textKey + "=", 0) == 0) line = plan->textKey + "=" + kTyped;
    expected += line;
    if (i + 1 < lines.size()) expected += "\r\n";
  }
  EXPECT_EQ(ReadBytes(ini), expected);
  EXPECT_EQ(ChangedLines(original, ReadBytes(ini)), 2);
  // The own settings as the window closed: the same client and choices, no proxy.
  EXPECT_EQ(ReadBytes(appFolder + "/TaviCust.ini"), OwnSettingsBytes(demo) + "Host=\r\nPort=\r\n");
}
