// Registry store: a SQLite file standing in for the machine registry behind the ANSI registry
// calls.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Key handles are 32-bit numbers, as on Windows; the predefined root is a fixed value.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;
inline constexpr std::uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr std::uint32_t REG_OPTION_VOLATILE = 1;
inline constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

inline constexpr std::int32_t REG_NONE = 0;
inline constexpr std::int32_t REG_SZ = 1;
inline constexpr std::int32_t REG_EXPAND_SZ = 2;
inline constexpr std::int32_t REG_BINARY = 3;
inline constexpr std::int32_t REG_DWORD = 4;
inline constexpr std::int32_t REG_MULTI_SZ = 7;

// Results are the Windows error codes.
inline constexpr std::int32_t ERROR_SUCCESS = 0;
inline constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::int32_t ERROR_BAD_PATHNAME = 161;
inline constexpr std::int32_t ERROR_MORE_DATA = 234;
inline constexpr std::int32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr std::int32_t ERROR_BADDB = 1009;
inline constexpr std::int32_t ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr std::int32_t ERROR_KEY_DELETED = 1018;

// Why the registrations are kept in a record of the tool's own that no other program reads,
// rather than in a registry the client sees; None when they reach such a registry.
enum class PrivateStoreReason { None, NoWine, NoPrefix, NoHelper };

// The registry calls the tool makes to read. Names and paths are bytes in code page 932; key
// paths are backslash-separated below the key given. Every call is complete when it returns.
class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  // RegOpenKeyExA: opens root\subKey ("" opens a new handle to root itself).
  virtual std::int32_t OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                                 HKEY* result) = 0;
  // RegQueryValueExA: with data null only type and size are reported; a buffer smaller
  // than the value gives ERROR_MORE_DATA with the needed size in *size.
  virtual std::int32_t QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                                    unsigned char* data, std::uint32_t* size) = 0;
  // RegEnumKeyA: the index-th subkey name, zero-terminated in a buffer of nameSize bytes;
  // ERROR_NO_MORE_ITEMS past the last one, ERROR_MORE_DATA when the name does not fit.
  virtual std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name,
                               std::uint32_t nameSize) = 0;
  // RegEnumValueA without buffer limits: the index-th value of the key.
  virtual std::int32_t EnumValue(HKEY key, std::uint32_t index, std::string* name,
                                 std::int32_t* type, std::string* data) = 0;
  // RegCloseKey.
  virtual std::int32_t CloseKey(HKEY key) = 0;
  // One user action (a click) begins. A store that gave up on its backend during an earlier
  // action (a helper that ended or did not answer, a file locked too long) fails every call
  // at once until then, so one action waits for a stuck backend only once.
  virtual void StartBatch() {}
  // How a value of this registry names a file: the path as it is here. A registry seen by
  // Windows programs names it in their form; none when that form does not exist.
  virtual std::optional<std::string> RegistryPath(const std::string& path) { return path; }
  // Why the calls reach a store of the tool's own, None when they reach the registry the
  // client reads. A store on its own does not know: it counts as the client's registry.
  virtual PrivateStoreReason PrivateReason() { return PrivateStoreReason::None; }
};

// The registry calls the tool makes, writes included.
class RegistryStore : public RegistryReader {
 public:
  // RegCreateKeyExA: opens root\subKey, creating it and every missing key above it.
  virtual std::int32_t CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                                   std::uint32_t access, HKEY* result,
                                   std::uint32_t* disposition) = 0;
  // RegSetValueExA: stores exactly size bytes with the type number.
  virtual std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                                  const unsigned char* data, std::uint32_t size) = 0;
  // RegDeleteKeyA: deletes key\subKey ("" deletes the key itself); refused
  // (ERROR_ACCESS_DENIED) while it has subkeys.
  virtual std::int32_t DeleteKey(HKEY key, std::string_view subKey) = 0;
  // RegDeleteValueA: removes the named value of the key; ERROR_FILE_NOT_FOUND when it has none.
  virtual std::int32_t DeleteValue(HKEY key, std::string_view name) = 0;
};

// A store that passes every call on to the one Target() gives at the time of the call; a store
// built over another overrides only what it changes.
class ForwardingRegistryStore : public RegistryStore {
 public:
  std::int32_t OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                         HKEY* result) override {
    return Target().OpenKeyEx(root, subKey, access, result);
  }
  std::int32_t CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                           std::uint32_t access, HKEY* result,
                           std::uint32_t* disposition) override {
    return Target().CreateKeyEx(root, subKey, options, access, result, disposition);
  }
  std::int32_t QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                            unsigned char* data, std::uint32_t* size) override {
    return Target().QueryValueEx(key, name, type, data, size);
  }
  std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                          const unsigned char* data, std::uint32_t size) override {
    return Target().SetValueEx(key, name, type, data, size);
  }
  std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t nameSize) override {
    return Target().EnumKey(key, index, name, nameSize);
  }
  std::int32_t EnumValue(HKEY key, std::uint32_t index, std::string* name, std::int32_t* type,
                         std::string* data) override {
    return Target().EnumValue(key, index, name, type, data);
  }
  std::int32_t DeleteKey(HKEY key, std::string_view subKey) override {
    return Target().DeleteKey(key, subKey);
  }
  std::int32_t DeleteValue(HKEY key, std::string_view name) override {
    return Target().DeleteValue(key, name);
  }
  std::int32_t CloseKey(HKEY key) override { return Target().CloseKey(key); }
  void StartBatch() override { Target().StartBatch(); }
  std::optional<std::string> RegistryPath(const std::string& path) override {
    return Target().RegistryPath(path);
  }
  PrivateStoreReason PrivateReason() override { return Target().PrivateReason(); }

 protected:
  virtual RegistryStore& Target() = 0;
};

// Where the application keeps its store: $XDG_CONFIG_HOME/tavicust/registry.sqlite, or
// ~/.config/tavicust/registry.sqlite.
std::string DefaultRegistryStorePath();

// The store in a SQLite database file. Key and value names compare without regard to
// letter case and keep the spelling they were created with; values keep their type number
// and exact bytes. Each call is one transaction, durable when it returns, and several
// processes may share the file. A file that cannot be opened for reading and writing (or
// is marked read-only) makes every open and create fail with ERROR_ACCESS_DENIED, the way
// machine keys behave for a user without full rights. A file another process keeps locked
// for four seconds fails that call and every later one until StartBatch().
class SqliteRegistryStore : public RegistryStore {
 public:
  // An empty path means DefaultRegistryStorePath(). The file and its folder are created
  // at the first open when missing.
  explicit SqliteRegistryStore(std::string path = {});
  ~SqliteRegistryStore() override;
  SqliteRegistryStore(const SqliteRegistryStore&) = delete;
  SqliteRegistryStore& operator=(const SqliteRegistryStore&) = delete;

  const std::string& path() const { return path_; }
  // Handles opened and not yet closed, so callers can check that none outlives a call.
  std::size_t OpenHandleCount() const { return handles_.size(); }

  std::int32_t OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                         HKEY* result) override;
  std::int32_t CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                           std::uint32_t access, HKEY* result, std::uint32_t* disposition) override;
  std::int32_t QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                            unsigned char* data, std::uint32_t* size) override;
  std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                          const unsigned char* data, std::uint32_t size) override;
  std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t nameSize) override;
  std::int32_t EnumValue(HKEY key, std::uint32_t index, std::string* name, std::int32_t* type,
                         std::string* data) override;
  std::int32_t DeleteKey(HKEY key, std::string_view subKey) override;
  std::int32_t DeleteValue(HKEY key, std::string_view name) override;
  std::int32_t CloseKey(HKEY key) override;
  void StartBatch() override { down_ = false; }

 private:
  struct Db;
  static int BusyWait(void* self, int attempt);
  std::int32_t Connect();
  std::int32_t Ready();
  std::int32_t KeyId(HKEY key, std::int64_t* id) const;
  std::int32_t Open(HKEY root, std::string_view subKey, bool create, HKEY* result,
                    std::uint32_t* disposition);
  HKEY NewHandle(std::int64_t id);

  std::string path_;
  std::unique_ptr<Db> db_;
  std::map<HKEY, std::int64_t> handles_;
  HKEY nextHandle_ = 0x100;
  bool down_ = false;  // the file stayed locked by another process during this action
  std::chrono::steady_clock::time_point busySince_;
};

// Case folding of a CP932 name for comparisons: ASCII, full-width Latin, Greek and
// Cyrillic letters to upper case, trail bytes left alone.
std::string FoldRegistryName(std::string_view name);
