// Mail registrations, unregistrations and resets killed part-way in a real Wine prefix, through
// the helper, each followed by the user's next clicks in a new run: the previous handler comes
// back in the prefix's registry and as the desktop's mailto default.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/desktopentry.h"
#include "registry/killmatrix.h"
#include "support/tempdir.h"
#include "wine/clientregistry.h"
#include "wine/wineenv.h"

namespace {

using namespace killmatrix;

TEST(WineKilledRegistrationTest, KillsInEveryPhaseThenTheNextClicksGiveThePreviousHandlerBack) {
  TempDir tmp;
  const std::string folder = TestPrefix() + "/drive_c/Program Files/Tavi Kill/";
  std::filesystem::create_directories(folder);
  const std::string mimeBefore =
      "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop;\n";
  std::filesystem::create_directories(std::filesystem::path(MimeAppsListPath()).parent_path());

  World world;
  world.folder = folder;
  world.winePrefix = TestPrefix();
  world.open = [&] {
    auto registry = std::make_unique<ClientRegistry>(
        [folder] { return folder; },
        ClientRegistryOptions{tmp.File("unused.sqlite"), HelperPath()});
    EXPECT_EQ(registry->WinePrefix(), TestPrefix());
    return registry;
  };
  world.reset = [&](RegistryStore& store) {
    DeleteKeyTree(store, HKEY_LOCAL_MACHINE, kMailClientKey);
    PutHandler(store, FullPreviousHandler(kMailtoKey));
    WriteBytes(MimeAppsListPath(), mimeBefore);
  };
  StoreSnapshot before;
  {
    auto store = world.open();
    world.reset(*store);
    before = MailKeys(*store);
  }
  world.check = [&](RegistryStore& store, const std::string& where) {
    EXPECT_EQ(MailKeys(store), before) << where;
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), mimeBefore) << where;
    EXPECT_FALSE(std::filesystem::exists(DesktopApplicationsFolder() + "/" + kMailHandlerEntry))
        << where;
  };
  // Each run starts Wine's helper anew: a few kill points of every phase, among them the
  // first change and the last.
  RunMatrix(world,
            [](int changes) {
              return std::vector<int>{1, changes / 2, changes - 1};
            },
            {{Act::Unregister}, {Act::RegisterTaviQ, Act::Unregister}, {Act::Reset}});
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(std::filesystem::exists(tmp.File("unused.sqlite")));
}

}  // namespace
