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
class ForwardingStore : public ForwardingRegistryStore {
 public:
  explicit ForwardingStore(RegistryStore& target) : target_(target) {}

 protected:
  RegistryStore& Target() override { return target_; }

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
