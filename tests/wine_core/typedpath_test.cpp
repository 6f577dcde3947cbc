// Typed folders: home folders, Windows paths through a fake prefix's drive links, relative
// Linux paths.
#include "wine/typedpath.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "support/envvar.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// <tmp>/pfx with c: -> ../drive_c, d: -> <tmp>/mail, z: -> /; a home and a current folder.
struct TypedPathTree {
  // The members build on one another in this order, and the constructor's body needs them all to
  // make the folders and links.
  TempDir tmp;
  std::string root = fs::canonical(tmp.path()).string();
  std::string prefix = root + "/pfx";
  std::string driveC = prefix + "/drive_c";
  TypedPathBase base{root + "/home", prefix, root + "/work"};
  TypedPathTree() {
    for (const char* dir :
         {"/pfx/dosdevices", "/pfx/drive_c/Program Files/Tavi", "/pfx/drive_c/Mail/TAVI",
          "/pfx/drive_c/Mail/tavi", "/pfx/drive_c/Mail/Other", "/mail/Tavi", "/home", "/work"})
      fs::create_directories(root + dir);
    // A relative link is resolved from dosdevices, the folder it lies in, so this one leads to the
    // prefix's own drive_c.
    fs::create_symlink("../drive_c", prefix + "/dosdevices/c:");
    fs::create_symlink(root + "/mail", prefix + "/dosdevices/d:");
    // This drive reaches the whole file system, including the prefix itself, which the case with
    // Backslashed makes use of.
    fs::create_symlink("/", prefix + "/dosdevices/z:");
  }
};

// Makes the Windows spelling of a Linux path: behind "z:", "/tmp/x" becomes "z:\tmp\x", which
// leads back to the same folder through the link to "/".
std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(TypedPathTest, FoldersTypedInEveryFormBecomeLinuxPaths) {
  TypedPathTree t;
  // "~name" is answered from the user database and not from the base's home, so the expected path
  // comes from the running user's own entry.
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  const std::string home = t.base.home;
  struct Case {
    std::string typed, path;
  } cases[] = {
      {"~", home},
      {"~/", home},
      {"~/Tavi/../Client/", home + "/Client"},
      {std::string("~") + me->pw_name + "/x", std::string(me->pw_dir) + "/x"},
      {"C:\\Program Files\\Tavi", t.driveC + "/Program Files/Tavi"},
      {"c:/program files/TAVI/", t.driveC + "/Program Files/Tavi"},
      {"C:\\PROGRAM FILES\\tavi\\", t.driveC + "/Program Files/Tavi"},
      {"C:", t.driveC},
      {"c:\\", t.driveC},
      {"C:Program Files", t.driveC + "/Program Files"},
      // ".." stops at the drive's root, as on Windows.
      {"C:\\..\\..\\Program Files\\.\\Tavi\\..\\Tavi", t.driveC + "/Program Files/Tavi"},
      // Of two names equal in any case, the exact one, else the smallest.
      {"C:\\Mail\\tavi", t.driveC + "/Mail/tavi"},
      {"C:\\Mail\\Tavi", t.driveC + "/Mail/TAVI"},
      {"C:\\MAIL\\other", t.driveC + "/Mail/Other"},
      // From the first missing name on, the names stay as typed.
      {"C:\\Program Files\\New Client\\TAVI", t.driveC + "/Program Files/New Client/TAVI"},
      {"D:\\tavi", t.root + "/mail/Tavi"},
      {"Z:\\", "/"},
      {"z:" + Backslashed(t.root) + "\\PFX\\Drive_C\\mail", t.driveC + "/Mail"},
      {"/", "/"},
      {"/usr/./share//doc/", "/usr/share/doc"},
      {"Client/Tavi", t.root + "/work/Client/Tavi"},
      {".", t.root + "/work"},
      {"../mail/", t.root + "/mail"},
  };
  // A path that resolves must leave the reason empty, since the reason is what marks a failure.
  for (const Case& c : cases) {
    const TypedPath r = ResolveTypedPath(c.typed, t.base);
    EXPECT_EQ(r.path, c.path) << c.typed;
    EXPECT_EQ(r.reason, "") << c.typed;
  }
}

TEST(TypedPathTest, WhatNamesNoFolderHereGivesTheReason) {
  TypedPathTree t;
  // Each of these copies changes one thing in the good base, so the reason can come from that
  // change alone.
  TypedPathBase noHome = t.base;
  noHome.home.clear();
  TypedPathBase noPrefix = t.base;
  noPrefix.winePrefix = t.root + "/nothing";
  TypedPathBase noDrives = t.base;  // a folder that is there but holds no drive links
  noDrives.winePrefix = t.root + "/work";
  struct Case {
    std::string typed;
    // The cases refer to the bases without copying them, so the bases are declared first and
    // outlive the table.
    const TypedPathBase& base;
    std::string reason, reasonJa;
  } cases[] = {
      {"", t.base, "no folder was given", "フォルダが指定されていません"},
      {"E:\\Tavi", t.base, "the Wine prefix " + t.prefix + " has no drive E:",
       "Wine のプレフィックス " + t.prefix + " にドライブ E: がありません"},
      {"C:\\Tavi", noPrefix, "the Wine prefix " + t.root + "/nothing does not exist",
       "Wine のプレフィックス " + t.root + "/nothing がありません"},
      {"C:\\Tavi", noDrives, "the Wine prefix " + t.root + "/work has no drive C:",
       "Wine のプレフィックス " + t.root + "/work にドライブ C: がありません"},
      {"\\\\server\\share\\Tavi", t.base, "a network path has no folder on this computer",
       "ネットワークパスはこのコンピュータのフォルダではありません"},
      {"\\Program Files\\Tavi", t.base, "a Windows path needs its drive letter",
       "Windows のパスにはドライブ文字が必要です"},
      {"~tavi-no-such-user/x", t.base, "there is no user named tavi-no-such-user",
       "ユーザー tavi-no-such-user はいません"},
      {"~/Tavi", noHome, "the home folder is not known", "ホームフォルダが分かりません"},
  };
  for (const Case& c : cases) {
    const TypedPath r = ResolveTypedPath(c.typed, c.base);
    // On failure the path is empty and the reason is given in both languages, each with the drive,
    // prefix or user concerned.
    EXPECT_EQ(r.path, "") << c.typed;
    EXPECT_EQ(r.reason, c.reason) << c.typed;
    EXPECT_EQ(r.reasonJa, c.reasonJa) << c.typed;
  }
}

// The environment is read anew at each call of FromEnvironment, so every step sets its variables
// first and asks afterwards.
TEST(TypedPathTest, TheEnvironmentGivesHomePrefixAndCurrentFolder) {
  TempDir tmp;
  EnvVar home("HOME", tmp.path());
  {
    // The slash at the end is dropped: "pfx/" is expected back as "pfx".
    EnvVar prefix("WINEPREFIX", tmp.File("pfx/"));
    const TypedPathBase base = TypedPathBase::FromEnvironment();
    EXPECT_EQ(base.home, tmp.path());
    EXPECT_EQ(base.winePrefix, tmp.File("pfx"));
    EXPECT_EQ(base.currentFolder, fs::current_path().string());
  }
  // Without WINEPREFIX the prefix is .wine in the home folder, which HOME still gives here.
  EnvVar noPrefix("WINEPREFIX", nullptr);
  EXPECT_EQ(TypedPathBase::FromEnvironment().winePrefix, tmp.File(".wine"));
  // Without HOME the home folder comes from the user database, looked up by the real user id.
  EnvVar noHome("HOME", nullptr);
  const passwd* me = ::getpwuid(::getuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(TypedPathBase::FromEnvironment().home, me->pw_dir);
}

}  // namespace
