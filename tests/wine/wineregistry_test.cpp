// The Wine registry store on a real prefix: the layer's edge cases through the helper, with
// Wine's own reg tool as the witness, and a helper that dies or stops answering.
#include "wine/wineregistry.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>

#include "platform/codepage.h"
#include "registry/registrylayer.h"
#include "support/envvar.h"
#include "support/tempdir.h"
#include "wine/clientregistry.h"
#include "wine/wineenv.h"
#include "wine/wineprefix.h"

namespace {

constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;
const std::string kBase = "Software\\TaviCustTest";

class WineStoreTest : public ::testing::Test {
 protected:
  WineRegistryStore store{TestPrefix(), HelperPath()};
  std::string key = kBase + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  void TearDown() override { DeleteKeyTree(store, HKLM, key); }
};

TEST_F(WineStoreTest, ValuesKeepTypeAndBytesAndMissingOrLongValuesReadAsNone) {
  const std::string big(5000, 'x');
  const std::string exact(4096, 'y');
  const std::string binary("\x00\x01\x83\x5c\xff", 5);
  // ソ and ア have ASCII trail bytes; the key name and the value name carry them too.
  const std::string japaneseKey = key + "\\ソフトア";
  struct Case {
    std::string path, name, data;
    std::int32_t type;
    std::string readBack;
    std::int32_t readType;
  } cases[] = {
      {key, "Empty", "", REG_SZ, "", REG_SZ},
      {key, "EmptyBinary", "", REG_BINARY, "", REG_BINARY},
      {key, "Text", TextToBytes("Tavi"), REG_SZ, std::string("Tavi\0", 5), REG_SZ},
      {key, "WithZero", std::string("Tavi\0", 5), REG_SZ, std::string("Tavi\0", 5), REG_SZ},
      {key, "Binary", binary, REG_BINARY, binary, REG_BINARY},
      {key, "Exact", exact, REG_BINARY, exact, REG_BINARY},
      {key, "Big", big, REG_BINARY, "", -1},
      {japaneseKey, "名前", TextToBytes("表示ソ"), REG_SZ, ToCp932("表示ソ") + '\0', REG_SZ},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteValue(store, HKLM, c.path, c.name, c.data, c.type)) << c.name;
    std::int32_t type = 0;
    EXPECT_EQ(ReadValue(store, HKLM, c.path, c.name, type), c.readBack) << c.name;
    EXPECT_EQ(type, c.readType) << c.name;
  }
  // A text stored without its zero (by another program) is read and copied as it is.
  HKEY handle = 0;
  ASSERT_EQ(store.OpenKeyEx(HKLM, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
  ASSERT_EQ(
      store.SetValueEx(handle, "NoZero", REG_SZ, reinterpret_cast<const unsigned char*>("Tavi"), 4),
      ERROR_SUCCESS);
  store.CloseKey(handle);
  EXPECT_EQ(CopyValue(store, HKLM, key, "NoZero", key, "Copied"), REG_SZ);
  std::int32_t type = 0;
  EXPECT_EQ(ReadValue(store, HKLM, key, "Copied", type), "Tavi");
  EXPECT_EQ(ReadValue(store, HKLM, key, "Missing", type), "");
  EXPECT_EQ(type, -1);
  EXPECT_EQ(ReadValue(store, HKLM, key + "\\Missing", "", type), "");
  EXPECT_EQ(type, -1);

  // Wine's own tool sees what the client will see (it takes its arguments in the locale's
  // UTF-8 and answers in the ANSI code page).
  std::string name = "Text";
  EXPECT_NE(RegQuery("HKLM\\" + key, &name).find("REG_SZ    Tavi\r\n"), std::string::npos);
  name = "名前";
  EXPECT_NE(RegQuery("HKLM\\" + japaneseKey, &name).find(ToCp932("表示ソ") + "\r\n"),
            std::string::npos);
}

TEST_F(WineStoreTest, SubKeysTreesAndCopies) {
  std::vector<std::string> names;
  ASSERT_TRUE(WriteValue(store, HKLM, key + "\\One", "", "", REG_SZ));
  EXPECT_EQ(EnumSubKeys(store, HKLM, key, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"One"});
  EXPECT_EQ(EnumSubKeys(store, HKLM, key + "\\One", names), -1);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(EnumSubKeys(store, HKLM, key + "\\Missing", names), -1);

  // A key with subkeys cannot be deleted by itself; the tree walk removes three levels.
  ASSERT_TRUE(WriteValue(store, HKLM, key + "\\Tree\\A\\B\\C", "v", "1", REG_SZ));
  ASSERT_TRUE(WriteValue(store, HKLM, key + "\\Tree\\A2", "v", "1", REG_SZ));
  EXPECT_FALSE(DeleteKey(store, HKLM, key + "\\Tree"));
  EXPECT_TRUE(DeleteKeyTree(store, HKLM, key + "\\Tree"));
  EXPECT_FALSE(KeyExists(store, HKLM, key + "\\Tree"));
  EXPECT_TRUE(KeyExists(store, HKLM, key + "\\One"));
  EXPECT_TRUE(DeleteKeyTree(store, HKLM, key + "\\Tree"));

  const std::string flags("\x02\x00\x00\x00", 4);
  ASSERT_TRUE(WriteValue(store, HKLM, key + "\\Source", "EditFlags", flags, REG_BINARY));
  ASSERT_TRUE(WriteValue(store, HKLM, key + "\\Target", "Kept", "old", REG_SZ));
  EXPECT_EQ(CopyValue(store, HKLM, key + "\\Source", "EditFlags", key + "\\New\\Deep", "Flags"),
            REG_BINARY);
  std::int32_t type = 0;
  EXPECT_EQ(ReadValue(store, HKLM, key + "\\New\\Deep", "Flags", type), flags);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(CopyValue(store, HKLM, key + "\\Source", "Missing", key + "\\Target", "Kept"), -1);
  EXPECT_EQ(ReadValue(store, HKLM, key + "\\Target", "Kept", type), std::string("old\0", 4));

  // Values go one by one; a missing one, or one in a missing key, is reported.
  EXPECT_TRUE(DeleteValue(store, HKLM, key + "\\Target", "kept"));
  EXPECT_FALSE(DeleteValue(store, HKLM, key + "\\Target", "Kept"));
  EXPECT_FALSE(DeleteValue(store, HKLM, key + "\\Missing", "Kept"));
  ReadValue(store, HKLM, key + "\\Target", "Kept", type);
  EXPECT_EQ(type, -1);
  EXPECT_TRUE(KeyIsEmpty(store, HKLM, key + "\\Target"));
  EXPECT_EQ(CopyValue(store, HKLM, key + "\\New\\Deep", "Flags", key + "\\New\\Deep", ""),
            REG_BINARY);
  EXPECT_TRUE(DeleteValue(store, HKLM, key + "\\New\\Deep", ""));
  EXPECT_EQ(ReadValue(store, HKLM, key + "\\New\\Deep", "Flags", type), flags);
}

TEST_F(WineStoreTest, AHelperThatEndsOrStopsAnsweringFailsTheCallAndTheRestOfTheAction) {
  ASSERT_TRUE(WriteValue(store, HKLM, key, "Before", "1", REG_SZ));
  ASSERT_GT(store.HelperProcessId(), 0);
  ::kill(static_cast<pid_t>(store.HelperProcessId()), SIGKILL);
  EXPECT_FALSE(WriteValue(store, HKLM, key, "After", "1", REG_SZ));
  EXPECT_FALSE(KeyExists(store, HKLM, key));  // the rest of the action fails at once
  store.StartBatch();
  EXPECT_TRUE(KeyExists(store, HKLM, key));
  std::int32_t type = 0;
  EXPECT_EQ(ReadValue(store, HKLM, key, "After", type), "");
  EXPECT_EQ(type, -1);

  // A helper that hangs: the call gives up after the time limit, the rest at once.
  WineRegistryStore slow(TestPrefix(), HelperPath(), {20000, 500});
  ASSERT_TRUE(KeyExists(slow, HKLM, key));
  pid_t pid = static_cast<pid_t>(slow.HelperProcessId());
  ::kill(pid, SIGSTOP);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(WriteValue(slow, HKLM, key, "Hung", "1", REG_SZ));
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(KeyExists(slow, HKLM, key));
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(slow.HelperProcessId(), 0);
  ::kill(pid, SIGCONT);
}

// Debian's wine64 package has no `wine` command: its loader serves the store then.
TEST(WineStoreStartTest, WithoutWineOnPathDebiansLoaderServes) {
  EnvVar path("PATH", "/nonexistent");
  WineRegistryStore store(TestPrefix(), HelperPath());
  ASSERT_TRUE(WriteValue(store, HKLM, kBase, "ByLoader", "1", REG_SZ));
  std::int32_t type = -1;
  EXPECT_EQ(ReadValue(store, HKLM, kBase, "ByLoader", type), std::string("1\0", 2));
  EXPECT_EQ(type, REG_SZ);
}

// A wine process that meets its prefix's wineserver as that shuts down ends at once ("wine client
// error ... recvmsg"); the store starts its helper again. A `wine` first on PATH stands in for
// such starts: it ends at once while the count of its starts is below a number, then runs the
// real loader.
TEST(WineStoreStartTest, AHelperThatEndsBeforeAnsweringIsStartedAgainAFewTimes) {
  TempDir tmp;
  const std::string real = WineLoader();
  ASSERT_FALSE(real.empty());
  const std::string starts = tmp.File("starts");
  auto fakeWine = [&](int dyingStarts) {
    WriteBytes(starts, "");
    WriteBytes(tmp.File("wine"), "#!/bin/sh\necho x >> '" + starts + "'\n" + "[ $(wc -l < '" +
                                     starts + "') -le " + std::to_string(dyingStarts) +
                                     " ] && exit 1\nexec '" + real + "' \"$@\"\n");
    std::filesystem::permissions(tmp.File("wine"), std::filesystem::perms::owner_all);
  };
  auto startCount = [&] {
    const std::string lines = ReadBytes(starts);
    return std::count(lines.begin(), lines.end(), '\n');
  };
  const std::string path = tmp.path() + ":" + std::getenv("PATH");
  EnvVar pathVar("PATH", path.c_str());

  fakeWine(2);
  {
    WineRegistryStore store(TestPrefix(), HelperPath());
    EXPECT_TRUE(WriteValue(store, HKLM, kBase, "AfterRestarts", "1", REG_SZ));
    EXPECT_TRUE(KeyExists(store, HKLM, kBase));
  }
  EXPECT_EQ(startCount(), 3);

  // One that never comes up: the call fails after three starts, the rest of the action at once.
  fakeWine(1000);
  WineRegistryStore store(TestPrefix(), HelperPath());
  EXPECT_FALSE(WriteValue(store, HKLM, kBase, "Never", "1", REG_SZ));
  EXPECT_FALSE(KeyExists(store, HKLM, kBase));
  EXPECT_EQ(startCount(), 3);
}

TEST(WineStoreStartTest, AMissingHelperFailsEveryCall) {
  WineRegistryStore missingHelper(TestPrefix(), HelperPath() + ".missing");
  EXPECT_FALSE(WriteValue(missingHelper, HKLM, kBase, "x", "1", REG_SZ));
  EXPECT_FALSE(KeyExists(missingHelper, HKLM, "Software"));
}

TEST(ClientRegistryTest, TheWineStoreServesAClientInAUsablePrefixTheSqliteStoreAnyOther) {
  TempDir tmp;
  std::string inPrefix = TestPrefix() + "/drive_c/Program Files/Tavi/";
  std::filesystem::create_directories(inPrefix);
  std::string folder = inPrefix;
  ClientRegistry registry([&folder] { return folder; },
                          {tmp.File("registry.sqlite"), HelperPath()});
  EXPECT_EQ(registry.WinePrefix(), TestPrefix());
  EXPECT_EQ(registry.RegistryPath(inPrefix + "Tavi.exe"), "C:\\Program Files\\Tavi\\Tavi.exe");
  EXPECT_TRUE(KeyExists(registry, HKLM, "Software\\Classes\\mailto"));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("registry.sqlite")));

  // Elsewhere, with no set-up prefix to fall back to: the SQLite store, opened when used.
  EnvVar prefix("WINEPREFIX", tmp.File("no-prefix"));
  folder = tmp.path() + "/client/";
  registry.StartBatch();
  EXPECT_EQ(registry.WinePrefix(), "");
  EXPECT_EQ(registry.RegistryPath(folder + "Tavi.exe"), folder + "Tavi.exe");
  EXPECT_FALSE(KeyExists(registry, HKLM, "Software\\Classes\\mailto"));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("registry.sqlite")));  // a lookup writes nothing
  ASSERT_TRUE(WriteValue(registry, HKLM, "Software\\TaviCustTest", "Kept", "here", REG_SZ));
  EXPECT_TRUE(std::filesystem::exists(tmp.File("registry.sqlite")));
  EXPECT_TRUE(KeyExists(registry, HKLM, "Software\\TaviCustTest"));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("no-prefix")));

  // Without the helper, a usable prefix is not used either.
  folder = inPrefix;
  ClientRegistry noHelper([&folder] { return folder; }, {tmp.File("other.sqlite"), ""});
  EXPECT_EQ(noHelper.WinePrefix(), "");
}

}  // namespace
