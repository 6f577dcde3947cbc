// The registration controls on a widget tree: button states after every step, and the reset.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/helpers.h"
#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "registry/registrationcontroller.h"
#include "registry/registrylayer.h"
#include "registry/regtest.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

namespace {

// Drives a RegistrationController through QComboBox and QPushButton widgets, then checks which
// buttons are enabled, which messages were shown and what the registry store holds. For each test
// the fixture makes a temporary store and a client folder with two stub executables, and SetUp
// connects them and the widgets to a controller. A test selects an entry, sets a scripted answer
// where the mail registration asks a question, clicks, and reads the result through Mail(), Apps()
// and MessageTexts(). The store is inspected, and its faults switched on, through reg, which
// points at the object the controller was given.
constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;

// Member order matters here: storePath and folder are built from dir, and the widget initialisers
// parent their widgets to window, so dir and window must be declared before them.
class ControllerTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string storePath = dir.File("registry.sqlite");
  // File names are appended directly, so the trailing slash is required. The controller's folder
  // callback returns this member's current value, so a test can reassign it after SetUp.
  std::string folder = dir.path() + "/Mail/";
  ScriptedDialogs dialogs;
  QWidget window;
  QComboBox* cmbMail = Combo("cmbMail");
  QComboBox* cmbApps = Combo("cmbApps");
  QPushButton* comMail0 = Button(pages::Indexed("comMail", 0));
  QPushButton* comMail1 = Button(pages::Indexed("comMail", 1));
  QPushButton* comApps0 = Button(pages::Indexed("comApps", 0));
  QPushButton* comApps1 = Button(pages::Indexed("comApps", 1));
  QPushButton* comUnInstall = Button("comUnInstall");
  // Not owned: SetUp moves the store into the controller and keeps only this pointer for looking
  // at it and injecting faults.
  FaultStore* reg = nullptr;
  RegistrationController* controller = nullptr;

  QComboBox* Combo(const char* name) {
    auto* box = new QComboBox(&window);
    box->setObjectName(name);
    box->addItems({"Tavi", "TaviQ"});
    // Adding items to an empty combo box selects the first one. Going back to -1 makes a test's
    // later setCurrentIndex(0) a real change that emits a signal.
    box->setCurrentIndex(-1);
    return box;
  }
  QPushButton* Button(const QString& name) {
    auto* b = new QPushButton(&window);
    // SetUp finds the widget again by this name, so it must match the name passed to Control
    // there.
    b->setObjectName(name);
    return b;
  }
  void SetUp() override {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "Tavi.exe", "MZ");
    WriteBytes(folder + "TaviQ.exe", "MZ");
    auto store = std::make_unique<FaultStore>(storePath);
    // Taken before std::move below, which leaves store empty.
    reg = store.get();
    RegistrationControls controls;
    controls.cmbMail = Control<QComboBox>(&window, "cmbMail");
    controls.cmbApps = Control<QComboBox>(&window, "cmbApps");
    for (int k = 0; k < 2; ++k) {
      controls.comMail[k] = Control<QPushButton>(&window, pages::Indexed("comMail", k));
      controls.comApps[k] = Control<QPushButton>(&window, pages::Indexed("comApps", k));
    }
    controls.comUnInstall = comUnInstall;
    controller = new RegistrationController(
        &window, std::move(store), dialogs, [this] { return folder; }, controls);
  }
  // "する" and "はずす" of a frame as a two-letter picture: R = register enabled,
  // U = unregister enabled, '-' = disabled.
  static std::string States(QPushButton* doButton, QPushButton* undoButton) {
    return std::string(doButton->isEnabled() ? "R" : "-") + (undoButton->isEnabled() ? "U" : "-");
  }
  std::string Mail() const { return States(comMail0, comMail1); }
  std::string Apps() const { return States(comApps0, comApps1); }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& c : dialogs.Messages()) out.push_back(c.text);
    return out;
  }
};

// Both kinds share one mail client key, so at most one counts as registered: registering TaviQ
// takes Tavi's place, and a single unregistration removes the key altogether.
TEST_F(ControllerTest, MailButtonsAfterEveryStep) {
  controller->cmbMail_Click();  // start-up's final Click with nothing selected
  EXPECT_EQ(Mail(), "--");
  cmbMail->setCurrentIndex(0);
  EXPECT_EQ(Mail(), "R-");

  // Set before the click because the registration, with its question, has finished by the time
  // click() returns.
  dialogs.Answer(MsgResult::No);
  comMail0->click();
  EXPECT_EQ(Mail(), "-U");
  cmbMail->setCurrentIndex(1);  // "Tavi.exe" registered: TaviQ is not
  EXPECT_EQ(Mail(), "R-");

  dialogs.Answer(MsgResult::No);
  comMail0->click();
  EXPECT_EQ(Mail(), "-U");
  cmbMail->setCurrentIndex(0);  // "TaviQ.exe" counts for TaviQ only
  EXPECT_EQ(Mail(), "R-");
  cmbMail->setCurrentIndex(1);

  comMail1->click();
  EXPECT_EQ(Mail(), "R-");
  EXPECT_FALSE(KeyExists(*reg, HKLM, kMailClientKey));
  EXPECT_EQ(MessageTexts().back(), "完了");
}

TEST_F(ControllerTest, CancelAndFailureLeaveTheButtonsAsTheyWere) {
  cmbMail->setCurrentIndex(0);
  dialogs.Answer(MsgResult::Cancel);
  comMail0->click();
  EXPECT_EQ(Mail(), "R-");

  reg->failSetNumber = 1;  // the first registration write (nothing to back up)
  dialogs.Answer(MsgResult::No);
  comMail0->click();
  EXPECT_EQ(Mail(), "R-");
  EXPECT_EQ(MessageTexts().back(),
            "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります");
  // The failed write left no client key behind, so no kind counts as registered.
  cmbMail->setCurrentIndex(1);
  EXPECT_EQ(Mail(), "R-");
}

// A start-up read that fails on its thread in any way (memory running out over a damaged
// registry file, the stale-entry look failing) ends neither the program nor the buttons'
// answer: the window reads them itself.
TEST_F(ControllerTest, AStartUpReadThatFailsLeavesTheButtonsToTheWindowsOwnRead) {
  // Tavi is registered first so that the expected "-U" differs both from the held "--" and from
  // the "R-" of an unregistered client. Only a successful read of the store can produce it.
  dialogs.Answer(MsgResult::No);
  cmbMail->setCurrentIndex(0);
  comMail0->click();
  ASSERT_EQ(Mail(), "-U");
  struct Case {
    const char* what;
    std::function<void()> read, scan;
  } cases[] = {
      {"memory runs out in the read", [] { throw std::bad_alloc(); }, [] {}},
      {"the read fails", [] { throw std::runtime_error("damaged"); }, [] {}},
      {"the stale-entry look fails", [] {}, [] { throw std::bad_alloc(); }},
  };
  for (const Case& c : cases) {
    controller->WatchStaleDesktopEntries([&c] {
      c.scan();
      return std::vector<OwnDesktopEntry>{};
    });
    // The opener gets its own copy of the path and opens a second FaultStore on the same database
    // file, rather than using the controller's store or the fixture's member.
    const std::string path = storePath;
    controller->HoldUntilBackgroundRefresh([&c, path](const std::string&) {
      c.read();
      return std::unique_ptr<RegistryStore>(std::make_unique<FaultStore>(path));
    });
    cmbApps->setCurrentIndex(0);
    controller->RefreshInBackground();
    EXPECT_EQ(Mail(), "--") << c.what;  // held until the answer
    // Waiting this way keeps the event loop running, so that an answer queued for the window's
    // thread can be delivered. It gives up after 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller->Settled(); }, 20000)) << c.what;
    EXPECT_EQ(Mail(), "-U") << c.what;
    EXPECT_EQ(Apps(), "R-") << c.what;
    EXPECT_TRUE(controller->StaleDesktopEntries().empty()) << c.what;
  }
}

// Only the missing client is affected: with TaviQ.exe gone, index 1 gives "--" in both frames
// while index 0 still offers registration.
TEST_F(ControllerTest, MissingExecutableKeepsRegisterDisabled) {
  ASSERT_EQ(unlink((folder + "TaviQ.exe").c_str()), 0);
  cmbMail->setCurrentIndex(1);
  cmbApps->setCurrentIndex(1);
  EXPECT_EQ(Mail(), "--");
  EXPECT_EQ(Apps(), "--");
  cmbApps->setCurrentIndex(0);
  EXPECT_EQ(Apps(), "R-");
}

// Unlike the mail client key, each executable has its own key under kAppPathsKey. Both can be
// registered at once, and removing TaviQ's leaves Tavi at "-U". No answer is scripted, and each of
// the three clicks shows just its completion message.
TEST_F(ControllerTest, RunPathButtonsAfterEveryStep) {
  controller->cmbApps_Click();
  EXPECT_EQ(Apps(), "--");
  cmbApps->setCurrentIndex(0);
  EXPECT_EQ(Apps(), "R-");
  comApps0->click();
  EXPECT_EQ(Apps(), "-U");
  cmbApps->setCurrentIndex(1);  // Tavi's key stays in place
  EXPECT_EQ(Apps(), "R-");
  comApps0->click();
  EXPECT_EQ(Apps(), "-U");
  comApps1->click();
  EXPECT_EQ(Apps(), "R-");
  cmbApps->setCurrentIndex(0);
  EXPECT_EQ(Apps(), "-U");
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"完了", "完了", "完了"}));
}

TEST_F(ControllerTest, FolderIsReadAtEveryClick) {
  cmbApps->setCurrentIndex(0);
  const std::string other = dir.path() + "/Other/";
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  WriteBytes(other + "Tavi.exe", "MZ");
  // Changed after the selection and with no further selection before the click, so the new path
  // can reach the registry only if the click itself asks for the folder. Both folders hold a
  // Tavi.exe, so the stored value tells which was used.
  folder = other;
  comApps0->click();
  std::int32_t type = -1;
  // The stored data includes the string's terminating NUL, so the expected value needs one too.
  EXPECT_EQ(ReadValue(*reg, HKLM, std::string(kAppPathsKey) + "\\Tavi.exe", "", type),
            other + "Tavi.exe" + '\0');
}

TEST_F(ControllerTest, ResetUndoesEverythingAndShowsOnlyItsMessage) {
  ASSERT_TRUE(WriteValue(*reg, HKLM, kMailKey, "", "Outlook Express", REG_SZ));
  ASSERT_TRUE(WriteValue(*reg, HKLM, kMailtoKey, "", "URL:MailTo Protocol", REG_SZ));
  StoreSnapshot before = Snapshot(*reg);
  cmbMail->setCurrentIndex(1);
  dialogs.Answer(MsgResult::No);
  comMail0->click();
  cmbApps->setCurrentIndex(0);
  comApps0->click();
  cmbApps->setCurrentIndex(1);
  comApps0->click();
  EXPECT_EQ(Mail(), "-U");
  EXPECT_EQ(Apps(), "-U");
  // Drops the messages of the three registrations, so the count of one below covers the reset
  // alone.
  dialogs.Clear();

  comUnInstall->click();
  StoreSnapshot after = Snapshot(*reg);
  // The mailto key loses the values and the keys the registration wrote where it had none.
  EXPECT_EQ(after[kMailtoKey], before[kMailtoKey]);
  for (const char* sub : {"\\DefaultIcon", "\\shell"})
    EXPECT_FALSE(after.count(kMailtoKey + std::string(sub))) << sub;
  // Indexing a snapshot adds an empty entry for an absent key, so these lines compare values only.
  // Presence is tested with count().
  for (const char* k : {"", "Software", "Software\\Clients", "Software\\CLASSES"}) {
    EXPECT_EQ(after[k], before[k]) << k;
  }
  EXPECT_FALSE(after.count(kMailClientKey));
  EXPECT_FALSE(after.count(std::string(kAppPathsKey) + "\\Tavi.exe"));
  EXPECT_FALSE(after.count(std::string(kAppPathsKey) + "\\TaviQ.exe"));
  EXPECT_EQ(after[kMailKey], before[kMailKey]);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "元に戻しました");
  EXPECT_EQ(dialogs.calls[0].title, MakeTitle("成功"));
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Information);
  // TaviQ is still selected in both boxes; the reset refreshes the buttons without a new
  // selection.
  EXPECT_EQ(Mail(), "R-");
  EXPECT_EQ(Apps(), "R-");
}

TEST_F(ControllerTest, ResetWithNothingRegisteredChangesNothing) {
  ASSERT_TRUE(WriteValue(*reg, HKLM, "Software\\Other", "v", "x", REG_SZ));
  StoreSnapshot before = Snapshot(*reg);
  comUnInstall->click();
  // Compares the whole store, including the unrelated key written above, so any stray write or
  // deletion would show.
  EXPECT_EQ(Snapshot(*reg), before);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"元に戻しました"});
}

TEST_F(ControllerTest, ResetGoesOnPastAFailedDeletion) {
  cmbApps->setCurrentIndex(0);
  comApps0->click();
  cmbApps->setCurrentIndex(1);
  comApps0->click();
  dialogs.Clear();
  // Switched on only after both run paths are registered. The reset then fails once for each of
  // the two keys, giving two error boxes, while the mail part has nothing to delete and shows
  // none. The closing message still follows.
  reg->failDeletes = true;
  comUnInstall->click();
  const std::string failed =
      "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります";
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{failed, failed, "元に戻しました"}));
  EXPECT_EQ(dialogs.Messages()[0].title, MakeTitle("Error"));
  EXPECT_EQ(Apps(), "-U");  // failed calls do not refresh
}

}  // namespace
