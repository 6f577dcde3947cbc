// Wine's registry text form read without Wine, on any bytes: the parse never fails hard, and a
// file it accepts answers the registry calls as it reads: every key opens by its path, lists
// its values and subkeys, every value reads back with the same type and bytes, no value
// exceeds the limit, and every handle is closed again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "wine/wineregistryfile.h"

namespace {

// The name as the registry calls spell it, when it is ASCII: other characters may meet in one
// code page 932 spelling, so asking for them need not name the same entry.
std::optional<std::string> Ascii(const std::u16string& name) {
  std::string out;
  for (const char16_t c : name) {
    if (c >= 0x80) return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

struct Walker {
  const WineRegistryFile& file;
  WineRegistryFileStore& store;

  // The key at index, named by path from the root; a path through a link (or with a name that
  // is not ASCII) leads elsewhere, so only the keys below are looked at.
  void Walk(int index, const std::string& path, bool named, int depth) {
    FUZZ_CHECK(depth <= static_cast<int>(WineRegistryFile::kMostPathParts), path);
    const WineRegistryFile::Key& key = file.key(index);
    named = named && !key.link;
    if (named) Check(key, path);
    for (const int child : key.children) {
      const std::optional<std::string> name = Ascii(file.key(child).name);
      Walk(child, path.empty() ? name.value_or("") : path + "\\" + name.value_or(""),
           named && name.has_value(), depth + 1);
    }
  }

  void Check(const WineRegistryFile::Key& key, const std::string& path) {
    HKEY handle = HKEY_LOCAL_MACHINE;
    if (!path.empty())
      FUZZ_CHECK(store.OpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, &handle) == ERROR_SUCCESS, path);
    std::string name, data;
    std::int32_t type = 0;
    std::uint32_t count = 0;
    for (; store.EnumValue(handle, count, &name, &type, &data) == ERROR_SUCCESS; ++count) {
      const WineRegistryFile::Value& value = key.values[count];
      FUZZ_CHECK(value.data.size() <= WineRegistryFile::kMostValueBytes, path);
      FUZZ_CHECK(type == value.type, path);
      if (!Ascii(value.name)) continue;
      std::int32_t queriedType = 0;
      std::uint32_t size = 0;
      FUZZ_CHECK(store.QueryValueEx(handle, name, &queriedType, nullptr, &size) == ERROR_SUCCESS,
                 FuzzHex(name));
      std::string bytes(size, '\0');
      FUZZ_CHECK(store.QueryValueEx(handle, name, &queriedType,
                                    reinterpret_cast<unsigned char*>(bytes.data()),
                                    &size) == ERROR_SUCCESS,
                 FuzzHex(name));
      bytes.resize(size);
      // A name given twice (in any letter case) is listed once, with the data both calls give.
      FUZZ_CHECK(queriedType == type && bytes == data, FuzzHex(name));
    }
    FUZZ_CHECK(count == key.values.size(), path);
    std::vector<char> buffer(2 * WineRegistryFile::kMostPathBytes + 1);
    std::uint32_t subkeys = 0;
    while (store.EnumKey(handle, subkeys, buffer.data(),
                         static_cast<std::uint32_t>(buffer.size())) == ERROR_SUCCESS)
      ++subkeys;
    FUZZ_CHECK(subkeys == key.children.size(), path);
    if (handle != HKEY_LOCAL_MACHINE) FUZZ_CHECK(store.CloseKey(handle) == ERROR_SUCCESS, path);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<WineRegistryFile> file = WineRegistryFile::Parse(text);
  if (!file) return 0;
  WineRegistryFileStore store(*file);
  Walker{*file, store}.Walk(0, "", true, 0);
  FUZZ_CHECK(store.OpenHandleCount() == 0, "a handle left open");
  return 0;
}
