// The registry layer on a temporary store: reads, writes, copies, enumeration, deletion, no access.
#include "registry/registrylayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTimer>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "registry/regtest.h"
#include "support/tempdir.h"

namespace {

// Checks the functions that read, write, copy, enumerate and delete registry data by root and
// path, each test on its own SQLite store file in a temporary folder. A test seeds the store,
// mostly through WriteValue, calls a layer function and compares the result with Read or with a
// Snapshot of the whole store. Where a state cannot be built by path, the test uses the store's
// handle calls directly and has to close what it opened. The fixture checks for open handles after
// each test.
constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;

// Members are built in the order path and store need them and destroyed in reverse, so the store
// is gone before its folder object is.
class LayerTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("registry.sqlite");
  SqliteRegistryStore reg{path};

  // Also runs after an ASSERT has ended a test early, so a handle leaked on a failure path is
  // charged to the test that caused it.
  void TearDown() override { EXPECT_EQ(reg.OpenHandleCount(), 0u) << "a key was left open"; }
  // Joins ReadValue's two results, the returned bytes and the type set by reference, so that one
  // comparison covers both.
  StoredValue Read(const std::string& key, const std::string& name) {
    StoredValue v;
    v.data = ReadValue(reg, HKLM, key, name, v.type);
    return v;
  }
};

TEST_F(LayerTest, ReadValueGivesNoneAndMinusOneForWhatItCannotRead) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "EmptyText", "", REG_SZ));
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "EmptyBinary", "", REG_BINARY));
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "Full", std::string(4096, 'x'), REG_BINARY));
  // One byte more than ReadValue hands out. The write succeeds, yet the read answers as for a
  // missing value instead of returning 4096 truncated bytes.
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "TooLong", std::string(4097, 'x'), REG_BINARY));
  struct Case {
    const char *key, *name;
    StoredValue expected;
  };
  // The bytes alone are ambiguous, since an empty value and a missing one both give "". The type
  // decides: REG_SZ or REG_BINARY against -1.
  const Case cases[] = {
      {"K", "EmptyText", Sz("")},
      {"K", "EmptyBinary", {REG_BINARY, ""}},
      {"K", "Missing", {-1, ""}},
      {"Missing", "Full", {-1, ""}},
      {"K", "Full", {REG_BINARY, std::string(4096, 'x')}},
      {"K", "TooLong", {-1, ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.key, c.name), c.expected) << c.key << " " << c.name;
    EXPECT_EQ(reg.OpenHandleCount(), 0u) << c.name;
  }
}

// With windowsNT set, text gains one zero unless it already ends in one, and an inner zero stays.
// Without it, text is cut at its first zero: the five bytes of "Ta\0vi" are stored as the three of
// "Ta\0". Binary data is stored unchanged on both, and empty text on NT stays at zero bytes.
TEST_F(LayerTest, TextIsStoredWithItsTerminatingZeroOnBothFamilies) {
  const std::string tavi = TextToBytes("Tavi");
  EXPECT_EQ(tavi, "Tavi");
  // The explicit lengths matter: built from the literal alone, the strings would stop at the first
  // zero and become "Tavi" and "Ta".
  const std::string zeroed("Tavi\0", 5), inner("Ta\0vi", 5);
  struct Case {
    const char* name;
    std::string data;
    std::int32_t type;
    bool windowsNT;
    StoredValue stored;
  } cases[] = {
      {"Nt", tavi, REG_SZ, true, {REG_SZ, zeroed}},
      {"NtZeroed", zeroed, REG_SZ, true, {REG_SZ, zeroed}},
      {"NtInner", inner, REG_SZ, true, {REG_SZ, inner + '\0'}},
      {"NtEmpty", "", REG_SZ, true, {REG_SZ, ""}},
      {"NtBinary", tavi, REG_BINARY, true, {REG_BINARY, tavi}},
      {"Win9x", tavi, REG_SZ, false, {REG_SZ, zeroed}},
      {"Win9xInner", inner, REG_SZ, false, {REG_SZ, std::string("Ta\0", 3)}},
      {"Bin9x", tavi, REG_BINARY, false, {REG_BINARY, tavi}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteValueOnFamily(reg, HKLM, "K", c.name, c.data, c.type, c.windowsNT)) << c.name;
    EXPECT_EQ(Read("K", c.name), c.stored) << c.name;
  }
  // WriteValue takes no family argument; here it has to give the same result as the NT rows above.
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "Plain", tavi, REG_SZ));
  EXPECT_EQ(Read("K", "Plain"), Sz("Tavi"));
  EXPECT_TRUE(IsWindowsNT());
}

TEST_F(LayerTest, CopyKeepsATextWithOrWithoutItsZeroAsItWas) {
  HKEY key = 0;
  // Seeded through the store itself, because WriteValue would add the zero and the bare text could
  // not be set up.
  ASSERT_EQ(reg.CreateKeyEx(HKLM, "Source", 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
  const std::string bare = "Tavi", zeroed("Tavi\0", 5);
  for (const auto& [name, data] : {std::pair{"Bare", bare}, std::pair{"Zeroed", zeroed}})
    ASSERT_EQ(reg.SetValueEx(key, name, REG_SZ, reinterpret_cast<const unsigned char*>(data.data()),
                             static_cast<std::uint32_t>(data.size())),
              ERROR_SUCCESS);
  reg.CloseKey(key);
  EXPECT_EQ(CopyValue(reg, HKLM, "Source", "Bare", "Target", "Bare"), REG_SZ);
  EXPECT_EQ(CopyValue(reg, HKLM, "Source", "Zeroed", "Target", "Zeroed"), REG_SZ);
  EXPECT_EQ(Read("Target", "Bare"), (StoredValue{REG_SZ, bare}));
  EXPECT_EQ(Read("Target", "Zeroed"), (StoredValue{REG_SZ, zeroed}));
}

TEST_F(LayerTest, DeleteValueRemovesOneValueAndReportsWhatItCouldNotDelete) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "K\\Sub", "", "default", REG_SZ));
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "", "default", REG_SZ));
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "Named", "x", REG_SZ));
  EXPECT_TRUE(DeleteValue(reg, HKLM, "K", "named"));  // names compare without letter case
  // The call before removed this value under its other spelling, so a second deletion finds
  // nothing and reports false.
  EXPECT_FALSE(DeleteValue(reg, HKLM, "K", "Named"));
  EXPECT_FALSE(DeleteValue(reg, HKLM, "Missing", "Named"));
  EXPECT_TRUE(DeleteValue(reg, HKLM, "K", ""));
  // Deleting its last value does not delete a key: K remains with no values, the subkey keeps its
  // own default value, and the root is listed under the empty path.
  EXPECT_EQ(Snapshot(reg), (StoreSnapshot{{"", {}}, {"K", {}}, {"K\\Sub", {{"", Sz("default")}}}}));
  EXPECT_FALSE(KeyIsEmpty(reg, HKLM, "K"));  // it still has its subkey
  EXPECT_TRUE(DeleteValue(reg, HKLM, "K\\Sub", ""));
  EXPECT_TRUE(KeyIsEmpty(reg, HKLM, "K\\Sub"));
  // A missing key is not reported as empty, so false can mean content, subkeys or no key at all.
  EXPECT_FALSE(KeyIsEmpty(reg, HKLM, "Missing"));

  // The store's own answers: no value, a handle that is not open, a key deleted meanwhile.
  HKEY key = 0;
  ASSERT_EQ(reg.OpenKeyEx(HKLM, "K\\Sub", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(reg.DeleteValue(key, "gone"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg.DeleteValue(0x1234, ""), ERROR_INVALID_HANDLE);
  // An empty subkey name deletes the key behind the handle. The handle still counts as open
  // afterwards and must be closed.
  ASSERT_EQ(reg.DeleteKey(key, ""), ERROR_SUCCESS);
  EXPECT_EQ(reg.DeleteValue(key, ""), ERROR_KEY_DELETED);
  reg.CloseKey(key);
}

TEST_F(LayerTest, TextToBytesIsCp932WithoutTerminator) {
  EXPECT_EQ(TextToBytes(""), "");
  EXPECT_EQ(TextToBytes("URL:MailTo Protocol"), "URL:MailTo Protocol");
  // Three characters become six bytes. The second byte, 5C, is also the code of the backslash, so
  // code that splits paths cannot search for that byte blindly.
  EXPECT_EQ(Hex(TextToBytes("ソフト")), "83 5C 83 74 83 67");
}

TEST_F(LayerTest, WriteWithoutDataCreatesThePathAndAnEmptyValue) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "A\\B\\C", "URL Protocol", "", REG_SZ));
  EXPECT_TRUE(KeyExists(reg, HKLM, "A"));
  EXPECT_TRUE(KeyExists(reg, HKLM, "a\\b"));
  EXPECT_EQ(Read("A\\B\\C", "url protocol"), Sz(""));
}

// Key and value names are converted by the layer, while data is written as the bytes the caller
// passes, hence TextToBytes around the value only. Snapshot shows the stored CP932 names;
// EnumSubKeys converts them back.
TEST_F(LayerTest, JapaneseNamesReachTheStoreInCp932) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "Software\\ソフト", "名前", TextToBytes("値"), REG_SZ));
  StoreSnapshot snap = Snapshot(reg);
  // Checked before the lookup below, since operator[] would quietly add an empty entry for a
  // missing key.
  ASSERT_TRUE(snap.count("Software\\" + ToCp932("ソフト")));
  EXPECT_EQ(snap["Software\\" + ToCp932("ソフト")][ToCp932("名前")], Sz(ToCp932("値")));
  std::vector<std::string> names;
  EXPECT_EQ(EnumSubKeys(reg, HKLM, "Software", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"ソフト"});
}

// Covers both ways a source can be missing: first the whole key, then only the value in an
// existing key. Neither may touch the target.
TEST_F(LayerTest, CopyFromMissingSourceLeavesTheTarget) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "Target", "v", "keep", REG_SZ));
  EXPECT_EQ(CopyValue(reg, HKLM, "Source", "v", "Target", "v"), -1);
  ASSERT_TRUE(WriteValue(reg, HKLM, "Source", "other", "x", REG_SZ));
  EXPECT_EQ(CopyValue(reg, HKLM, "Source", "v", "Target", "v"), -1);
  EXPECT_EQ(Read("Target", "v"), Sz("keep"));
}

TEST_F(LayerTest, CopyCreatesTheTargetKeyWithTypeAndBytes) {
  const std::string flags("\x02\x00\x00\x00", 4);
  ASSERT_TRUE(WriteValue(reg, HKLM, "Source", "EditFlags", flags, REG_BINARY));
  ASSERT_TRUE(WriteValue(reg, HKLM, "Source", "Empty", "", REG_SZ));
  // Neither New nor New\Target exists yet; the copy creates both. On success CopyValue returns the
  // copied type, which leaves -1 free for failure.
  EXPECT_EQ(CopyValue(reg, HKLM, "Source", "EditFlags", "New\\Target", "Copy"), REG_BINARY);
  EXPECT_EQ(CopyValue(reg, HKLM, "Source", "Empty", "New\\Target", ""), REG_SZ);
  EXPECT_EQ(Read("New\\Target", "Copy"), (StoredValue{REG_BINARY, flags}));
  EXPECT_EQ(Read("New\\Target", ""), Sz(""));
}

TEST_F(LayerTest, EnumSubKeysCountsFromZero) {
  // The old entry shows that the list is cleared even when the key cannot be opened.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(EnumSubKeys(reg, HKLM, "Missing", names), -1);
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(WriteValue(reg, HKLM, "K", "v", "x", REG_SZ));
  // The result is the index of the last name, not a count: no subkeys give -1, just as a missing
  // key does, and one subkey gives 0.
  EXPECT_EQ(EnumSubKeys(reg, HKLM, "K", names), -1);
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(WriteValue(reg, HKLM, "K\\Only", "", "", REG_SZ));
  EXPECT_EQ(EnumSubKeys(reg, HKLM, "K", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"Only"});
}

TEST_F(LayerTest, EnumSubKeysStopsAtANameOf80Bytes) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "K\\A", "", "", REG_SZ));
  ASSERT_TRUE(WriteValue(reg, HKLM, "K\\B" + std::string(78, 'x'), "", "", REG_SZ));  // 79
  ASSERT_TRUE(WriteValue(reg, HKLM, "K\\C" + std::string(79, 'x'), "", "", REG_SZ));  // 80
  ASSERT_TRUE(WriteValue(reg, HKLM, "K\\D", "", "", REG_SZ));
  std::vector<std::string> names;
  // Enumeration ends at the 80-byte name instead of skipping it, so D is not reported although its
  // name is short. The result 1 is the index of the 79-byte name.
  EXPECT_EQ(EnumSubKeys(reg, HKLM, "K", names), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"A", 'B' + std::string(78, 'x')}));
}

// Counts enumeration steps, so a queued event can tell when it ran.
class CountingStore : public FaultStore {
 public:
  using FaultStore::FaultStore;
  int enumCalls = 0;
  std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t nameSize) override {
    // Counted before forwarding, so an event that runs between two steps reads the number of calls
    // already made.
    ++enumCalls;
    return FaultStore::EnumKey(key, index, name, nameSize);
  }
};

TEST_F(LayerTest, EnumSubKeysLetsPendingEventsRunEvery50Names) {
  CountingStore counting(path);
  for (int i = 0; i < 120; ++i)
    ASSERT_TRUE(WriteValue(counting, HKLM, "K\\S" + std::to_string(1000 + i), "", "", REG_SZ));
  std::vector<int> seenAt;
  // The test never runs an event loop itself, so these callbacks fire only if EnumSubKeys
  // processes events. They refer to locals and must run before the body returns.
  QTimer::singleShot(0, [&] { seenAt.push_back(counting.enumCalls); });
  QTimer::singleShot(0, [&] {
    seenAt.push_back(counting.enumCalls);
    QTimer::singleShot(0, [&] { seenAt.push_back(counting.enumCalls); });
  });
  std::vector<std::string> names;
  // 120 names end at index 119, with pauses for events after 50 and 100; a third would need 150.
  EXPECT_EQ(EnumSubKeys(counting, HKLM, "K", names), 119);
  // Both queued events ran after the 50th name; the one they queued ran after the 100th.
  EXPECT_EQ(seenAt, (std::vector<int>{50, 50, 100}));
  // TearDown looks only at reg, so the second store on the same file needs its own check.
  EXPECT_EQ(counting.inner.OpenHandleCount(), 0u);
}

TEST_F(LayerTest, DeleteKeyTreeRemovesThreeLevelsAndNothingElse) {
  for (const char* key :
       {"Top\\A\\A1\\A11", "Top\\A\\A2", "Top\\B\\B1\\B11\\B111", "Top\\C", "Keep\\Me"})
    ASSERT_TRUE(WriteValue(reg, HKLM, key, "v", "x", REG_SZ));
  ASSERT_TRUE(WriteValue(reg, HKLM, "Top", "", "root value", REG_SZ));
  // The store refuses to delete a key that has subkeys, so the tree has to go from its deepest
  // keys upwards. The B branch reaches four levels below Top.
  EXPECT_TRUE(DeleteKeyTree(reg, HKLM, "top"));
  StoreSnapshot snap = Snapshot(reg);
  EXPECT_EQ(snap, (StoreSnapshot{{"", {}}, {"Keep", {}}, {"Keep\\Me", {{"v", Sz("x")}}}}));

  // Nothing to delete counts as success, unlike DeleteKey, which reports false for a missing key.
  EXPECT_TRUE(DeleteKeyTree(reg, HKLM, "Missing\\Key"));
  EXPECT_EQ(Snapshot(reg), snap);
}

TEST_F(LayerTest, DeleteKeyIsRefusedWithSubkeys) {
  ASSERT_TRUE(WriteValue(reg, HKLM, "P\\C", "", "", REG_SZ));
  EXPECT_FALSE(DeleteKey(reg, HKLM, "P"));
  EXPECT_FALSE(DeleteKey(reg, HKLM, "Missing"));
  EXPECT_TRUE(DeleteKey(reg, HKLM, "P\\C"));
  EXPECT_TRUE(DeleteKey(reg, HKLM, "P"));
  EXPECT_FALSE(KeyExists(reg, HKLM, "P"));
}

TEST_F(LayerTest, StoreWithoutWriteAccessBehavesAsMissingKeys) {
  ASSERT_TRUE(
      WriteValue(reg, HKLM, "Software\\Clients\\Mail\\Tavi", "ExeName", "Tavi.exe", REG_SZ));
  ASSERT_TRUE(WriteValue(reg, HKLM, "Software\\Clients\\Mail\\Tavi\\Sub", "", "", REG_SZ));
  StoreSnapshot before = Snapshot(reg);
  // The same store object wrote to this file a moment ago, so access must be judged at each open
  // and not once at construction.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string key = "Software\\Clients\\Mail\\Tavi";
  EXPECT_FALSE(KeyExists(reg, HKLM, key));
  EXPECT_EQ(Read(key, "ExeName"), (StoredValue{-1, ""}));
  EXPECT_FALSE(WriteValue(reg, HKLM, key, "ExeName", "TaviQ.exe", REG_SZ));
  EXPECT_FALSE(WriteValue(reg, HKLM, "Software\\New", "", "", REG_SZ));
  std::vector<std::string> names;
  EXPECT_EQ(EnumSubKeys(reg, HKLM, key, names), -1);
  EXPECT_FALSE(DeleteKey(reg, HKLM, key + "\\Sub"));
  // True does not prove the keys are gone: a key that cannot be opened is treated as missing. The
  // final Snapshot shows that the tree is still there.
  EXPECT_TRUE(DeleteKeyTree(reg, HKLM, key));
  EXPECT_EQ(CopyValue(reg, HKLM, key, "ExeName", "Software\\Copy", "v"), -1);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(Snapshot(reg), before);
}

}  // namespace
