// The registrations on a started frmMain: restored kind boxes, buttons, clicks, reset, a second
// run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "common/helpers.h"
#include "desktop/desktopentry.h"
#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "registry/registrationcontroller.h"
#include "registry/registrations.h"
#include "registry/registrylayer.h"
#include "registry/regtest.h"
#include "shell/frmmain.h"
#include "support/install.h"

namespace {

constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;

// Each test gets its own TestInstall and its own store file. A test usually puts values into the
// store with Put, calls Start, clicks, then reads the file back with Store. Put and Store open a
// store object of their own on the same path instead of asking the window, so the checks cover
// what really reached the file.
class RegistryWindowTest : public ::testing::Test {
 protected:
  TestInstall install;
  // Built from install, so it must stay declared after it: members are initialised in the order of
  // declaration.
  std::string storePath = install.exeDir.File("registry.sqlite");
  std::unique_ptr<frmMain> window;

  void SetUp() override {
    // Both client programs exist before a window is made, so either kind can be registered.
    WriteBytes(install.clientDir.File("Tavi.exe"), "MZ");
    WriteBytes(install.clientDir.File("TaviQ.exe"), "MZ");
  }
  void TearDown() override { Close(); }

  // The extra ini lines choose the kinds by index, each ending in \r\n. A failing ASSERT here
  // leaves only Start; the body of the test still runs on.
  void Start(const std::string& ownIniExtra) {
    install.WriteReadyOwnIni(ownIniExtra);
    window = install.MakeWindow(storePath);
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    // The buttons take their states when the start-up read on its worker thread answers.
    auto* controller = window->findChild<RegistrationController*>();
    ASSERT_NE(controller, nullptr);
    // qWaitFor keeps the event loop running while it waits, which a plain sleep would not do, so
    // the worker's answer can be delivered.
    ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->Settled(); }, 10000));
    // Drops what start-up recorded, so a test that counts messages begins at zero.
    install.dialogs.Clear();
  }
  // Does nothing without a window, so TearDown may follow a test that has already closed its own.
  void Close() {
    if (!window) return;
    // Has to be set before close(), which delivers the close event before it returns.
    window->SuppressOwnSave = true;
    window->close();
    window.reset();
  }
  // Looks a control up by its name. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value; after a failure the caller still gets the null pointer.
  template <class T>
  T* Find(const QString& name) const {
    T* c = Control<T>(window.get(), name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  // Index 0 is the する (register) button of the pair, 1 the はずす (unregister) button.
  QPushButton* Button(const char* name, int k) {
    return Find<QPushButton>(pages::Indexed(name, k));
  }
  // Both buttons in one text, register first: "R-" means only する can be clicked, "-U" only はずす,
  // "--" neither.
  std::string States(const char* name) {
    return std::string(Button(name, 0)->isEnabled() ? "R" : "-") +
           (Button(name, 1)->isEnabled() ? "U" : "-");
  }
  // Writes through a store object that lives only for this call. Call it before the window is
  // made, so that the start-up read finds the value.
  void Put(const std::string& key, const std::string& name, const std::string& data) {
    SqliteRegistryStore reg(storePath);
    ASSERT_TRUE(WriteValue(reg, HKLM, key, name, data, REG_SZ));
  }
  StoreSnapshot Store() {
    SqliteRegistryStore reg(storePath);
    return Snapshot(reg);
  }
};

TEST_F(RegistryWindowTest, ControlsCarryTheirCaptionsAndTooltips) {
  Start("");
  // Only a direct QGroupBox parent counts; anything else gives a text that no title matches, so
  // the comparison fails instead of crashing.
  auto frameOf = [](QWidget* w) {
    auto* box = qobject_cast<QGroupBox*>(w ? w->parentWidget() : nullptr);
    return box ? box->title().toStdString() : std::string("<no frame>");
  };
  EXPECT_EQ(frameOf(Find<QComboBox>("cmbMail")), "標準のメーラーに指定");
  EXPECT_EQ(frameOf(Find<QComboBox>("cmbApps")), "「ファイル名を指定して実行」に登録");
  for (const char* name : {"comMail", "comApps"}) {
    EXPECT_EQ(Button(name, 0)->text().toStdString(), "する");
    EXPECT_EQ(Button(name, 1)->text().toStdString(), "はずす");
  }
  EXPECT_EQ(Button("comMail", 0)->toolTip().toStdString(),
            "Internet Explore上でメールアドレスをクリックした時、アドレスが入った状態で起動します");
  EXPECT_EQ(Button("comApps", 0)->toolTip().toStdString(),
            "「ファイル名を指定して実行」にて\"Tavi\" \"TaviQ\"だけで起動出来るようになります");
  auto* reset = Find<QPushButton>("comUnInstall");
  EXPECT_EQ(reset->text().toStdString(), "レジストリを元に戻す");
  EXPECT_EQ(reset->toolTip().toStdString(),
            "当ソフトにより設定したレジストリ項目を全てリセットします。");
  // This order gives the ini numbers used in the other tests their meaning: 0 is Tavi, 1 is TaviQ.
  for (const char* name : {"cmbMail", "cmbApps"}) {
    auto* box = Find<QComboBox>(name);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0).toStdString(), "Tavi");
    EXPECT_EQ(box->itemText(1).toStdString(), "TaviQ");
  }
}

TEST_F(RegistryWindowTest, StartUpSetsTheButtonsFromTheStoredKindsAndTheStore) {
  // The store names TaviQ for mail but only Tavi for the run path, and the ini selects TaviQ in
  // both boxes. So mail counts as registered and the run path does not; choosing Tavi below turns
  // both around.
  Put(kMailClientKey, "ExeName", "TaviQ.exe");
  Put(std::string(kAppPathsKey) + "\\Tavi.exe", "", install.ClientFolder() + "Tavi.exe");
  Start("cmbMail=1\r\ncmbApps=1\r\n");
  EXPECT_EQ(States("comMail"), "-U");
  EXPECT_EQ(States("comApps"), "R-");
  // No wait follows the change: the buttons must be right as soon as setCurrentIndex returns.
  Find<QComboBox>("cmbMail")->setCurrentIndex(0);
  Find<QComboBox>("cmbApps")->setCurrentIndex(0);
  EXPECT_EQ(States("comMail"), "R-");
  EXPECT_EQ(States("comApps"), "-U");
}

TEST_F(RegistryWindowTest, AStoreLockedByAnotherProcessHoldsNeitherTheWindowNorAClick) {
  Put(kMailKey, "", "Outlook Express");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(storePath.c_str(), &other), SQLITE_OK);
  // Held until the ROLLBACK below, on a connection of the test's own. Put must come first, as it
  // writes to the same file.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Start is not used here: it would wait until the controller has settled and so miss the waiting
  // state this test checks.
  install.WriteReadyOwnIni("cmbMail=0\r\ncmbApps=0\r\n");
  window = install.MakeWindow(storePath);
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  // The window is ready while the read still waits for the lock; the buttons wait with it.
  auto* controller = window->findChild<RegistrationController*>();
  EXPECT_FALSE(controller->Settled());
  EXPECT_EQ(States("comMail"), "--");
  EXPECT_EQ(States("comApps"), "--");
  // The lock is still held, so the controller can settle only because the read gives up, not
  // because it succeeds.
  ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->Settled(); }, 60000));
  install.dialogs.Clear();
  // A click gives up on the lock with the error box and writes nothing.
  install.dialogs.Answer(MsgResult::No);
  // Called on the controller directly, so the test does not depend on the button being enabled
  // after the failed read.
  controller->comMail_Click(RegistrationAction::Register);
  auto messages = install.dialogs.Messages();
  // The first message is the question about the icon, answered No above; the second is the error.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text, kRegistryWriteFailed);
  EXPECT_EQ(messages[1].icon, MsgIcon::Error);
  // The lock has to go before Store() opens the same file to read it.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  StoreSnapshot snap = Store();
  EXPECT_EQ(snap[kMailKey][""], Sz("Outlook Express"));
  // The client key is missing as well, so the failed click left no half-made registration behind.
  EXPECT_FALSE(snap.count(kMailClientKey));
  // Once the lock is gone the next action works again.
  install.dialogs.Answer(MsgResult::No);
  controller->comMail_Click(RegistrationAction::Register);
  EXPECT_EQ(Store()[kMailKey][""], Sz("Tavi"));
}

TEST_F(RegistryWindowTest, NothingSelectedDisablesBothFrames) {
  // An empty value and a number beyond the two entries must both end with nothing selected.
  Start("cmbMail=\r\ncmbApps=7\r\n");
  EXPECT_EQ(Find<QComboBox>("cmbMail")->currentIndex(), -1);
  EXPECT_EQ(States("comMail"), "--");
  EXPECT_EQ(States("comApps"), "--");
}

TEST_F(RegistryWindowTest, RegistrationsUseTheWindowsClientFolderAndSurviveARestart) {
  Start("cmbMail=0\r\ncmbApps=1\r\n");
  // One answer is enough: only the mail registration asks about an icon, as the list of three
  // messages below shows.
  install.dialogs.Answer(MsgResult::No);
  Button("comMail", 0)->click();
  Button("comApps", 0)->click();
  EXPECT_EQ(States("comMail"), "-U");
  EXPECT_EQ(States("comApps"), "-U");
  const std::string folder = install.ClientFolder();
  StoreSnapshot snap = Store();
  // The quotes keep a client path with spaces in one piece; %1 stands outside them.
  EXPECT_EQ(snap[std::string(kMailtoKey) + "\\shell\\open\\command"][""],
            Sz("\"" + folder + "Tavi.exe\" %1"));
  // The client folder ends with its separator, and Path is stored without it, so the expected text
  // drops the last character.
  EXPECT_EQ(snap[std::string(kAppPathsKey) + "\\TaviQ.exe"]["Path"],
            Sz(folder.substr(0, folder.size() - 1)));
  std::vector<std::string> texts;
  for (const auto& c : install.dialogs.Messages()) texts.push_back(c.text);
  // The tool's own record serves (these windows use no Wine registry): the message says so.
  const std::string completed =
      "完了\r\n\r\nWine のレジストリではなく、このツールの記録にだけ反映しました"
      "（レジストリ補助プログラムがありません）。";
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "アイコンを指定しますか？\r\n「いいえ」でTavi(Q)のアイコンを使用", completed,
                       completed}));
  EXPECT_EQ(Find<QLabel>("lblRegTarget")->text().toStdString(),
            "登録先: このツールの記録のみ (レジストリ補助プログラムがありません)");

  // The new window shares nothing with the old one but the files, so the button states below must
  // come from the store.
  Close();
  Start("cmbMail=0\r\ncmbApps=1\r\n");
  EXPECT_EQ(States("comMail"), "-U");
  EXPECT_EQ(States("comApps"), "-U");
  Find<QPushButton>("comUnInstall")->click();
  EXPECT_EQ(States("comMail"), "R-");
  EXPECT_EQ(States("comApps"), "R-");
  // Start has cleared the earlier messages, so this is the reset's only one: it asks nothing
  // first.
  ASSERT_EQ(install.dialogs.Messages().size(), 1u);
  EXPECT_EQ(install.dialogs.Messages()[0].text, "元に戻しました");
  snap = Store();
  EXPECT_FALSE(snap.count(kMailClientKey));
  EXPECT_FALSE(snap.count(std::string(kAppPathsKey) + "\\TaviQ.exe"));
}

TEST_F(RegistryWindowTest, AnotherClientFolderIsUsedFromTheNextClickOn) {
  Start("cmbApps=0\r\n");
  // Its path has no separator at the end, unlike install.ClientFolder(); the expected values below
  // add the slash for the file and none for Path.
  TempDir other;
  WriteBytes(other.File("Tavi.exe"), "MZ");
  window->SetClientFolder(other.path());
  Button("comApps", 0)->click();
  std::int32_t type = -1;
  SqliteRegistryStore reg(storePath);
  // ReadValue returns the bytes with their terminating zero. It is added as a char, because the
  // literal "\0" would append nothing.
  EXPECT_EQ(ReadValue(reg, HKLM, std::string(kAppPathsKey) + "\\Tavi.exe", "", type),
            other.path() + "/Tavi.exe" + '\0');
  EXPECT_EQ(ReadValue(reg, HKLM, std::string(kAppPathsKey) + "\\Tavi.exe", "Path", type),
            other.path() + '\0');
}

// Entries whose prefix is gone are shown under the registration target; はずす and the reset
// remove them and their scripts although the store (the tool's own record here) never reached
// the desktop, and the mailto default naming the removed entry goes with it.
TEST_F(RegistryWindowTest, UnregisteringRemovesDesktopEntriesWhosePrefixIsGone) {
  // Only a path: the folder is never created, which is what makes the entries below stale.
  const std::string gone = install.exeDir.File("deleted prefix");
  // Both XDG variables must be set by now, as a std::string cannot be made from a null pointer.
  const std::string mimeapps = std::string(std::getenv("XDG_CONFIG_HOME")) + "/mimeapps.list";
  const std::string data = std::string(std::getenv("XDG_DATA_HOME"));
  // An association of another program, there to prove that unregistering leaves foreign lines
  // alone.
  WriteBytes(mimeapps, "[Added Associations]\ntext/plain=editor.desktop;\n");
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler({"Tavi", gone, "C:\\Tavi\\Tavi.exe"}, &previous));
  ASSERT_TRUE(AddDesktopLauncher({"Tavi", gone, "C:\\Tavi\\Tavi.exe"}));
  ASSERT_TRUE(AddDesktopLauncher({"TaviQ", gone, "C:\\Tavi\\TaviQ.exe"}));
  Put(kMailClientKey, "ExeName", "Tavi.exe");
  Start("cmbMail=0\r\ncmbApps=1\r\n");
  auto* stale = Find<QLabel>("lblStaleDesktop");
  // isHidden() asks about the label itself; isVisible() would also be false while its page is not
  // shown.
  EXPECT_FALSE(stale->isHidden());
  EXPECT_EQ(stale->toolTip().toStdString(),
            "古いデスクトップ登録: tavicust-mailto.desktop, tavicust-tavi.desktop, "
            "tavicust-taviq.desktop");
  // Its count on the target's row, right of the target and inside the page.
  const QLabel* target = Find<QLabel>("lblRegTarget");
  EXPECT_EQ(stale->text().toStdString(), "古いデスクトップ登録 3 件");
  EXPECT_EQ(stale->y(), target->y());
  // right() is the last column inside the target label, so a greater x means that the two do not
  // overlap.
  EXPECT_GT(stale->x(), target->geometry().right());
  EXPECT_TRUE(stale->parentWidget()->rect().contains(stale->geometry()));
  EXPECT_LE(stale->fontMetrics().horizontalAdvance(stale->text()), stale->width());

  ASSERT_EQ(States("comMail"), "-U");
  Button("comMail", 1)->click();
  EXPECT_EQ(ReadBytes(data + "/applications/tavicust-mailto.desktop"), "<missing>");
  EXPECT_EQ(ReadBytes(data + "/tavicust/mailto-client"), "<missing>");
  // The default line goes, and the section the registration added with it.
  EXPECT_EQ(ReadBytes(mimeapps), "[Added Associations]\ntext/plain=editor.desktop;\n");
  // Unregistering mail takes only the mailto entry; the launchers belong to the other frame.
  EXPECT_NE(ReadBytes(data + "/applications/tavicust-tavi.desktop"), "<missing>");
  EXPECT_EQ(stale->toolTip().toStdString(),
            "古いデスクトップ登録: tavicust-tavi.desktop, tavicust-taviq.desktop");

  // The reset takes the launchers of both kinds, whichever is selected.
  Find<QPushButton>("comUnInstall")->click();
  // Each launcher has two files, the desktop entry and its script, and both must go.
  for (const char* file : {"applications/tavicust-tavi.desktop", "tavicust/Tavi-client",
                           "applications/tavicust-taviq.desktop", "tavicust/TaviQ-client"})
    EXPECT_EQ(ReadBytes(data + "/" + file), "<missing>") << file;
  EXPECT_TRUE(stale->isHidden());
}

// A stale entry alone (the registry never heard of it: its prefix is gone) enables はずす of its
// frame, for the run path only for the kind it starts; はずす removes it and greys again.
TEST_F(RegistryWindowTest, AStaleEntryAloneEnablesItsUnregisterButton) {
  const std::string gone = install.exeDir.File("deleted prefix");
  const std::string data = std::string(std::getenv("XDG_DATA_HOME"));
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler({"Tavi", gone, "C:\\Tavi\\Tavi.exe"}, &previous));
  ASSERT_TRUE(AddDesktopLauncher({"TaviQ", gone, "C:\\Tavi\\TaviQ.exe"}));
  Start("cmbMail=0\r\ncmbApps=0\r\n");
  // する is enabled because the store holds no registration, はずす because of the stale entry.
  EXPECT_EQ(States("comMail"), "RU");
  EXPECT_EQ(States("comApps"), "R-");  // the stale launcher starts TaviQ
  Find<QComboBox>("cmbApps")->setCurrentIndex(1);
  EXPECT_EQ(States("comApps"), "RU");

  Button("comApps", 1)->click();
  EXPECT_EQ(ReadBytes(data + "/applications/tavicust-taviq.desktop"), "<missing>");
  EXPECT_EQ(States("comApps"), "R-");
  // Removing the launcher must not touch the stale mail entry.
  EXPECT_EQ(States("comMail"), "RU");
  Button("comMail", 1)->click();
  EXPECT_EQ(ReadBytes(data + "/applications/tavicust-mailto.desktop"), "<missing>");
  EXPECT_EQ(States("comMail"), "R-");
  EXPECT_TRUE(Find<QLabel>("lblStaleDesktop")->isHidden());
}

}  // namespace
