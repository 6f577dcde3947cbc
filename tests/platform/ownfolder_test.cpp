// Where the own settings file goes: beside the executable or in the user's configuration folder.
#include "platform/ownfolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/envvar.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

TEST(OwnFilesFolder, BesideAWritableExecutableFolderElseInTheConfigFolder) {
  TempDir exe, config;
  EnvVar xdg("XDG_CONFIG_HOME", config.path());
  const std::string mine = config.path() + "/tavicust";
  struct Case {
    std::string exeFolder, expected;
  } cases[] = {
      {exe.path(), exe.path()},         // a source build or a portable copy
      {"/usr/lib/tavicust", mine},      // installed: never below /usr, even for root
      {"/usr", mine},                   //
      {exe.path() + "/missing", mine},  // a folder that cannot be written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exeFolder);
    EXPECT_EQ(OwnFilesFolder(c.exeFolder), c.expected);
  }
  // Created on demand, private to the user.
  ASSERT_TRUE(fs::is_directory(mine));
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
  // A folder whose name only starts like /usr is not below it.
  const std::string lookalike = exe.path() + "/usrx";
  fs::create_directories(lookalike);
  EXPECT_EQ(OwnFilesFolder(lookalike), lookalike);
}

TEST(OwnFilesFolder, ConfigFolderFromXdgConfigHomeElseHome) {
  TempDir home, config;
  EnvVar h("HOME", home.path());
  {
    EnvVar xdg("XDG_CONFIG_HOME", config.path());
    EXPECT_EQ(UserConfigFolder(), config.path());
  }
  // A relative or empty XDG_CONFIG_HOME is ignored, as the base directory rules say.
  for (const char* value : {"relative/config", "", static_cast<const char*>(nullptr)}) {
    EnvVar xdg("XDG_CONFIG_HOME", value);
    EXPECT_EQ(UserConfigFolder(), home.path() + "/.config");
    EXPECT_EQ(OwnFilesFolder("/usr/lib/tavicust"), home.path() + "/.config/tavicust");
  }
  EXPECT_TRUE(fs::is_directory(home.path() + "/.config/tavicust"));
}
