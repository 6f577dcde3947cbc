// The desktop's view of the registrations: mimeapps.list edits byte for byte, Exec quoting,
// and the entries and scripts written into temporary XDG folders.
#include "desktop/desktopentry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/process.h"
#include "support/envvar.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace {

// The ';' ends the entry's list of desktop files and is part of the stored value, so byte
// comparisons need it. gio prints bare names, so the GLib tests compare without it.
const std::string kOurs = "tavicust-mailto.desktop;";
// What a registration puts first into a file that has no [Removed Associations] section.
const std::string kHideWine =
    "[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;\n";

// Pure text checks on strings, with no file involved. Each case writes our default, reads it back,
// then writes back whatever the reader had found in the original text.
TEST(MimeAppsTest, SettingTheDefaultTouchesItsOwnLineOnly) {
  // The same key under another section and with CR LF line ends. An edit that looked for the key
  // without minding the section would change this line.
  const std::string others =
      "[Added Associations]\r\nx-scheme-handler/mailto=evolution.desktop;\r\n";
  // restored is not always equal to before. Where the section had to be created, as with "no
  // file", putting nothing back drops the key line but leaves the "[Default Applications]" header.
  // Taking that away too is the work of RestoreDesktopMailHandler, checked further down.
  struct Case {
    const char* what;
    std::string before, after, restored;
  } cases[] = {
      {"no file", "", "[Default Applications]\nx-scheme-handler/mailto=" + kOurs + "\n",
       "[Default Applications]\n"},
      {"replaced in place, CR LF, the blanks and the other lines kept",
       "# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\n"
       "x-scheme-handler/mailto = thunderbird.desktop  \r\nimage/png=eog.desktop\r\n" +
           others,
       "# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\n"
       "x-scheme-handler/mailto = " +
           kOurs + "  \r\nimage/png=eog.desktop\r\n" + others,
       "# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\n"
       "x-scheme-handler/mailto = thunderbird.desktop  \r\nimage/png=eog.desktop\r\n" +
           others},
      {"added after the section's last key, before its trailing comment",
       "[Default Applications]\ntext/html=firefox.desktop\n\n# end\n[Other]\na=b",
       "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/mailto=" + kOurs +
           "\n\n# end\n[Other]\na=b",
       "[Default Applications]\ntext/html=firefox.desktop\n\n# end\n[Other]\na=b"},
      {"added at the end of a file without a last line end",
       "[Default Applications]\ntext/html=firefox.desktop",
       "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/mailto=" + kOurs,
       "[Default Applications]\ntext/html=firefox.desktop"},
      {"the mailto key of another section is not the default", others,
       others + "[Default Applications]\nx-scheme-handler/mailto=" + kOurs + "\n",
       others + "[Default Applications]\n"},
      // GLib reads a section given twice as one, and a key given twice from its last line.
      {"a key given twice: the last line is the default",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n"
       "x-scheme-handler/mailto=b.desktop;\n",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n"
       "x-scheme-handler/mailto=" +
           kOurs + "\n",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n"
       "x-scheme-handler/mailto=b.desktop;\n"},
      {"a section given twice: its second key is the default",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n[Other]\na=b\n"
       "[Default Applications]\nx-scheme-handler/mailto=b.desktop;",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n[Other]\na=b\n"
       "[Default Applications]\nx-scheme-handler/mailto=" +
           kOurs,
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n[Other]\na=b\n"
       "[Default Applications]\nx-scheme-handler/mailto=b.desktop;"},
      {"a section given twice, the key in its first one",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop\n[Default Applications]\n"
       "text/html=firefox.desktop\n",
       "[Default Applications]\nx-scheme-handler/mailto=" + kOurs +
           "\n[Default Applications]\ntext/html=firefox.desktop\n",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop\n[Default Applications]\n"
       "text/html=firefox.desktop\n"},
  };
  // In "a key given twice" the reader gives "b.desktop;" from the last line, so only that line
  // turns into ours and back, while the a.desktop line is never touched.
  for (const auto& c : cases) {
    EXPECT_EQ(WithMimeAppsDefault(c.before, kMailtoMime, kOurs), c.after) << c.what;
    EXPECT_EQ(MimeAppsDefault(c.after, kMailtoMime), kOurs) << c.what;
    // The third argument is nullopt when the original had no default, which removes the key line;
    // otherwise it is the old value, which goes back in place. Blanks around the value are not
    // part of it and stay in the line, so "= thunderbird.desktop  " comes back with its two
    // trailing blanks.
    EXPECT_EQ(WithMimeAppsDefault(c.after, kMailtoMime, MimeAppsDefault(c.before, kMailtoMime)),
              c.restored)
        << c.what;
  }
  // Blanks on both sides are cut from the value that is read: " a.desktop " gives "a.desktop".
  EXPECT_EQ(
      MimeAppsDefault("[Default Applications]\nx-scheme-handler/mailto= a.desktop \n", kMailtoMime),
      "a.desktop");
  // A section without the key gives nullopt, the answer that makes the restore drop the line
  // instead of writing a value.
  EXPECT_EQ(MimeAppsDefault("[Default Applications]\n", kMailtoMime), std::nullopt);
}

// Quotes are added only where the argument needs them: a plain path stays as it is, a blank puts
// the whole argument in double quotes.
TEST(DesktopExecTest, ArgumentsAreQuotedByTheEntryRules) {
  EXPECT_EQ(DesktopExecArgument("/usr/bin/wine"), "/usr/bin/wine");
  EXPECT_EQ(DesktopExecArgument("/home/u/My Mail/run"), "\"/home/u/My Mail/run\"");
  EXPECT_EQ(DesktopExecArgument("/a b/$x\"y`z\\w"), "\"/a b/\\\\$x\\\\\"y\\\\`z\\\\\\\\w\"");
  // A percent sign starts a field code such as %u in Exec, so a literal one is doubled. It does
  // not call for quotes by itself.
  EXPECT_EQ(DesktopExecArgument("/a/100%"), "/a/100%%");
}

// Points the home, data and configuration folders into a temporary folder for each test, so the
// registration works on files there and not on those of the person running the tests.
class DesktopFilesTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in the order of declaration, and the
  // variables below take their paths from it.
  TempDir home;
  EnvVar homeVar{"HOME", home.path()};
  EnvVar data{"XDG_DATA_HOME", home.File("data")};
  EnvVar config{"XDG_CONFIG_HOME", home.File("config")};
  // The prefix and the program path both contain a blank, and the program path has backslashes, so
  // the script shows whether its quoting holds.
  ClientLaunch client{"TaviQ", "/tmp/my prefix", "C:\\Program Files\\Tavi\\TaviQ.exe"};
};

// Follows one registration through every file it writes, the list, the entry and the script, and
// then checks that the undo takes each of them back.
TEST_F(DesktopFilesTest, TheMailHandlerEntryIsValidAndItsRemovalRestoresTheFile) {
  const std::string list =
      "[Default Applications]\ntext/html=firefox.desktop\n"
      "x-scheme-handler/mailto=thunderbird.desktop;\n";
  std::filesystem::create_directories(home.File("config"));
  WriteBytes(MimeAppsListPath(), list);
  std::optional<std::string> previous;
  // previous receives the value that stood in the file, ';' included. The caller has to keep it,
  // since it is what the undo is given to put back.
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  EXPECT_EQ(previous, "thunderbird.desktop;");
  // The whole file is compared, not just the key: the removal section goes in front of the first
  // section, and the default changes in its own line after text/html.
  EXPECT_EQ(ReadBytes(MimeAppsListPath()), kHideWine +
                                               "[Default Applications]\ntext/html=firefox.desktop\n"
                                               "x-scheme-handler/mailto=" +
                                               kOurs + "\n");
  std::string entry = DesktopApplicationsFolder() + "/tavicust-mailto.desktop";
  std::string text = ReadBytes(entry);
  // The line ends on both sides of the searched text make it match a whole line, so a longer key
  // or value would not pass.
  EXPECT_NE(text.find("\nMimeType=x-scheme-handler/mailto;\n"), std::string::npos);
  EXPECT_NE(text.find("\nNoDisplay=true\n"), std::string::npos);
  // Exec names the script, not Wine, so prefix, locale and program path are quoted for the shell
  // there and need no Exec quoting. %u hands over the clicked mailto address, which the script
  // passes on as "$@".
  EXPECT_NE(text.find("\nExec=" + home.File("data") + "/tavicust/mailto-client %u\n"),
            std::string::npos);
  std::string script = ReadBytes(home.File("data") + "/tavicust/mailto-client");
  // The loader is looked up when the entry runs: Debian's wine64 alone has no `wine` command.
  EXPECT_NE(script.find("\nwine=$(command -v wine || echo /usr/lib/wine/wine64)\n"
                        "WINEPREFIX='/tmp/my prefix' WINEDEBUG=-all LANG=ja_JP.UTF-8 "
                        "LC_ALL=ja_JP.UTF-8 exec \"$wine\" 'C:\\Program Files\\Tavi\\TaviQ.exe' "
                        "\"$@\"\n"),
            std::string::npos);
  // The validator is an optional extra here: without it on the PATH the check is left out, unlike
  // gio in the later tests, which fail when it is absent.
  if (!FindOnPath("desktop-file-validate").empty()) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  }

  // The old default goes back in, the removal section disappears, and both generated files are
  // deleted, so nothing points to a script that is gone.
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
  EXPECT_EQ(ReadBytes(MimeAppsListPath()), list);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(std::filesystem::exists(home.File("data") + "/tavicust/mailto-client"));
}

TEST_F(DesktopFilesTest, WithoutAPreviousDefaultTheFileGoesAgainAndLaunchersComeAndGo) {
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  // There was no list at all, so there is no former default to report.
  EXPECT_EQ(previous, std::nullopt);
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
  // The list was created by the registration, so the undo removes the file itself and does not
  // leave an empty section header behind.
  EXPECT_FALSE(std::filesystem::exists(MimeAppsListPath()));

  ASSERT_TRUE(AddDesktopLauncher(client));
  // The file name uses the client's name in lower case, while the Name line shown to the user
  // keeps "TaviQ".
  std::string entry = DesktopApplicationsFolder() + "/tavicust-taviq.desktop";
  std::string text = ReadBytes(entry);
  EXPECT_NE(text.find("\nName=TaviQ\n"), std::string::npos);
  // The launcher is meant to be seen in the menus, whereas the mail handler's entry carries
  // NoDisplay=true.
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
  // Neither call is given an existing folder: the fixture only names these paths, so their modes
  // come from the code under test.
  for (const std::string& folder : {home.File("data"), home.File("data/applications"),
                                    home.File("data/tavicust"), home.File("config")}) {
    SCOPED_TRACE(folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask 07777 keeps the set-id and sticky bits as well as the permissions, so an extra bit
    // of either kind fails the comparison with owner-only 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  ASSERT_TRUE(RemoveDesktopLauncher("TaviQ"));
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
}

// Wine writes wine-protocol-mailto.desktop for a prefix whose mailto class names a program, as
// our registration makes it do. The registration lists it under [Removed Associations] and the
// undo lists it no more; what the registration added goes again, so that the user's bytes come
// back exactly, their last line end or its absence, their ';' and their blanks included.
TEST_F(DesktopFilesTest, WinesOwnMailtoEntryIsHiddenWhileRegisteredAndOfferedAgainAfter) {
  // What the registration appends when there is no default yet. Cases with a file that lacks its
  // last line end cut one byte off it, because the result must lack it too: "...a.desktop;" gets a
  // line end as separator, then the section without one, and the undo has to take that separator
  // back.
  const std::string head = "[Default Applications]\nx-scheme-handler/mailto=" + kOurs + "\n";
  struct Case {
    const char* what;
    // nullopt means no file, "" an existing empty one. Both look the same once registered, yet the
    // undo must delete the first and leave the second in place, empty.
    std::optional<std::string> before;
    std::string registered;
  } cases[] = {
      {"no file", std::nullopt, kHideWine + head},
      {"an empty file", "", kHideWine + head},
      {"a file without a last line end", "[Added Associations]\ntext/plain=a.desktop;",
       kHideWine + "[Added Associations]\ntext/plain=a.desktop;\n" +
           head.substr(0, head.size() - 1)},
      {"comments above the first section",
       "# mine\n\n[Added Associations]\ntext/plain=a.desktop;\n",
       "# mine\n\n" + kHideWine + "[Added Associations]\ntext/plain=a.desktop;\n" + head},
      {"a default of another program",
       "[Default Applications]\nx-scheme-handler/mailto=evolution.desktop;\n", kHideWine + head},
      {"a default with blanks and without ';' or a last line end",
       "[Default Applications]\n  x-scheme-handler/mailto =  evolution.desktop ",
       kHideWine + "[Default Applications]\n  x-scheme-handler/mailto =  " + kOurs + " "},
      {"another program hidden before",
       "[Removed Associations]\r\nx-scheme-handler/mailto=evolution.desktop;\r\n",
       "[Removed Associations]\r\nx-scheme-handler/mailto=evolution.desktop;"
       "wine-protocol-mailto.desktop;\r\n" +
           head},
      {"another program hidden before, without ';' or a last line end",
       "[Removed Associations]\nx-scheme-handler/mailto=evolution.desktop",
       "[Removed Associations]\nx-scheme-handler/mailto=evolution.desktop;"
       "wine-protocol-mailto.desktop\n" +
           head.substr(0, head.size() - 1)},
      {"an empty removal of the user's", "[Removed Associations]\nx-scheme-handler/mailto=\n",
       "[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;\n" + head},
      {"an empty removal and an empty default, with blanks",
       "[Removed Associations]\nx-scheme-handler/mailto=  \t\n[Default Applications]\n"
       "x-scheme-handler/mailto= \n",
       "[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;  \t\n"
       "[Default Applications]\nx-scheme-handler/mailto=" +
           kOurs + " \n"},
      {"other removals before", "[Removed Associations]\ntext/html=x.desktop;\n",
       "[Removed Associations]\ntext/html=x.desktop;\nx-scheme-handler/mailto="
       "wine-protocol-mailto.desktop;\n" +
           head},
      {"an empty removal section of the user's", "[Removed Associations]\n[Other]\na=b\n",
       kHideWine + "[Other]\na=b\n" + head},
      {"removals given twice: the last line counts",
       "[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;\n"
       "[Removed Associations]\nx-scheme-handler/mailto=evolution.desktop;\n",
       "[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;\n"
       "[Removed Associations]\nx-scheme-handler/mailto=evolution.desktop;"
       "wine-protocol-mailto.desktop;\n" +
           head},
      {"hidden by the user before", kHideWine, kHideWine + head},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so the file of the case before has to go; removing a file that
    // is not there is no error.
    std::filesystem::remove(MimeAppsListPath());
    if (c.before) {
      std::filesystem::create_directories(home.File("config"));
      WriteBytes(MimeAppsListPath(), *c.before);
    }
    // The second call finds our entry already in the list, so its answer goes into a variable of
    // its own. The undo needs the first answer, the user's default.
    std::optional<std::string> previous, again;
    ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), c.registered);
    // A second registration changes nothing more.
    ASSERT_TRUE(SetDesktopMailHandler(client, &again));
    // Wine's entry must not be listed twice and no second section may appear. The undo after it
    // must still reach the original bytes, so the repeated call may not lose track of what the
    // first one added.
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), c.registered);
    ASSERT_TRUE(RestoreDesktopMailHandler(previous));
    if (c.before)
      EXPECT_EQ(ReadBytes(MimeAppsListPath()), *c.before);
    else
      EXPECT_FALSE(std::filesystem::exists(MimeAppsListPath()));
    // The two files in our data folder must not outlive the undo, otherwise the next case would
    // start with leftovers from this one.
    EXPECT_FALSE(std::filesystem::exists(home.File("data") + "/tavicust/mailto-wine-hidden"));
    EXPECT_FALSE(std::filesystem::exists(home.File("data") + "/tavicust/mimeapps-added"));
  }
}

// A mimeapps.list that is a link is edited through it: the link stays a link, also when the
// undo leaves its file empty, and the file it names gets the user's bytes back.
TEST_F(DesktopFilesTest, ALinkedFileIsWrittenThroughAndNeverRemoved) {
  std::filesystem::create_directories(home.File("config"));
  // The empty text is the case where the undo leaves nothing in the file; the other one lacks its
  // last line end, which has to stay absent.
  for (const std::string before : {"", "[Default Applications]\ntext/html=firefox.desktop"}) {
    SCOPED_TRACE(before);
    // This removes the link itself, not the file it names. It must come first, since
    // create_symlink throws when the name is taken.
    std::filesystem::remove(MimeAppsListPath());
    WriteBytes(home.File("dotfiles-mimeapps"), before);
    std::filesystem::create_symlink(home.File("dotfiles-mimeapps"), MimeAppsListPath());
    std::optional<std::string> previous;
    ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
    // Writing a new file and renaming it over this path would replace the link with a regular
    // file, and the user's real file would no longer be updated.
    EXPECT_TRUE(std::filesystem::is_symlink(MimeAppsListPath()));
    // Read under the target's own name, which proves that the edit reached that file.
    EXPECT_EQ(MimeAppsDefault(ReadBytes(home.File("dotfiles-mimeapps")), kMailtoMime), kOurs);
    ASSERT_TRUE(RestoreDesktopMailHandler(previous));
    EXPECT_TRUE(std::filesystem::is_symlink(MimeAppsListPath()));
    EXPECT_EQ(ReadBytes(home.File("dotfiles-mimeapps")), before);
  }
}

// A file that is there but cannot be read is no empty file: the registration stops and the
// file keeps its bytes, and the undo does not replace it either.
TEST_F(DesktopFilesTest, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string list = "[Default Applications]\ntext/html=firefox.desktop\n";
  std::filesystem::create_directories(home.File("config"));
  {
    SCOPED_TRACE("a folder");
    std::filesystem::create_directory(MimeAppsListPath());
    // The message says that this is not a regular file; the kind of file is reported instead of a
    // system error.
    EXPECT_EQ(MimeAppsUnreadable(), "通常のファイルではありません");
    std::optional<std::string> previous;
    EXPECT_FALSE(SetDesktopMailHandler(client, &previous));
    EXPECT_FALSE(RestoreDesktopMailHandler(std::nullopt));
    EXPECT_TRUE(std::filesystem::is_directory(MimeAppsListPath()));
    // remove takes a folder only when it is empty, so it would throw here if anything had been
    // written inside.
    std::filesystem::remove(MimeAppsListPath());
  }
  {
    SCOPED_TRACE("a FIFO");
    // Opening a FIFO for reading normally blocks until a writer comes, so the code has to find out
    // the file's type without such an open, or this test would hang.
    ASSERT_EQ(::mkfifo(MimeAppsListPath().c_str(), 0600), 0);
    EXPECT_TRUE(MimeAppsUnreadable());
    std::optional<std::string> previous;
    EXPECT_FALSE(SetDesktopMailHandler(client, &previous));
    EXPECT_TRUE(std::filesystem::is_fifo(MimeAppsListPath()));
    std::filesystem::remove(MimeAppsListPath());
  }
  {
    SCOPED_TRACE("a file without read permission");
    WriteBytes(MimeAppsListPath(), list);
    // Write permission without read permission: code that took the failed read for an empty file
    // could still overwrite the list here.
    ASSERT_EQ(::chmod(MimeAppsListPath().c_str(), 0200), 0);
    // Root may read files whatever their mode, so the calls run without privileges. The three
    // outcomes come back joined in one string and are compared outside.
    const std::string answer = RunUnprivileged({home.path()}, [&] {
      std::optional<std::string> previous;
      const std::optional<std::string> reason = MimeAppsUnreadable();
      return std::string(reason ? *reason : "readable") + "|" +
             (SetDesktopMailHandler(client, &previous) ? "registered" : "stopped") + "|" +
             (RestoreDesktopMailHandler(std::nullopt) ? "restored" : "not restored");
    });
    EXPECT_EQ(answer, std::string(std::strerror(EACCES)) + "|stopped|not restored");
    // Read permission has to return before the bytes can be compared.
    ASSERT_EQ(::chmod(MimeAppsListPath().c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), list);
    // The registration stops before it writes its entry, so a refused attempt leaves no mail
    // handler half installed.
    EXPECT_FALSE(std::filesystem::exists(DesktopApplicationsFolder() + "/tavicust-mailto.desktop"));
  }
}

// What the desktop offers for mailto, asked of GLib's own tool: while registered only our
// entry, after the undo Wine's too.
TEST_F(DesktopFilesTest, TheDesktopOffersOneMailtoHandlerWhileRegistered) {
  ASSERT_FALSE(FindOnPath("gio").empty()) << "gio (libglib2.0-bin) is needed";
  ASSERT_FALSE(FindOnPath("update-desktop-database").empty()) << "desktop-file-utils is needed";
  // The system folders point to a place without entries. Mail programs installed on the test
  // machine would otherwise show up in gio's lists and break the exact comparison.
  EnvVar dataDirs{"XDG_DATA_DIRS", home.File("system")};
  EnvVar configDirs{"XDG_CONFIG_DIRS", home.File("system")};
  std::filesystem::create_directories(DesktopApplicationsFolder());
  // Stands in for the entry Wine would write, so the test needs no Wine. It stays in the folder
  // throughout: only the list decides whether it is offered.
  WriteBytes(DesktopApplicationsFolder() + "/wine-protocol-mailto.desktop",
             "[Desktop Entry]\nType=Application\nName=Wine mailto\nNoDisplay=true\n"
             "MimeType=x-scheme-handler/mailto;\nExec=env WINEPREFIX=\"/tmp/my prefix\" wine "
             "start /ProtocolHandler mailto %u\n");
  auto offered = [&] {
    const std::string folder = DesktopApplicationsFolder();
    // GLib finds the handlers of a type through the cache this tool builds from the entries, so it
    // has to be rebuilt after each change and before gio is asked.
    EXPECT_EQ(std::system(("update-desktop-database '" + folder + "'").c_str()), 0);
    std::string out;
    if (FILE* p = ::popen("gio mime x-scheme-handler/mailto 2>&1", "r")) {
      char buf[512];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    // The text before this heading is about the default and is cut off. If the heading is missing,
    // the whole output is returned, so gio's error message appears in the failed comparison.
    const std::size_t from = out.find("Registered applications:");
    return from == std::string::npos ? out : out.substr(from);
  };
  std::optional<std::string> previous;
  ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
  EXPECT_EQ(offered(),
            "Registered applications:\n\ttavicust-mailto.desktop\n"
            "Recommended applications:\n\ttavicust-mailto.desktop\n");
  ASSERT_TRUE(RestoreDesktopMailHandler(previous));
  // Our entry is gone and Wine's is back under both headings, so the removal that hid it has been
  // undone as well.
  EXPECT_EQ(offered(),
            "Registered applications:\n\twine-protocol-mailto.desktop\n"
            "Recommended applications:\n\twine-protocol-mailto.desktop\n");
}

// GLib's own reading of files with a section or a key given twice, or without a last line
// end: the registration makes ours the default GLib reports, and the undo gives back both the
// bytes and the default GLib reported before.
TEST_F(DesktopFilesTest, GLibReportsOursWhileRegisteredAndTheUsersDefaultAfter) {
  ASSERT_FALSE(FindOnPath("gio").empty()) << "gio (libglib2.0-bin) is needed";
  EnvVar dataDirs{"XDG_DATA_DIRS", home.File("system")};
  EnvVar configDirs{"XDG_CONFIG_DIRS", home.File("system")};
  // GLib also looks for lists named after the current desktop, ahead of the plain mimeapps.list,
  // so the tester's own desktop must not have a say in the answer.
  EnvVar desktop{"XDG_CURRENT_DESKTOP", ""};
  std::filesystem::create_directories(DesktopApplicationsFolder());
  // Both programs need real entries, because GLib passes over a default whose desktop file it
  // cannot find. /bin/true gives Exec a command that exists.
  for (const char* name : {"a", "b"})
    WriteBytes(DesktopApplicationsFolder() + "/" + name + ".desktop",
               std::string("[Desktop Entry]\nType=Application\nName=") + name +
                   "\nExec=/bin/true %u\nMimeType=x-scheme-handler/mailto;\n");
  // Takes the desktop file's name from the first line of gio's output, after the last ": ". If
  // that line reports no default, the result begins with "none: " and keeps the line for the
  // failure message.
  auto glibDefault = [] {
    std::string out;
    if (FILE* p = ::popen("gio mime x-scheme-handler/mailto 2>&1", "r")) {
      char buf[512];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    out = out.substr(0, out.find('\n'));
    const std::size_t colon = out.rfind(": ");
    return out.starts_with("Default application") && colon != std::string::npos
               ? out.substr(colon + 2)
               : "none: " + out;
  };
  struct Case {
    const char* what;
    std::string before;
    // The bare file name as gio prints it. In the last case no default is set, and GLib falls back
    // on the added association.
    std::string glibBefore;
  } cases[] = {
      {"a key given twice",
       "[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n"
       "x-scheme-handler/mailto=b.desktop;\n",
       "b.desktop"},
      {"a section given twice",
       "[Default Applications]\nx-scheme-handler/mailto=b.desktop;\n[Added Associations]\n"
       "x-scheme-handler/mailto=a.desktop;\n[Default Applications]\n"
       "x-scheme-handler/mailto=a.desktop;\n",
       "a.desktop"},
      {"a section given twice, the key in the first",
       "[Default Applications]\nx-scheme-handler/mailto=b.desktop\n[Default Applications]\n"
       "text/html=a.desktop;",
       "b.desktop"},
      {"without a last line end, ';' or a default",
       "[Added Associations]\nx-scheme-handler/mailto=a.desktop", "a.desktop"},
  };
  std::filesystem::create_directories(home.File("config"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(MimeAppsListPath(), c.before);
    // Checks first that GLib reads the doubled keys and sections as the case assumes. Without this
    // baseline the comparison after the undo would prove little, so a mismatch ends the test.
    ASSERT_EQ(glibDefault(), c.glibBefore);
    std::optional<std::string> previous;
    ASSERT_TRUE(SetDesktopMailHandler(client, &previous));
    EXPECT_EQ(glibDefault(), "tavicust-mailto.desktop");
    ASSERT_TRUE(RestoreDesktopMailHandler(previous));
    EXPECT_EQ(ReadBytes(MimeAppsListPath()), c.before);
    // Equal bytes should give an equal answer; asking again also shows that the registration left
    // nothing elsewhere that changes GLib's choice.
    EXPECT_EQ(glibDefault(), c.glibBefore);
  }
}

}  // namespace
