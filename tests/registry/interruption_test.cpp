// Mail registrations, unregistrations and resets killed after every change they make to the
// SQLite store, each followed by every next click a user can make: the previous handler
// comes back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "registry/killmatrix.h"
#include "support/tempdir.h"

namespace {

using namespace killmatrix;

// The store syncs every change to disk, and the matrix makes tens of thousands of them: on a
// memory file system (where there is one) it takes seconds rather than minutes. The store's
// transactions are the same on either.
std::string FastFolder() {
  const char* shm = "/dev/shm";
  return std::filesystem::is_directory(shm) && ::access(shm, W_OK | X_OK) == 0
             ? std::string(shm)
             : std::filesystem::temp_directory_path().string();
}

struct SqliteWorld {
  TempDir dir{FastFolder()};
  std::string path = dir.File("registry.sqlite");
  World world;
  StoreSnapshot before;
  int kept_ = 0;

  explicit SqliteWorld(bool fullHandler) {
    world.folder = dir.path() + "/Mail/";
    std::filesystem::create_directories(world.folder);
    world.open = [this] { return std::make_unique<SqliteRegistryStore>(path); };
    // A store never written has no file: that is kept as well.
    world.keep = [this]() -> std::function<void()> {
      if (!std::filesystem::exists(path)) return [this] { std::filesystem::remove(path); };
      std::string kept = dir.File("kept" + std::to_string(++kept_));
      std::filesystem::copy_file(path, kept);
      return [this, kept] {
        std::filesystem::copy_file(kept, path, std::filesystem::copy_options::overwrite_existing);
      };
    };
    world.reset = [this, fullHandler](RegistryStore& store) {
      std::filesystem::remove(path);
      if (fullHandler) PutHandler(store, FullPreviousHandler(kMailtoKey));
    };
    auto first = world.open();
    world.reset(*first);
    before = MailKeys(*first);
    if (fullHandler) {
      world.check = [this](RegistryStore& store, const std::string& where) {
        EXPECT_EQ(MailKeys(store), before) << where;
      };
    } else {
      // Nothing was there to save: the undo removes everything registering wrote, and every
      // key it made but the client key's parents when a kill fell between the client key's
      // deletion and theirs (they hold nothing then).
      world.check = [](RegistryStore& store, const std::string& where) {
        for (const auto& [key, values] : MailKeys(store)) {
          EXPECT_TRUE(values.empty()) << where << ": " << key << " keeps a value";
          if (key.rfind(kMailtoKey, 0) == 0) ADD_FAILURE() << where << ": " << key << " stays";
        }
      };
    }
  }
};

TEST(KilledRegistrationTest, EveryKillPointThenEveryNextClickGivesThePreviousHandlerBack) {
  for (bool fullHandler : {true, false}) {
    SCOPED_TRACE(fullHandler ? "full previous handler" : "no previous handler");
    SqliteWorld sqlite(fullHandler);
    RunMatrix(sqlite.world, EveryChange, FollowUps());
    if (HasFatalFailure()) return;
  }
}

TEST(KilledRegistrationTest, AnUndoKilledTwiceInARowStillGivesThePreviousHandlerBack) {
  // An unregistration cut short after its mark, part-way through the copies back, after the
  // backup was deleted and before the client key itself; then the click that finishes it cut
  // short at each of its own changes.
  SqliteWorld sqlite(true);
  const Phase& unregistration = Phases()[2];
  ASSERT_EQ(unregistration.cut, Act::Unregister);
  for (Act second : {Act::RegisterTaviQ, Act::Unregister, Act::Reset}) {
    RunTwoKills(sqlite.world, unregistration, {1, 4, 8, 17}, second, {Act::Unregister});
    if (HasFailure()) return;
  }
}

TEST(KilledRegistrationTest, AKilledUnregistrationKeepsTheBackupUntilEverythingIsPutBack) {
  // The fault this guards against: the backup deleted before the client key, and the next
  // registration of the other client taking the key left behind for one with a backup.
  SqliteWorld sqlite(true);
  auto store = sqlite.world.open();
  std::vector<std::string> errors;
  Perform(*store, sqlite.world.folder, "", Act::RegisterTavi, &errors);
  // The mark, six copies back (nothing was missing), then the tree: the backup key is the
  // first key deleted.
  DyingStore dying(*store, 1 + 6 + 1);
  EXPECT_THROW(Perform(dying, sqlite.world.folder, "", Act::Unregister, &errors), StoreDied);
  store = sqlite.world.open();
  EXPECT_FALSE(KeyExists(*store, HKEY_LOCAL_MACHINE, kMailBackupKey));
  std::int32_t type = -1;
  ReadValue(*store, HKEY_LOCAL_MACHINE, kMailClientKey, kUndoMarker, type);
  EXPECT_EQ(type, REG_SZ);
  ScriptedDialogs dialogs;
  MailRegistration mail(*store, dialogs, [&] { return sqlite.world.folder; });
  EXPECT_EQ(mail.Buttons(ClientKind::Tavi), (ButtonStates{false, true}));
  EXPECT_TRUE(mail.Buttons(ClientKind::TaviQ).unregisterEnabled);
  // The values were all back before the backup went: TaviQ's registration saves them anew.
  Perform(*store, sqlite.world.folder, "", Act::RegisterTaviQ, &errors);
  EXPECT_EQ(ReadValue(*store, HKEY_LOCAL_MACHINE, kMailBackupKey, "Name", type),
            std::string("Outlook Express") + '\0');
  ReadValue(*store, HKEY_LOCAL_MACHINE, kMailClientKey, kUndoMarker, type);
  EXPECT_EQ(type, -1);
  Perform(*store, sqlite.world.folder, "", Act::Unregister, &errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(MailKeys(*store), sqlite.before);
}

}  // namespace
