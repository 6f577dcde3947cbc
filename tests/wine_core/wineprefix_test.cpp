// The Wine prefix of a client folder and the Windows form of paths on a fake prefix tree.
#include "wine/wineprefix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/envvar.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// <tmp>/pfx with c: -> ../drive_c, d: -> <tmp>/mail (absolute), z: -> /, and a device link
// that is no drive.
struct FakePrefix {
  // The paths are used as TempDir gives them, with no links resolved; a test that expects resolved
  // paths has to call canonical itself.
  TempDir tmp;
  std::string prefix = tmp.File("pfx");
  std::string mail = tmp.File("mail");
  FakePrefix() {
    fs::create_directories(prefix + "/dosdevices");
    fs::create_directories(prefix + "/drive_c/Program Files/Tavi");
    fs::create_directories(mail + "/Tavi");
    fs::create_symlink("../drive_c", prefix + "/dosdevices/c:");
    fs::create_symlink(mail, prefix + "/dosdevices/d:");
    fs::create_symlink("/", prefix + "/dosdevices/z:");
    // Lies among the drive links but has no drive letter, so it must not appear in the list of
    // drives.
    fs::create_symlink("/dev/ttyS0", prefix + "/dosdevices/com1");
  }
};

TEST(WinePrefixTest, AClientBelowAPrefixBelongsToItElseToTheDefaultPrefix) {
  FakePrefix f;
  // The prefix is found from the folder's place in the tree, with or without a trailing slash, and
  // drive_c itself counts as inside.
  EXPECT_EQ(WinePrefixOf(f.prefix + "/drive_c/Program Files/Tavi/"), f.prefix);
  EXPECT_EQ(WinePrefixOf(f.prefix + "/drive_c"), f.prefix);
  {
    EnvVar prefix("WINEPREFIX", f.tmp.File("other/"));
    // The mail folder can be reached through d: of the fake prefix but does not lie below it, so
    // the variable decides. The folder it names need not exist.
    EXPECT_EQ(WinePrefixOf(f.mail + "/Tavi/"), f.tmp.File("other"));
    // A prefix of its own wins over the variable.
    EXPECT_EQ(WinePrefixOf(f.prefix + "/drive_c/Program Files/Tavi/"), f.prefix);
  }
  EnvVar noPrefix("WINEPREFIX", nullptr);
  EnvVar home("HOME", f.tmp.path());
  EXPECT_EQ(WinePrefixOf(f.mail + "/Tavi/"), f.tmp.File(".wine"));
}

TEST(WinePrefixTest, WindowsFormsThroughTheNearestDrive) {
  FakePrefix f;
  struct Case {
    // A trailing slash comes back as a trailing backslash, and a path without one gets none. The
    // root of a drive is the exception: "drive_c" gives "C:\" either way.
    std::string path, form;
  } cases[] = {
      {f.prefix + "/drive_c/Program Files/Tavi/", "C:\\Program Files\\Tavi\\"},
      {f.prefix + "/drive_c/Program Files/Tavi/Tavi.exe", "C:\\Program Files\\Tavi\\Tavi.exe"},
      {f.prefix + "/drive_c/", "C:\\"},
      {f.prefix + "/drive_c", "C:\\"},
      // The client's own drive, not z:, although / holds everything.
      {f.mail + "/Tavi/", "D:\\Tavi\\"},
      // Through a link and through "..", the same folder.
      {f.prefix + "/dosdevices/c:/Program Files/../Program Files/Tavi/",
       "C:\\Program Files\\Tavi\\"},
      {"/usr/bin/", "Z:\\usr\\bin\\"},
      {"/", "Z:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsPathIn(f.prefix, c.path), c.form) << c.path;
}

TEST(WinePrefixTest, APathOutsideEveryDriveHasNoWindowsForm) {
  FakePrefix f;
  // z: leads to / and would give every absolute path a Windows form.
  fs::remove(f.prefix + "/dosdevices/z:");
  EXPECT_EQ(WindowsPathIn(f.prefix, "/usr/bin/"), std::nullopt);
  EXPECT_EQ(WindowsPathIn(f.prefix, "relative/Tavi/"), std::nullopt);
  EXPECT_EQ(WindowsPathIn(f.tmp.File("nothing"), f.mail + "/Tavi/"), std::nullopt);
  // d: still works after z: is gone, so the missing answers above come from the paths and the
  // prefix, not from a broken tree.
  EXPECT_EQ(WindowsPathIn(f.prefix, f.mail + "/Tavi/"), "D:\\Tavi\\");
}

TEST(WinePrefixTest, TheDrivesAreTheLetterLinksInLetterOrderWithTheirTargetsResolved) {
  FakePrefix f;
  // Begins like the c: drive but has a second colon; it must not give a second entry for c.
  fs::create_symlink("../drive_c", f.prefix + "/dosdevices/c::");
  fs::create_directory(f.prefix + "/dosdevices/e:");  // a folder, not a link
  std::vector<std::pair<char, std::string>> drives;
  for (const WineDrive& d : WineDrives(f.prefix)) drives.emplace_back(d.letter, d.root);
  // The drive roots have their links resolved, so the expected paths need the same.
  const std::string tmp = fs::canonical(f.tmp.path()).string();
  const std::vector<std::pair<char, std::string>> expected = {
      {'c', tmp + "/pfx/drive_c"}, {'d', tmp + "/mail"}, {'z', "/"}};
  EXPECT_EQ(drives, expected);
  // A prefix that does not exist gives an empty list and no error.
  EXPECT_TRUE(WineDrives(f.tmp.File("nothing")).empty());
}

TEST(WinePrefixTest, APrefixIsUsableOnceWineHasWrittenItsRegistry) {
  FakePrefix f;
  // dosdevices and drive_c are there already, which shows that the folders alone do not make a
  // prefix usable.
  EXPECT_FALSE(WinePrefixUsable(f.prefix));
  EXPECT_FALSE(WinePrefixUsable(f.tmp.File("nothing")));
  WriteBytes(f.prefix + "/system.reg", "WINE REGISTRY Version 2\n");
  EXPECT_TRUE(WinePrefixUsable(f.prefix));
}

// Debian's wine64 package brings only the loader; `wine` comes with the package wine.
TEST(WinePrefixTest, WineOnPathElseDebiansLoader) {
  TempDir tmp;
  fs::create_directories(tmp.File("bin"));
  {
    // The only folder on PATH is still empty, so a wine installed on the computer cannot be picked
    // up.
    EnvVar path("PATH", tmp.File("bin"));
    ASSERT_EQ(::access("/usr/lib/wine/wine64", X_OK), 0) << "the wine64 package is missing";
    EXPECT_EQ(WineLoader(), "/usr/lib/wine/wine64");
    // Set but empty, the variable means that there is no loader, even though wine64 was found a
    // line before.
    EnvVar none("TAVICUST_WINE_LOADER", "");
    EXPECT_EQ(WineLoader(), "");
  }
  WriteBytes(tmp.File("bin/wine"), "#!/bin/sh\n");
  // The file must be executable to count as a program on PATH.
  fs::permissions(tmp.File("bin/wine"), fs::perms::owner_all);
  EnvVar path("PATH", tmp.File("bin"));
  // With a wine on PATH, it is preferred to the loader in /usr/lib/wine, which is still installed.
  EXPECT_EQ(WineLoader(), tmp.File("bin/wine"));
}

}  // namespace
