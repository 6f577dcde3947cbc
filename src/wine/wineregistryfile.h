// A Wine prefix's registry read straight from its files, without starting Wine: the parser of
// Wine's text form, a read-only store over it, and whether a wineserver holds the prefix.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "registry/registrystore.h"

// One registry file as Wine writes it (system.reg: "WINE REGISTRY Version 2", then sections
// "[Software\\Clients\\Mail] 1700000000" with their values). Names are UTF-16 as the registry
// keeps them; value data are the registry's own bytes (texts in UTF-16LE).
class WineRegistryFile {
 public:
  struct Value {
    std::u16string name;  // empty: the default value
    std::int32_t type = 0;
    std::string data;
  };
  struct Key {
    std::u16string name;
    std::vector<int> children;  // in the file's order, which is Wine's enumeration order
    std::vector<Value> values;
    bool link = false;  // a symbolic link: "SymbolicLinkValue" names its target
  };

  // What a file may hold; one that holds more is not read (the registry is then asked through
  // Wine). Sizes are of the registry's own form: names and texts in UTF-16.
  static constexpr std::size_t kMostPathParts = 512;        // parts of a key's path
  static constexpr std::size_t kMostPathBytes = 16 * 1024;  // a key's path
  static constexpr std::size_t kMostValueBytes = 1 << 20;   // a value's name, and its data
  static constexpr std::size_t kMostFileBytes = 64 << 20;   // the whole file

  // None when the text is not a registry file in Wine's form, any line of it is malformed or
  // it holds more than the limits above: a file that cannot be read whole gives no answers
  // rather than wrong ones. Takes time in proportion to the text's length.
  static std::optional<WineRegistryFile> Parse(std::string_view text);

  // The key at the backslash-separated path below the root (0; "" is the root itself), links
  // to other keys of the file followed; -1 when there is none. Names compare without regard
  // to letter case.
  int Find(std::u16string_view path) const;
  const Key& key(int index) const { return keys_[static_cast<std::size_t>(index)]; }
  // The value of the key with that name, null when it has none.
  const Value* FindValue(int key, std::u16string_view name) const;

 private:
  int Ensure(const std::u16string& path);
  int Lookup(std::u16string_view path, int depth) const;

  // A name, case folded, within its key (a subkey's or a value's).
  struct NameSlot {
    int owner;
    std::u16string name;
    bool operator==(const NameSlot&) const = default;
  };
  struct NameSlotHash {
    std::size_t operator()(const NameSlot& slot) const noexcept;
  };

  std::vector<Key> keys_;
  std::unordered_map<NameSlot, int, NameSlotHash> childOf_;  // the subkey's index in keys_
  std::unordered_map<NameSlot, int, NameSlotHash> valueOf_;  // the index in the key's values
};

// The machine keys (HKEY_LOCAL_MACHINE) of a prefix as its system.reg holds them, answering
// the reads of the registry calls the way the prefix's own registry would (texts in code page
// 932, as the ANSI calls give them). It has no writes: registering goes through the helper.
class WineRegistryFileStore : public RegistryReader {
 public:
  explicit WineRegistryFileStore(WineRegistryFile machine) : machine_(std::move(machine)) {}
  // None when the prefix's system.reg cannot be read or parsed, is larger than the limits of
  // WineRegistryFile allow, or memory runs out over it.
  static std::unique_ptr<WineRegistryFileStore> Open(const std::string& prefix);

  std::int32_t OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                         HKEY* result) override;
  std::int32_t QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                            unsigned char* data, std::uint32_t* size) override;
  std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t nameSize) override;
  std::int32_t EnumValue(HKEY key, std::uint32_t index, std::string* name, std::int32_t* type,
                         std::string* data) override;
  std::int32_t CloseKey(HKEY key) override;
  // No Windows form of a path is made here: registering goes through the helper.
  std::optional<std::string> RegistryPath(const std::string&) override { return std::nullopt; }

  std::size_t OpenHandleCount() const { return handles_.size(); }

 private:
  int KeyOf(HKEY key) const;

  WineRegistryFile machine_;
  std::map<HKEY, int> handles_;
  std::map<HKEY, std::u16string> paths_;  // each handle's key by its path from the root
  HKEY nextHandle_ = 0x100;
};

// True when a wineserver serves the prefix now. Wine keeps a server's socket and lock in
// "server-<st_dev>-<st_ino>" (hexadecimal, of the prefix folder) below /tmp/.wine-<uid>/, or
// below the folder the prefix's "wineserver" file names in $TMPDIR or /tmp; the server holds
// a lock on "lock" there while it runs. Only folders that Wine would use count: this user's,
// not links, closed to group and others; a lock that is not a plain file (a FIFO) is no lock.
// Nothing here waits.
bool WineServerRunning(const std::string& prefix);
