// The registry layer over RegistryStore: each call opens what it needs and closes it before
// returning.
#include "registry/registrylayer.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/codepage.h"

namespace {

// A longer value fails as a whole: the store answers ERROR_MORE_DATA and ReadValue then returns
// nothing, not the first 4096 bytes.
constexpr std::uint32_t kReadBufferSize = 4096;
// Counts the terminating zero, so the longest name that fits has 79 bytes.
constexpr std::uint32_t kNameBufferSize = 80;
constexpr int kNamesBetweenEvents = 50;

// Raw CP932 subkey names, so a tree walk can reopen exactly the keys it found.
int EnumSubKeyBytes(RegistryReader& reg, HKEY root, const std::string& pathBytes,
                    std::vector<std::string>& names) {
  names.clear();
  HKEY key = 0;
  if (reg.OpenKeyEx(root, pathBytes, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return -1;
  char buffer[kNameBufferSize];
  for (std::uint32_t index = 0;; ++index) {
    // Any failure ends the list, not just ERROR_NO_MORE_ITEMS: a name that does not fit cuts it
    // short, and the names gathered so far are still returned.
    if (reg.EnumKey(key, index, buffer, kNameBufferSize) != ERROR_SUCCESS) break;
    names.emplace_back(buffer);
    // Long enumerations keep the window responsive; handlers may run in between.
    if (names.size() % kNamesBetweenEvents == 0 && QCoreApplication::instance())
      QCoreApplication::processEvents();
  }
  reg.CloseKey(key);
  // Index of the last name: three names give 2, and an empty key gives -1, the same answer as a
  // key that cannot be opened.
  return static_cast<int>(names.size()) - 1;
}

// Works depth first, because the store refuses to delete a key that still has subkeys. The names
// are gathered before the first deletion, since EnumKey counts by position and a deletion would
// shift the ones behind it. The path stays in CP932 all through the recursion.
void DeleteTreeBytes(RegistryStore& reg, HKEY root, const std::string& pathBytes) {
  std::vector<std::string> names;
  EnumSubKeyBytes(reg, root, pathBytes, names);
  for (const auto& name : names) DeleteTreeBytes(reg, root, pathBytes + "\\" + name);
  HKEY key = 0;
  if (reg.OpenKeyEx(root, pathBytes, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  // An empty subkey name means the opened key itself. A refusal is passed over, so the walk goes
  // on with the next key.
  reg.DeleteKey(key, "");
  reg.CloseKey(key);
}

// Creates the key when needed and stores the bytes exactly as given.
bool SetValueBytes(RegistryStore& reg, HKEY root, const std::string& path, const std::string& name,
                   const std::string& bytes, std::int32_t type) {
  HKEY key = 0;
  // Created keys are kept across restarts: later runs read the registrations back.
  if (reg.CreateKeyEx(root, ToCp932(path), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  std::int32_t set =
      reg.SetValueEx(key, ToCp932(name), type, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<std::uint32_t>(bytes.size()));
  // Closed even after a failed write, so that no handle is left behind.
  std::int32_t closed = reg.CloseKey(key);
  return set == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

}  // namespace

bool KeyExists(RegistryReader& reg, HKEY root, const std::string& path) {
  HKEY key = 0;
  if (reg.OpenKeyEx(root, ToCp932(path), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  reg.CloseKey(key);
  return true;
}

std::string ReadValue(RegistryReader& reg, HKEY root, const std::string& path,
                      const std::string& name, std::int32_t& type) {
  // -1 marks a value that was not read. A value of length zero returns the same empty string but
  // sets its real type.
  type = -1;
  HKEY key = 0;
  if (reg.OpenKeyEx(root, ToCp932(path), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return {};
  std::string data;
  unsigned char buffer[kReadBufferSize];
  std::uint32_t size = kReadBufferSize;
  std::int32_t valueType = 0;
  if (reg.QueryValueEx(key, ToCp932(name), &valueType, buffer, &size) == ERROR_SUCCESS) {
    type = valueType;
    data.assign(reinterpret_cast<const char*>(buffer), size);
  }
  reg.CloseKey(key);
  return data;
}

bool WriteValueOnFamily(RegistryStore& reg, HKEY root, const std::string& path,
                        const std::string& name, const std::string& data, std::int32_t type,
                        bool windowsNT) {
  std::string bytes = data;
  if (!bytes.empty() && type == REG_SZ) {
    // find gives npos when there is no zero byte, and min turns that into the full length. The
    // bytes a b 0 c become a b here and a b 0 after the next line; with windowsNT true they end as
    // a b 0 c 0.
    if (!windowsNT) bytes.resize(std::min(bytes.find('\0'), bytes.size()));
    // Cutting at a leading zero byte can leave nothing, so empty is tested before back().
    if (bytes.empty() || bytes.back() != '\0') bytes.push_back('\0');
  }
  return SetValueBytes(reg, root, path, name, bytes, type);
}

bool WriteValue(RegistryStore& reg, HKEY root, const std::string& path, const std::string& name,
                const std::string& data, std::int32_t type) {
  return WriteValueOnFamily(reg, root, path, name, data, type, IsWindowsNT());
}

std::int32_t CopyValue(RegistryStore& reg, HKEY root, const std::string& sourcePath,
                       const std::string& sourceName, const std::string& targetPath,
                       const std::string& targetName) {
  std::int32_t type = -1;
  std::string data = ReadValue(reg, root, sourcePath, sourceName, type);
  // Goes past WriteValue, which would add a terminator to a REG_SZ text that lacks one.
  if (type != -1) SetValueBytes(reg, root, targetPath, targetName, data, type);
  return type;
}

bool DeleteValue(RegistryStore& reg, HKEY root, const std::string& path, const std::string& name) {
  HKEY key = 0;
  if (reg.OpenKeyEx(root, ToCp932(path), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  std::int32_t deleted = reg.DeleteValue(key, ToCp932(name));
  std::int32_t closed = reg.CloseKey(key);
  return deleted == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

bool KeyIsEmpty(RegistryReader& reg, HKEY root, const std::string& path) {
  HKEY key = 0;
  if (reg.OpenKeyEx(root, ToCp932(path), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  std::string name, data;
  std::int32_t type = 0;
  char subKey[kNameBufferSize];
  // Both calls must answer ERROR_NO_MORE_ITEMS itself: a subkey whose name overflows the buffer
  // gives another error, and the key then counts as not empty.
  bool empty = reg.EnumValue(key, 0, &name, &type, &data) == ERROR_NO_MORE_ITEMS &&
               reg.EnumKey(key, 0, subKey, kNameBufferSize) == ERROR_NO_MORE_ITEMS;
  reg.CloseKey(key);
  return empty;
}

int EnumSubKeys(RegistryReader& reg, HKEY root, const std::string& path,
                std::vector<std::string>& names) {
  std::vector<std::string> raw;
  int last = EnumSubKeyBytes(reg, root, ToCp932(path), raw);
  names.clear();
  for (const auto& n : raw) names.push_back(FromCp932(n));
  return last;
}

bool DeleteKey(RegistryStore& reg, HKEY root, const std::string& path) {
  HKEY key = 0;
  if (reg.OpenKeyEx(root, ToCp932(path), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  // The handle stays in the store's table after the key is gone, so it still has to be closed.
  std::int32_t deleted = reg.DeleteKey(key, "");
  std::int32_t closed = reg.CloseKey(key);
  return deleted == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

bool DeleteKeyTree(RegistryStore& reg, HKEY root, const std::string& path) {
  DeleteTreeBytes(reg, root, ToCp932(path));
  return true;
}

std::string TextToBytes(const std::string& text) {
  return text.empty() ? std::string() : ToCp932(text);
}

bool IsWindowsNT() { return true; }
