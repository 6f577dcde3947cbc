// The start-up read of the registration buttons from a real prefix's registry files, with its
// wineserver ended, against the same read through the helper, in every registration state.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/unattendeddialogs.h"
#include "registry/registrationcontroller.h"
#include "registry/registrylayer.h"
#include "support/tempdir.h"
#include "wine/clientregistry.h"
#include "wine/wineenv.h"
#include "wine/wineregistry.h"
#include "wine/wineregistryfile.h"

namespace {

using ButtonRead = RegistrationController::ButtonRead;

// The first call tells the server to end and the second waits until it has. The server writes its
// registry to the prefix's files as it shuts down, so reading them before the wait is over could
// show an older state.
void EndWineServer() {
  RunInPrefix("wineserver", {"-k"});
  RunInPrefix("wineserver", {"-w"});
}

// The steps build on one another in one prefix, so their order matters. After each step the server
// is ended, the buttons are read from the files, and then the same buttons are read through the
// helper.
TEST(WineRegistryFilesTest, ButtonsFromTheFilesEqualButtonsThroughTheHelperInEveryState) {
  TempDir tmp;
  const std::string folder = TestPrefix() + "/drive_c/Program Files/Tavi Files/";
  std::filesystem::create_directories(folder);
  for (const char* exe : {"Tavi.exe", "TaviQ.exe"}) WriteBytes(folder + exe, "MZ");
  const ClientRegistryOptions options{tmp.File("unused.sqlite"), HelperPath()};
  UnattendedDialogs dialogs{MsgResult::No};

  // Clicks as the window makes them, through the helper.
  auto click = [&](bool mail, RegistrationAction action, ClientKind kind) {
    // A new store for each click, gone when the click returns, so none is still open when the
    // server is ended.
    ClientRegistry store([folder] { return folder; }, options);
    auto prefix = [&store] { return store.WinePrefix(); };
    store.StartBatch();
    auto source = [folder] { return folder; };
    return mail ? MailRegistration(store, dialogs, source, prefix).Click(action, kind)
                : AppPathRegistration(store, dialogs, source, prefix).Click(action, kind);
  };
  // Writes the undo marker straight into the mail client key, which gives the state of an
  // interrupted unregistration without having to interrupt one.
  auto markUndo = [&] {
    WineRegistryStore store(TestPrefix(), HelperPath());
    return WriteValue(store, HKEY_LOCAL_MACHINE, kMailClientKey, kUndoMarker, TextToBytes("1"),
                      REG_SZ);
  };
  // "other": the list shows the client that is not registered; "undoing": an unregistration
  // was cut short, which "はずす" finishes whichever client the list shows.
  const ButtonStates none{true, false}, registered{false, true}, other{true, false},
      undoing{true, true};
  // In each ButtonRead the mail buttons come first and the run path buttons second. With TaviQ as
  // mail program and a run path for Tavi alone, the lists on Tavi read {other, registered} and the
  // lists on TaviQ read {registered, none}.
  struct Step {
    const char* state;
    std::function<bool()> act;
    ButtonRead tavi, taviQ;  // the reads with both lists on Tavi, and both on TaviQ
  } steps[] = {
      {"nothing registered", [] { return true; }, {none, none}, {none, none}},
      {"Tavi as mail program",
       [&] { return click(true, RegistrationAction::Register, ClientKind::Tavi); },
       {registered, none},
       {other, none}},
      {"TaviQ as mail program",
       [&] { return click(true, RegistrationAction::Register, ClientKind::TaviQ); },
       {other, none},
       {registered, none}},
      {"run path of Tavi",
       [&] { return click(false, RegistrationAction::Register, ClientKind::Tavi); },
       {other, registered},
       {registered, none}},
      {"run paths of both",
       [&] { return click(false, RegistrationAction::Register, ClientKind::TaviQ); },
       {other, registered},
       {registered, registered}},
      {"an unregistration cut short", markUndo, {undoing, registered}, {registered, registered}},
      {"mail program removed",
       [&] { return click(true, RegistrationAction::Unregister, ClientKind::TaviQ); },
       {none, registered},
       {none, registered}},
      {"run paths removed",
       [&] {
         // Both run paths were registered by earlier steps, so both must go to reach the last
         // state; if the first removal fails, the second is not tried and the step fails.
         return click(false, RegistrationAction::Unregister, ClientKind::Tavi) &&
                click(false, RegistrationAction::Unregister, ClientKind::TaviQ);
       },
       {none, none},
       {none, none}},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(step.act()) << step.state;
    EndWineServer();
    // A server still running would make the start-up choice below take the helper, and the file
    // read would not be tested.
    ASSERT_FALSE(WineServerRunning(TestPrefix())) << step.state;
    // The window's choice: with no wineserver, the files.
    auto startup = StartupRegistryStore(folder, options);
    // The cast tells which kind of store was chosen; equal button states alone would not show it.
    ASSERT_NE(dynamic_cast<WineRegistryFileStore*>(startup.get()), nullptr) << step.state;
    // The folder argument goes unused, as the files are found through the prefix.
    RegistrationController::StoreFactory files = [&](const std::string&) {
      return WineRegistryFileStore::Open(TestPrefix());
    };
    RegistrationController::StoreFactory helper = [&](const std::string& f) {
      return std::make_unique<ClientRegistry>([f] { return f; }, options);
    };
    ButtonRead fromFiles[2], throughHelper[2];
    // Both kinds are read from the files before the helper is used at all, because a helper read
    // starts a wineserver and would spoil the check that follows.
    for (ClientKind kind : {ClientKind::Tavi, ClientKind::TaviQ})
      fromFiles[ComboIndex(kind)] =
          RegistrationController::ReadButtons(files, folder, dialogs, kind, kind);
    EXPECT_FALSE(WineServerRunning(TestPrefix())) << step.state;  // nothing started Wine
    for (ClientKind kind : {ClientKind::Tavi, ClientKind::TaviQ}) {
      const int k = ComboIndex(kind);
      throughHelper[k] = RegistrationController::ReadButtons(helper, folder, dialogs, kind, kind);
      // Two comparisons are needed: this one shows that both ways agree, the next that they agree
      // on the right answer.
      EXPECT_EQ(fromFiles[k], throughHelper[k]) << step.state << ", kind " << k;
      EXPECT_EQ(fromFiles[k], kind == ClientKind::Tavi ? step.tavi : step.taviQ)
          << step.state << ", kind " << k;
    }
    // While a wineserver runs, the start-up read asks it.
    WineRegistryStore live(TestPrefix(), HelperPath());
    // This read through the helper makes sure a server is up, which the two checks after it rely
    // on.
    ASSERT_TRUE(KeyExists(live, HKEY_LOCAL_MACHINE, "Software")) << step.state;
    EXPECT_TRUE(WineServerRunning(TestPrefix())) << step.state;
    EXPECT_NE(dynamic_cast<ClientRegistry*>(StartupRegistryStore(folder, options).get()), nullptr)
        << step.state;
  }
  // The folder lies in the test prefix, not under tmp, so it is removed by hand.
  std::filesystem::remove_all(folder);
}

// A system.reg that cannot be parsed is not guessed at: the helper answers.
TEST(WineRegistryFilesTest, AnUnreadableSystemRegFallsBackToTheHelper) {
  TempDir tmp;
  const std::string prefix = tmp.File("copy");
  std::filesystem::create_directories(prefix + "/drive_c/Tavi");
  std::filesystem::create_directories(prefix + "/dosdevices");
  // The target is relative to the dosdevices folder that holds the link, so it leads to drive_c of
  // the copy and not to that of the test prefix.
  std::filesystem::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
  std::string bytes = ReadBytes(TestPrefix() + "/system.reg");
  ASSERT_NE(bytes.find("WINE REGISTRY Version 2"), std::string::npos);
  const ClientRegistryOptions options{tmp.File("unused.sqlite"), HelperPath()};
  WriteBytes(prefix + "/system.reg", bytes);
  // The intact copy has to open as files first; that way the fallback below can come just from the
  // line added to it.
  EXPECT_NE(dynamic_cast<WineRegistryFileStore*>(
                StartupRegistryStore(prefix + "/drive_c/Tavi/", options).get()),
            nullptr);
  // The added line is a key header without its closing bracket, placed after content that parses,
  // so one bad line at the end is enough to refuse the whole file.
  WriteBytes(prefix + "/system.reg", bytes + "[Software\\\\Cut\n");
  EXPECT_EQ(WineRegistryFileStore::Open(prefix), nullptr);
  // Open reports the bad file with a null pointer, and the start-up choice turns that into a
  // ClientRegistry instead of passing the null on.
  EXPECT_NE(
      dynamic_cast<ClientRegistry*>(StartupRegistryStore(prefix + "/drive_c/Tavi/", options).get()),
      nullptr);
}

}  // namespace
