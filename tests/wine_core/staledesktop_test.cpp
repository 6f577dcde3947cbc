// Our desktop entries whose prefix or client is gone, found without starting Wine.
#include "wine/staledesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/envvar.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A home with its XDG folders and a prefix "pfx it's" (a blank and a quote in its name) whose
// c: holds both clients; the mail handler and both launchers registered in it.
struct RegisteredHome {
  // Members are initialized in this order and before the constructor's body. The three variables
  // must be set by then, because the body registers desktop entries, which would otherwise go to
  // the folders of the user who runs the tests.
  TempDir tmp;
  std::string root = fs::canonical(tmp.path()).string();
  EnvVar home{"HOME", root};
  EnvVar data{"XDG_DATA_HOME", root + "/data"};
  EnvVar config{"XDG_CONFIG_HOME", root + "/config"};
  // The quote makes the launch scripts need real escaping, so each test here also goes through
  // writing and reading it.
  std::string prefix = root + "/pfx it's";
  // The Linux side of C:\Program Files\Tavi, reached through the c: link made below.
  std::string clients = prefix + "/drive_c/Program Files/Tavi";
  std::string applications = root + "/data/applications";
  // Holds the scripts that the entries run, such as TaviQ-client and mailto-client.
  std::string scripts = root + "/data/tavicust";

  RegisteredHome() {
    fs::create_directories(prefix + "/dosdevices");
    fs::create_directories(clients);
    // Relative to dosdevices, as the link's own folder is where it counts from. The programs are
    // registered by their Windows paths, so without this link none of them can be found.
    fs::create_symlink("../drive_c", prefix + "/dosdevices/c:");
    // A prefix without this file counts as gone, even with its clients in place.
    WriteBytes(prefix + "/system.reg", "WINE REGISTRY Version 2\n");
    WriteBytes(clients + "/Tavi.exe", "MZ");
    WriteBytes(clients + "/TaviQ.exe", "MZ");
    std::optional<std::string> previous;
    // EXPECT and not ASSERT, which returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(
        SetDesktopMailHandler({"Tavi", prefix, "C:\\Program Files\\Tavi\\Tavi.exe"}, &previous));
    // Wine matches names in any letter case; so does the check.
    EXPECT_TRUE(AddDesktopLauncher({"Tavi", prefix, "c:\\program files\\tavi\\TAVI.EXE"}));
    EXPECT_TRUE(AddDesktopLauncher({"TaviQ", prefix, "C:\\Program Files\\Tavi\\TaviQ.exe"}));
  }
};

// Keeps the order in which the entries are found, so the expected lists must have it too.
std::vector<std::string> StaleFiles() {
  std::vector<std::string> files;
  for (const auto& entry : FindStaleDesktopEntries()) files.push_back(entry.file);
  return files;
}

using Files = std::vector<std::string>;
const Files kAll = {"tavicust-mailto.desktop", "tavicust-tavi.desktop", "tavicust-taviq.desktop"};

// Each case starts from a complete registration, changes one thing and names the entries that must
// turn stale. Deleting Tavi.exe gives two, because the mail handler and the Tavi launcher start
// the same program; the TaviQ entry stays good.
TEST(StaleDesktopTest, EntriesWhoseClientCannotBeReachedAreStale) {
  struct Case {
    const char* what;
    std::function<void(RegisteredHome&)> change;
    Files stale;
  } cases[] = {
      {"prefix and clients present", [](RegisteredHome&) {}, {}},
      {"prefix folder deleted", [](RegisteredHome& h) { fs::remove_all(h.prefix); }, kAll},
      {"prefix without system.reg", [](RegisteredHome& h) { fs::remove(h.prefix + "/system.reg"); },
       kAll},
      {"Tavi.exe deleted",
       [](RegisteredHome& h) { fs::remove(h.clients + "/Tavi.exe"); },
       {"tavicust-mailto.desktop", "tavicust-tavi.desktop"}},
      {"TaviQ.exe is a folder now",
       [](RegisteredHome& h) {
         // The file has to go first, since a folder cannot be made while its name is taken. The
         // name then still exists, which shows that existence alone is not enough.
         fs::remove(h.clients + "/TaviQ.exe");
         fs::create_directory(h.clients + "/TaviQ.exe");
       },
       {"tavicust-taviq.desktop"}},
      {"drive c: link gone", [](RegisteredHome& h) { fs::remove(h.prefix + "/dosdevices/c:"); },
       kAll},
      {"launcher script deleted",
       [](RegisteredHome& h) { fs::remove(h.scripts + "/TaviQ-client"); },
       {"tavicust-taviq.desktop"}},
      // Entries of our names that run something else, and entries of other names, are
      // someone else's and stay out of it, even when their client is gone.
      {"entries not written by us",
       [](RegisteredHome& h) {
         // With the prefix gone all three entries would be stale. Two are overwritten below, so
         // only the untouched TaviQ entry may be reported.
         fs::remove_all(h.prefix);
         WriteBytes(h.applications + "/tavicust-mailto.desktop",
                    "[Desktop Entry]\nType=Application\nName=Mail\nExec=/usr/bin/mail %u\n");
         // No Exec line at all: an entry that does not run our script is not ours, whatever its
         // file name.
         WriteBytes(h.applications + "/tavicust-tavi.desktop",
                    "[Desktop Entry]\nType=Application\nName=Tavi\n");
         // The reverse: it runs our script but has another file name, and is left alone as well.
         WriteBytes(h.applications + "/other.desktop",
                    "[Desktop Entry]\nType=Application\nName=Other\nExec=" + h.scripts +
                        "/TaviQ-client\n");
       },
       {"tavicust-taviq.desktop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegisteredHome h;
    c.change(h);
    EXPECT_EQ(StaleFiles(), c.stale);
  }
}

// The script is our own format: anything else in it, however close, is not trusted.
TEST(StaleDesktopTest, AScriptNotInOurFormIsStale) {
  struct Case {
    const char* what;
    // Gets the script as it was written and returns the changed text. The case with the open quote
    // cuts 14 characters after the start of "WINEPREFIX=", which is 11 long, so three characters
    // of the value remain.
    std::function<std::string(const std::string&)> change;
  } cases[] = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"last line cut", [](const std::string& s) { return s.substr(0, s.size() - 8); }},
      {"line added", [](const std::string& s) { return s + "rm -rf ~\n"; }},
      {"prefix quote unclosed",
       [](const std::string& s) { return s.substr(0, s.find("WINEPREFIX=") + 14); }},
      {"program unquoted",
       [](const std::string& s) {
         std::string t = s;
         // Takes away the opening quote and leaves the closing one. If the script no longer had
         // "'C:", erase would throw, so the case cannot pass without having changed anything.
         t.erase(t.find("'C:"), 1);
         return t;
       }},
      {"other comment",
       [](const std::string& s) {
         std::string t = s;
         // 10 is the length of "Written by". Only the wording of a comment changes, and the script
         // is still refused.
         t.replace(t.find("Written by"), 10, "Made by");
         return t;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegisteredHome h;
    const std::string script = h.scripts + "/TaviQ-client";
    const std::string bytes = ReadBytes(script);
    // The unchanged script must be readable, or each case would pass without its change having any
    // part in it.
    ASSERT_TRUE(ParseLaunchScript(bytes).has_value());
    WriteBytes(script, c.change(bytes));
    EXPECT_FALSE(ParseLaunchScript(ReadBytes(script)).has_value());
    // An entry with an unreadable script is reported as stale and not taken for someone else's.
    // The other two entries have scripts of their own and stay out of the list.
    EXPECT_EQ(StaleFiles(), Files{"tavicust-taviq.desktop"});
  }
}

TEST(StaleDesktopTest, OurScriptReadsBackAsTheClientItStarts) {
  RegisteredHome h;
  const auto client = ParseLaunchScript(ReadBytes(h.scripts + "/mailto-client"));
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(client->name, "Tavi");
  // The blank and the quote in the folder name must come back exactly, so writing and reading have
  // to agree on the quoting.
  EXPECT_EQ(client->prefix, h.prefix);
  // The Windows path as it was registered, not the Linux path it leads to.
  EXPECT_EQ(client->program, "C:\\Program Files\\Tavi\\Tavi.exe");
}

}  // namespace
