// Shared helpers of the registry tests: whole-store snapshots, a fault-injecting store, byte texts.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "registry/registrystore.h"

// One value as stored: type number and bytes.
struct StoredValue {
  std::int32_t type = -1;
  std::string data;
  bool operator==(const StoredValue&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const StoredValue& v) {
  os << "type " << v.type << ", bytes";
  for (const char ch : v.data) {
    const auto c = static_cast<unsigned char>(ch);
    static const char* hex = "0123456789ABCDEF";
    os << ' ' << hex[c >> 4] << hex[c & 15];
  }
  return os;
}

// A text value as the layer writes it: with its terminating zero; the empty text stays none.
inline StoredValue Sz(const std::string& text) { return {1, text.empty() ? text : text + '\0'}; }

// Every key under the root with its values, keyed by the full path in the spelling stored
// ("" is the root), so a comparison also sees a change of letter case.
using StoreSnapshot = std::map<std::string, std::map<std::string, StoredValue>>;

inline void SnapshotKey(RegistryStore& reg, HKEY key, const std::string& path, StoreSnapshot& out) {
  auto& values = out[path];
  for (std::uint32_t i = 0;; ++i) {
    std::string name, data;
    std::int32_t type = 0;
    if (reg.EnumValue(key, i, &name, &type, &data) != ERROR_SUCCESS) break;
    values[name] = {type, data};
  }
  char buffer[512];
  for (std::uint32_t i = 0; reg.EnumKey(key, i, buffer, sizeof buffer) == ERROR_SUCCESS; ++i) {
    std::string name = buffer;
    HKEY sub = 0;
    if (reg.OpenKeyEx(key, name, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot open " << path << "\\" << name;
      continue;
    }
    SnapshotKey(reg, sub, path.empty() ? name : path + "\\" + name, out);
    reg.CloseKey(sub);
  }
}

inline StoreSnapshot Snapshot(RegistryStore& reg) {
  StoreSnapshot out;
  SnapshotKey(reg, HKEY_LOCAL_MACHINE, "", out);
  return out;
}

inline std::string Hex(const std::string& bytes) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (!out.empty()) out += ' ';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Passes every call on to another store; a test's store overrides the calls it changes.
class ForwardingStore : public RegistryStore {
 public:
  explicit ForwardingStore(RegistryStore& target) : target_(target) {}
  std::int32_t OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                         HKEY* result) override {
    return target_.OpenKeyEx(root, subKey, access, result);
  }
  std::int32_t CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                           std::uint32_t access, HKEY* result,
                           std::uint32_t* disposition) override {
    return target_.CreateKeyEx(root, subKey, options, access, result, disposition);
  }
  std::int32_t QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                            unsigned char* data, std::uint32_t* size) override {
    return target_.QueryValueEx(key, name, type, data, size);
  }
  std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                          const unsigned char* data, std::uint32_t size) override {
    return target_.SetValueEx(key, name, type, data, size);
  }
  std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t nameSize) override {
    return target_.EnumKey(key, index, name, nameSize);
  }
  std::int32_t EnumValue(HKEY key, std::uint32_t index, std::string* name, std::int32_t* type,
                         std::string* data) override {
    return target_.EnumValue(key, index, name, type, data);
  }
  std::int32_t DeleteKey(HKEY key, std::string_view subKey) override {
    return target_.DeleteKey(key, subKey);
  }
  std::int32_t DeleteValue(HKEY key, std::string_view name) override {
    return target_.DeleteValue(key, name);
  }
  std::int32_t CloseKey(HKEY key) override { return target_.CloseKey(key); }
  void StartBatch() override { target_.StartBatch(); }
  std::optional<std::string> RegistryPath(const std::string& path) override {
    return target_.RegistryPath(path);
  }
  PrivateStoreReason PrivateReason() override { return target_.PrivateReason(); }

 private:
  RegistryStore& target_;
};

// The SQLite store a FaultStore passes its calls to, made before the forwarding part.
struct SqliteInner {
  explicit SqliteInner(std::string path) : inner(std::move(path)) {}
  SqliteRegistryStore inner;
};

// A store that passes every call to a real one and fails chosen calls on the way: the
// n-th SetValueEx (1-based, 0 = never) and every DeleteKey while failDeletes is set.
class FaultStore : public SqliteInner, public ForwardingStore {
 public:
  explicit FaultStore(std::string path) : SqliteInner(std::move(path)), ForwardingStore(inner) {}
  int failSetNumber = 0;
  bool failDeletes = false;
  int setCalls = 0;
  // Runs after every SetValueEx that reached the real store, with the number of the call.
  std::function<void(int)> afterSet;

  std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                          const unsigned char* data, std::uint32_t size) override {
    if (++setCalls == failSetNumber) return ERROR_ACCESS_DENIED;
    std::int32_t rc = ForwardingStore::SetValueEx(key, name, type, data, size);
    if (afterSet) afterSet(setCalls);
    return rc;
  }
  std::int32_t DeleteKey(HKEY key, std::string_view subKey) override {
    if (failDeletes) return ERROR_ACCESS_DENIED;
    return ForwardingStore::DeleteKey(key, subKey);
  }
};
