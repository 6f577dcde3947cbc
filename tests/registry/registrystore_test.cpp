// The SQLite registry store: handles, names, values, deletion, access and persistence across
// processes.
#include "registry/registrystore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "registry/regtest.h"
#include "support/tempdir.h"

namespace {

// Checks the SQLite registry store call by call, on a store file in a temporary folder. The
// fixture's helpers create keys, write and read values and list subkeys, and the tests compare the
// results with Windows error codes or with a snapshot of the whole store. Handles that a helper or
// test opens are closed by the test itself. Where persistence matters, a second store object or a
// forked child works on the same file, since the data has to live in the file and not in the
// object.
class StoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("registry.sqlite");
  SqliteRegistryStore reg{path};

  HKEY Create(const std::string& sub, std::uint32_t* disposition = nullptr) {
    // Stays 0 when the call fails. The EXPECT records the failure but the test runs on, so later
    // calls then work with a handle that was never given out.
    HKEY key = 0;
    EXPECT_EQ(reg.CreateKeyEx(HKEY_LOCAL_MACHINE, sub, 0, KEY_ALL_ACCESS, &key, disposition),
              ERROR_SUCCESS)
        << sub;
    return key;
  }
  void Set(HKEY key, const std::string& name, std::int32_t type, const std::string& data) {
    // The size is that of the string alone: no terminating zero is added, so a REG_SZ is stored
    // just as passed.
    EXPECT_EQ(reg.SetValueEx(key, name, type, reinterpret_cast<const unsigned char*>(data.data()),
                             static_cast<std::uint32_t>(data.size())),
              ERROR_SUCCESS);
  }
  // The value through a buffer large enough, or type -1 with the error in data.
  StoredValue Get(HKEY key, const std::string& name) {
    unsigned char buffer[256];
    // Goes in as the room available and comes back as the length of the data, which then limits
    // the copy; bytes left in the buffer beyond it are not taken.
    std::uint32_t size = sizeof buffer;
    std::int32_t type = 0;
    std::int32_t rc = reg.QueryValueEx(key, name, &type, buffer, &size);
    if (rc != ERROR_SUCCESS) return {-1, std::to_string(rc)};
    return {type, std::string(reinterpret_cast<char*>(buffer), size)};
  }
  std::vector<std::string> SubKeys(HKEY key) {
    std::vector<std::string> out;
    char name[256];
    // Asks for index 0, 1, 2 and so on until a call fails. An error of another kind ends the list
    // too and shows up as missing names.
    for (std::uint32_t i = 0; reg.EnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
      out.push_back(name);
    return out;
  }
};

TEST_F(StoreTest, CreateMakesEveryMissingKeyAboveAndReportsDisposition) {
  std::uint32_t disposition = 0;
  HKEY key = Create("Software\\A\\B\\C", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(reg.CloseKey(key), ERROR_SUCCESS);
  key = Create("Software\\A\\B\\C", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  reg.CloseKey(key);

  for (const char* sub : {"Software", "Software\\A", "Software\\A\\B", "Software\\A\\B\\C"}) {
    HKEY k = 0;
    EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, sub, KEY_ALL_ACCESS, &k), ERROR_SUCCESS) << sub;
    reg.CloseKey(k);
  }
  HKEY missing = 0;
  EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\A\\X", KEY_ALL_ACCESS, &missing),
            ERROR_FILE_NOT_FOUND);
  // The failed open above must not count as a handle either.
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(StoreTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  HKEY key = Create("Software\\CLASSES\\mailto");
  Set(key, "EditFlags", REG_BINARY, std::string("\x02\0\0\0", 4));
  // Another spelling of the same name, so this has to replace the first value and not add a
  // second.
  Set(key, "EDITFLAGS", REG_BINARY, std::string("\x05\0\0\0", 4));
  reg.CloseKey(key);

  HKEY again = 0;
  ASSERT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, "software\\classes\\MAILTO", 0, &again),
            ERROR_SUCCESS);
  EXPECT_EQ(Get(again, "editflags"), (StoredValue{REG_BINARY, std::string("\x05\0\0\0", 4)}));
  reg.CloseKey(again);

  StoreSnapshot snap = Snapshot(reg);
  ASSERT_TRUE(snap.count("Software\\CLASSES\\mailto"));
  // The snapshot's map compares names exactly, so a hit on "EditFlags" proves that the first
  // spelling was kept although the data came with the second.
  EXPECT_EQ(snap["Software\\CLASSES\\mailto"].count("EditFlags"), 1u);
  EXPECT_EQ(snap["Software\\CLASSES\\mailto"].size(), 1u);
  EXPECT_FALSE(snap.count("software\\classes\\MAILTO"));
}

TEST(FoldRegistryName, FoldsLettersOfEveryScriptCp932Holds) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // Double-byte characters have to be folded whole. Treating each byte as ASCII would turn 83 61
  // into 83 41, since 61 and 41 are the codes of a and A, and two different names would become
  // one.
  const Case cases[] = {
      {"Tavi", "TAVI", true},
      {"\x82\x81\x82\x9a", "\x82\x60\x82\x79", true},                  // full-width a z / A Z
      {"\x83\xbf\x83\xd6", "\x83\x9f\x83\xb6", true},                  // Greek alpha omega
      {"\x84\x70\x84\x80\x84\x91", "\x84\x40\x84\x4f\x84\x60", true},  // Cyrillic a o ya
      {"\x83\x61", "\x83\x41", false},  // ヂ and ア: a trail byte is not a letter
      {"\xb1", "\xb1", true},           // half-width katakana
  };
  for (const auto& c : cases)
    EXPECT_EQ(FoldRegistryName(c.a) == FoldRegistryName(c.b), c.same) << Hex(c.a);
}

TEST_F(StoreTest, TrailByteBackslashIsPartOfTheName) {
  // ソ is 83 5C: its trail byte is the separator's code.
  const std::string so = "\x83\x5c\x83\x74\x83\x67";  // ソフト
  // A plain byte search for the separator would split the name after 83 and create two wrong keys.
  HKEY key = Create("Software\\" + so + "\\Sub");
  reg.CloseKey(key);
  HKEY soft = 0;
  ASSERT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, &soft), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(soft), std::vector<std::string>{so});
  reg.CloseKey(soft);
}

TEST_F(StoreTest, BadPathsAreRefused) {
  // A separator in front, a doubled one and one on its own: each would leave an empty name in the
  // path.
  for (const char* sub : {"\\Software", "Software\\\\A", "\\"}) {
    HKEY key = 0;
    EXPECT_EQ(reg.CreateKeyEx(HKEY_LOCAL_MACHINE, sub, 0, KEY_ALL_ACCESS, &key, nullptr),
              ERROR_BAD_PATHNAME)
        << sub;
  }
  HKEY key = 0;
  // One character more than the 255 the registry allows for a key name, and refused with a
  // different code than a malformed path.
  EXPECT_EQ(
      reg.CreateKeyEx(HKEY_LOCAL_MACHINE, std::string(256, 'k'), 0, KEY_ALL_ACCESS, &key, nullptr),
      ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reg.OpenKeyEx(0x80000001u, "Software", 0, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(reg.CloseKey(0x1234), ERROR_INVALID_HANDLE);
  // "Software\\A" with its doubled separator begins with a valid name, yet no Software key was
  // made: a path is checked as a whole before anything is created.
  EXPECT_TRUE(Snapshot(reg).size() == 1);  // the root alone
}

TEST_F(StoreTest, QueryReportsSizeAndAsksForMoreRoom) {
  HKEY key = Create("K");
  Set(key, "", REG_SZ, "default");
  // A value without data is not a missing one: reading it succeeds with length 0, while "Missing"
  // gives an error.
  Set(key, "Empty", REG_BINARY, "");
  Set(key, "Text", REG_SZ, "Tavi");  // no terminating zero

  std::int32_t type = 0;
  std::uint32_t size = 0;
  // Without a buffer the call only reports the length: 7 for "default", with no zero counted that
  // was not stored.
  EXPECT_EQ(reg.QueryValueEx(key, "", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  unsigned char small[3];
  size = sizeof small;
  // Three bytes are too few for seven. The call fails but still sets the type and the needed size,
  // so a caller can try again with enough room.
  EXPECT_EQ(reg.QueryValueEx(key, "", &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, REG_SZ);

  EXPECT_EQ(Get(key, ""), (StoredValue{REG_SZ, "default"}));
  EXPECT_EQ(Get(key, "Empty"), (StoredValue{REG_BINARY, ""}));
  EXPECT_EQ(Get(key, "Text"), (StoredValue{REG_SZ, "Tavi"}));
  EXPECT_EQ(Get(key, "Missing"), (StoredValue{-1, std::to_string(ERROR_FILE_NOT_FOUND)}));
  reg.CloseKey(key);
}

TEST_F(StoreTest, ValuesKeepAnyTypeAndEveryByte) {
  HKEY key = Create("K");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // A type number and data with no meaning to the store, including a zero byte in front, have to
  // come back unchanged.
  Set(key, "Bytes", 0x7fff, all);
  Set(key, "Dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4));
  unsigned char buffer[300];
  std::uint32_t size = sizeof buffer;
  std::int32_t type = 0;
  // Asked for in lower case, so the lookup ignores case here too.
  ASSERT_EQ(reg.QueryValueEx(key, "bytes", &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, 0x7fff);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), all);
  EXPECT_EQ(Get(key, "Dword"), (StoredValue{REG_DWORD, std::string("\x78\x56\x34\x12", 4)}));
  reg.CloseKey(key);
}

TEST_F(StoreTest, EnumerationIsSortedAndEndsWithNoMoreItems) {
  // Created out of order, so the expected list shows sorting and not the order of creation.
  for (const char* sub : {"K\\beta", "K\\Alpha", "K\\gamma"}) reg.CloseKey(Create(sub));
  HKEY key = 0;
  ASSERT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, &key), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  char name[16];
  // Three subkeys have the indexes 0 to 2; 3 is the first past the end.
  EXPECT_EQ(reg.EnumKey(key, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
  char tiny[5];  // "Alpha" needs six bytes with its zero
  EXPECT_EQ(reg.EnumKey(key, 0, tiny, sizeof tiny), ERROR_MORE_DATA);
  // "beta" with its zero fills the five bytes exactly, and the failure at index 0 does not keep
  // index 1 from being read.
  EXPECT_EQ(reg.EnumKey(key, 1, tiny, sizeof tiny), ERROR_SUCCESS);
  EXPECT_STREQ(tiny, "beta");
  reg.CloseKey(key);
}

TEST_F(StoreTest, DeleteIsRefusedWhileSubkeysExistAndTakesTheValues) {
  HKEY parent = Create("P");
  HKEY child = Create("P\\C");
  Set(child, "v", REG_SZ, "x");
  // An empty subkey name means the key of the handle itself, which still has C below it.
  EXPECT_EQ(reg.DeleteKey(parent, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.DeleteKey(parent, "C"), ERROR_SUCCESS);
  // The handle of a deleted key still closes, but reaches nothing.
  EXPECT_EQ(Get(child, "v"), (StoredValue{-1, std::to_string(ERROR_KEY_DELETED)}));
  EXPECT_EQ(reg.CloseKey(child), ERROR_SUCCESS);
  child = Create("P\\C");
  // The new key has the old path but must not inherit the values of the deleted one; data left
  // behind in the file would turn up here.
  EXPECT_EQ(Get(child, "v"), (StoredValue{-1, std::to_string(ERROR_FILE_NOT_FOUND)}));
  reg.CloseKey(child);
  EXPECT_EQ(reg.DeleteKey(parent, "C"), ERROR_SUCCESS);
  EXPECT_EQ(reg.DeleteKey(parent, ""), ERROR_SUCCESS);
  // The handle is still open but its key is gone, which is reported differently from a name that
  // is not found.
  EXPECT_EQ(reg.DeleteKey(parent, ""), ERROR_KEY_DELETED);
  reg.CloseKey(parent);
  EXPECT_EQ(reg.DeleteKey(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Snapshot(reg).size(), 1u);
}

TEST_F(StoreTest, StoreFileMarkedReadOnlyRefusesEveryOpen) {
  reg.CloseKey(Create("Software\\Clients\\Mail"));
  StoreSnapshot before = Snapshot(reg);
  // This store object has already used the file, so the permission must be looked at on each open
  // and not just on the first.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  HKEY key = 0;
  EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_ACCESS, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.CreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\New", 0, KEY_ALL_ACCESS, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // A fresh object must refuse in the same way, and later shows that the refused calls changed
  // nothing.
  SqliteRegistryStore other(path);
  EXPECT_EQ(other.OpenKeyEx(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_ACCESS, &key),
            ERROR_ACCESS_DENIED);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(Snapshot(other), before);
}

TEST_F(StoreTest, FileThatIsNoStoreIsLeftAloneAndRefused) {
  const std::string notes = dir.File("notes.txt");
  WriteBytes(notes, "not a database\r\n");
  SqliteRegistryStore foreign(notes);
  HKEY key = 0;
  // Which error comes back is left open; what counts is that the call fails and the file keeps its
  // bytes.
  EXPECT_NE(foreign.CreateKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadBytes(notes), "not a database\r\n");
}

TEST(StoreLocation, DefaultFollowsXdgConfigHomeAndFolderIsCreated) {
  TempDir dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // A copy, because setenv may invalidate the pointer that getenv returned. Afterwards the pointer
  // serves only to tell whether the variable was set at all.
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(DefaultRegistryStorePath(), dir.path() + "/tavicust/registry.sqlite");
  {
    SqliteRegistryStore reg;
    HKEY key = 0;
    // Looking up keys in a store never written finds none and creates neither file nor folder.
    EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tavicust"));
    // The first create is what brings the folder and the file into being; the lookup before it
    // must not.
    EXPECT_EQ(reg.CreateKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key, nullptr),
              ERROR_SUCCESS);
    reg.CloseKey(key);
  }
  struct stat st {};
  EXPECT_EQ(stat((dir.path() + "/tavicust/registry.sqlite").c_str(), &st), 0);
  // The record's folder is private, whatever the umask lets a new folder have.
  EXPECT_EQ(stat((dir.path() + "/tavicust").c_str(), &st), 0);
  // The mask keeps the permission and special bits and drops the file type, so the mode has to be
  // exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// Runs body in a child process that ends without any clean-up of its own; true when the
// child reported success.
template <class F>
bool InChild(F body) {
  pid_t pid = fork();
  // The child must not return into the test, or it would run the rest of it and the fixture's
  // clean-up a second time, on the parent's folder.
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteMany(const std::string& path, const std::string& prefix, int count) {
  SqliteRegistryStore reg(path);
  for (int i = 0; i < count; ++i) {
    HKEY key = 0;
    // Spreads the values over seven keys: number 10 goes to K3 as v10, with the prefix followed by
    // 10 as its data.
    std::string sub = "Software\\" + prefix + "\\K" + std::to_string(i % 7);
    // ERROR_SUCCESS is 0, so a non-zero result means that the call failed.
    if (reg.CreateKeyEx(HKEY_LOCAL_MACHINE, sub, 0, KEY_ALL_ACCESS, &key, nullptr)) return false;
    std::string data = prefix + std::to_string(i);
    if (reg.SetValueEx(key, 'v' + std::to_string(i), REG_SZ,
                       reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<std::uint32_t>(data.size())))
      return false;
    if (reg.CloseKey(key)) return false;
  }
  return true;
}

TEST_F(StoreTest, ValuesWrittenByAnEndedProcessAreAllThere) {
  ASSERT_TRUE(InChild([&] { return WriteMany(path, "Child", 30); }));
  // A new object, opened after the child has ended, can get the values only from the file.
  SqliteRegistryStore reopened(path);
  StoreSnapshot snap = Snapshot(reopened);
  int found = 0;
  for (int i = 0; i < 30; ++i) {
    // The index operator adds an empty entry for a missing key, so a lost value shows up as a
    // failed comparison.
    auto& values = snap["Software\\Child\\K" + std::to_string(i % 7)];
    EXPECT_EQ(values['v' + std::to_string(i)], (StoredValue{REG_SZ, "Child" + std::to_string(i)}));
    ++found;
  }
  EXPECT_EQ(found, 30);
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  // Each side opens its own store inside WriteMany, after the fork, because an SQLite connection
  // must not be carried into a child process.
  pid_t other = fork();
  if (other == 0) _exit(WriteMany(path, "Left", 150) ? 0 : 1);
  bool mine = WriteMany(path, "Right", 150);
  int status = 0;
  // Waits before the first ASSERT, so a failure on this side does not leave the child running on a
  // folder being removed.
  waitpid(other, &status, 0);
  ASSERT_TRUE(mine);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  StoreSnapshot snap = Snapshot(reg);
  std::size_t values = 0;
  for (const auto& [key, vals] : snap) values += vals.size();
  // 150 from each side. Both also create the common Software key, so the runs compete for more
  // than the file lock.
  EXPECT_EQ(values, 300u);
  EXPECT_EQ(snap["Software\\Left\\K3"]["v10"], (StoredValue{REG_SZ, "Left10"}));
  // 146 leaves 6 when divided by 7, hence K6.
  EXPECT_EQ(snap["Software\\Right\\K6"]["v146"], (StoredValue{REG_SZ, "Right146"}));
}

}  // namespace
