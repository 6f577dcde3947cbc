// The desktop's view of the registrations: mimeapps.list edits byte for byte, Exec quoting,
// and the entries and scripts written into temporary XDG folders.
#include "desktop/desktopentry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "support/envvar.h"
#include "support/tempdir.h"

namespace {

const std::string kOurs = "tavicust-mailto.desktop;";
// What a registration puts first into a file that has no [Removed Associations] section.
const std::string kHideWine =
    "[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;\n";

TEST(MimeAppsTest, SettingTheDefaultTouchesItsOwnLineOnly) {
  const std::string others =
      "[Added Associations]\r\nx-scheme-handler/mailto=evolution.desktop;\r\n";
  struct Case {
    const char* what;
    std::string before, after, restored;
  } cases[] = {
      {"no file", "", "[Default Applications]\nx-scheme-handler/mailto=" + kOurs + "\n",
       "[Default Applications]\n"},
      {"replaced in place, CR LF and the other lines kept",
       "# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\n"
       "x-scheme-handler/mailto = thunderbird.desktop;\r\nimage/png=eog.desktop\r\n" +
           others,
       "# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\n"
       "x-scheme-handler/mailto=" +
           kOurs + "\r\nimage/png=eog.desktop\r\n" + others,
       "# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\n"
       "x-scheme-handler/mailto=thunderbird.desktop;\r\nimage/png=eog.desktop\r\n" +
           others},
      {"added after the section's last key, before its trailing comment",
       "[Default Applications]\ntext/html=firefox.desktop\n\n# end\n[Other]\na=b",
       "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/mailto=" + kOurs +
           "\n\n# end\n[Other]\na=b",
       "[Default Applications]\ntext/html=firefox.desktop\n\n# end\n[Other]\na=b"},
      {"the mailto key of another section is not the default", others,
       others + "[Default Applications]\nx-scheme-handler/mailto=" + kOurs + "\n",
       others + "[Default Applications]\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithMimeAppsDefault(c.before, kMailtoMime, kOurs), c.after) << c.what;
    EXPECT_EQ(MimeAppsDefault(c.after, kMailtoMime), kOurs) << c.what;
    EXPECT_EQ(WithMimeAppsDefault(c.after, kMailtoMime, MimeAppsDefault(c.before, kMailtoMime)),
              c.restored)
        << c.what;
  }
  EXPECT_EQ(
      MimeAppsDefault("[Default Applications]\nx-scheme-handler/mailto= a.desktop \n", kMailtoMime),
      "a.desktop");
  EXPECT_EQ(MimeAppsDefault("[Default Applications]\n", kMailtoMime), std::nullopt);
}

TEST(DesktopExecTest, ArgumentsAreQuotedByTheEntryRules) {
  EXPECT_EQ(DesktopExecArgument("/usr/bin/wine"), "/usr/bin/wine");
  EXPECT_EQ(DesktopExecArgument("/home/u/My Mail/run"), "\"/home/u/My Mail/run\"");
  EXPECT_EQ(DesktopExecArgument("/a b/$x\"y`z\\w"), "\"/a b/\\\\$x\\\\\"y\\\\`z\\\\\\\\w\"");
  EXPECT_EQ(DesktopExecArgument("/a/100%"), "/a/100%%");
}

class DesktopFilesTest : public ::testing::Test {
 protected:
  TempDir home;
  EnvVar homeVar{"HOME", home.path()};
  EnvVar data{"XDG_DATA_HOME", home.File("data")};
  EnvVar config{"XDG_CONFIG_HOME", home.File("config")};
  ClientLaunch client{"TaviQ", "/tmp/my prefix", "C:\\Program Files\\Tavi\\TaviQ.exe"};
};

TEST_F(DesktopFilesTest, TheMailHandlerEntryIsValidAndItsRemovalRestoresTheFile) {
  const std::string list =
      "[Default Applications]\ntext/html=firefox.desktop\n"
      "x-scheme-handler/mailto=thunderbird.desktop;\n";
  std::filesystem::create_directories(home.File("config"));
  WriteBytes(MimeAppsListPath(), list);
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  EXPECT_EQ(previous, "thunderbird.desktop;");
  EXPECT_EQ(ReadBytes(MimeAppsListPath()), kHideWine +
                                               "[Default Applications]\ntext/html=firefox.desktop\n"
                                               "x-scheme-handler/mailto=" +
                                               kOurs + "\n");
  std::string entry = DesktopApplicationsFolder() + "/tavicust-mailto.desktop";
  std::string text = ReadBytes(entry);
  EXPECT_NE(text.find("\nMimeType=x-scheme-handler/mailto;\n"), std::string::npos);
  EXPECT_NE(text.find("\nNoDisplay=true\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=" + home.File("data") + "/tavicust/mailto-client %u\n"),
            std::string::npos);
  std::string script = ReadBytes(home.File("data") + "/tavicust/mailto-client");
  // The loader is looked up when the entry runs: Debian's wine64 alone has no `wine` command.
  EXPECT_NE(script.find("\nwine=$(command -v wine || echo /usr/lib/wine/wine64)\n"
                        "WINEPREFIX='/tmp/my prefix' WINEDEBUG=-all LANG=ja_JP.UTF-8 "
                        "LC_ALL=ja_JP.UTF-8 exec \"$wine\" 'C:\\Program Files\\Tavi\\TaviQ.exe' "
                        "\"$@\"\n"),
            std::string::npos);
  if (!FindOnPath("desktop-file-validate").empty()) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  }

  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
  EXPECT_EQ(ReadBytes(MimeAppsListPath()), list);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(std::filesystem::exists(home.File("data") + "/tavicust/mailto-client"));
}

TEST_F(DesktopFilesTest, WithoutAPreviousDefaultTheFileGoesAgainAndLaunchersComeAndGo) {
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  EXPECT_EQ(previous, std::nullopt);
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
  EXPECT_FALSE(std::filesystem::exists(MimeAppsListPath()));

  ASSERT_TRUE(AddDesktopLauncher(client));
  std::string entry = DesktopApplicationsFolder() + "/tavicust-taviq.desktop";
  std::string text = ReadBytes(entry);
  EXPECT_NE(text.find("\nName=TaviQ\n"), std::string::npos);
  EXPECT_EQ(text.find("NoDisplay"), std::string::npos);
  if (!FindOnPath("desktop-file-validate").empty()) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  }
  ASSERT_TRUE(RemoveDesktopLauncher("TaviQ"));
  EXPECT_FALSE(std::filesystem::exists(entry));
}

// The folders a registration creates in the user's data and configuration folders are private.
TEST_F(DesktopFilesTest, TheFoldersARegistrationCreatesAreTheUsersAlone) {
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  ASSERT_TRUE(AddDesktopLauncher(client));
  for (const std::string& folder : {home.File("data"), home.File("data/applications"),
                                    home.File("data/tavicust"), home.File("config")}) {
    SCOPED_TRACE(folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  ASSERT_TRUE(RemoveDesktopLauncher("TaviQ"));
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
}

// Wine writes wine-protocol-mailto.desktop for a prefix whose mailto class names a program, as
// our registration makes it do. The registration lists it under [Removed Associations] and the
// undo lists it no more, each time giving back the user's own lines byte for byte; a line the
// user wrote stays. (The empty [Default Applications] section a registration added stays, as
// after every undo.)
TEST_F(DesktopFilesTest, WinesOwnMailtoEntryIsHiddenWhileRegisteredAndOfferedAgainAfter) {
  const std::string head = "[Default Applications]\nx-scheme-handler/mailto=" + kOurs + "\n";
  const std::string emptyDefaults = "[Default Applications]\n";
  struct Case {
    const char* what;
    std::optional<std::string> before;
    std::string registered, restored;
  } cases[] = {
      {"no file", std::nullopt, kHideWine + head, "<missing>"},
      {"a file without a last line end", "[Added Associations]\ntext/plain=a.desktop;",
       kHideWine + "[Added Associations]\ntext/plain=a.desktop;\n" + head,
       "[Added Associations]\ntext/plain=a.desktop;\n" + emptyDefaults},
      {"a default of another program",
       "[Default Applications]\nx-scheme-handler/mailto=evolution.desktop;\n", kHideWine + head,
       "[Default Applications]\nx-scheme-handler/mailto=evolution.desktop;\n"},
      {"another program hidden before",
       "[Removed Associations]\r\nx-scheme-handler/mailto=evolution.desktop;\r\n",
       "[Removed Associations]\r\nx-scheme-handler/mailto=evolution.desktop;"
       "wine-protocol-mailto.desktop;\r\n" +
           head,
       "[Removed Associations]\r\nx-scheme-handler/mailto=evolution.desktop;\r\n" + emptyDefaults},
      {"other removals before", "[Removed Associations]\ntext/html=x.desktop;\n",
       "[Removed Associations]\ntext/html=x.desktop;\nx-scheme-handler/mailto="
       "wine-protocol-mailto.desktop;\n" +
           head,
       "[Removed Associations]\ntext/html=x.desktop;\n" + emptyDefaults},
      {"hidden by the user before", kHideWine, kHideWine + head, kHideWine + emptyDefaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(MimeAppsListPath());
    if (c.before) {
      std::filesystem::create_directories(home.File("config"));
      WriteBytes(MimeAppsListPath(), *c.before);
    }
    std::optional<std::string> previous, again;
    ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), c.registered);
    // A second registration changes nothing more.
    ASSERT_TRUE(SetDesktopMailHandler(client, &again));
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), c.registered);
    ASSERT_TRUE(RestoreDesktopMailHandler(previous));
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), c.restored);
    EXPECT_FALSE(std::filesystem::exists(home.File("data") + "/tavicust/mailto-wine-hidden"));
  }
}

// What the desktop offers for mailto, asked of GLib's own tool: while registered only our
// entry, after the undo Wine's too.
TEST_F(DesktopFilesTest, TheDesktopOffersOneMailtoHandlerWhileRegistered) {
  ASSERT_FALSE(FindOnPath("gio").empty()) << "gio (libglib2.0-bin) is needed";
  ASSERT_FALSE(FindOnPath("update-desktop-database").empty()) << "desktop-file-utils is needed";
  EnvVar dataDirs{"XDG_DATA_DIRS", home.File("system")};
  EnvVar configDirs{"XDG_CONFIG_DIRS", home.File("system")};
  std::filesystem::create_directories(DesktopApplicationsFolder());
  WriteBytes(DesktopApplicationsFolder() + "/wine-protocol-mailto.desktop",
             "[Desktop Entry]\nType=Application\nName=Wine mailto\nNoDisplay=true\n"
             "MimeType=x-scheme-handler/mailto;\nExec=env WINEPREFIX=\"/tmp/my prefix\" wine "
             "start /ProtocolHandler mailto %u\n");
  auto offered = [&] {
    const std::string folder = DesktopApplicationsFolder();
    EXPECT_EQ(std::system(("update-desktop-database '" + folder + "'").c_str()), 0);
    std::string out;
    if (FILE* p = ::popen("gio mime x-scheme-handler/mailto 2>&1", "r")) {
      char buf[512];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    const std::size_t from = out.find("Registered applications:");
    return from == std::string::npos ? out : out.substr(from);
  };
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  EXPECT_EQ(offered(),
            "Registered applications:\n\ttavicust-mailto.desktop\n"
            "Recommended applications:\n\ttavicust-mailto.desktop\n");
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
  EXPECT_EQ(offered(),
            "Registered applications:\n\twine-protocol-mailto.desktop\n"
            "Recommended applications:\n\twine-protocol-mailto.desktop\n");
}

}  // namespace
