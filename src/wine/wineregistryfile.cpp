// Wine's registry files read without Wine: the text form Wine's server saves, the store over
// it, and the wineserver's lock.
#include "wine/wineregistryfile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QChar>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/readfile.h"

namespace {

constexpr std::int32_t REG_LINK = 6;
constexpr int kMaxLinkDepth = 16;
constexpr std::size_t kMostValueBytes = WineRegistryFile::kMostValueBytes;

// The form in which key and value names are compared. It works on single UTF-16 units and so keeps
// the length, which Lookup relies on when it cuts a prefix off the unfolded text.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = QChar(c).toUpper().unicode();
  return out;
}

// Goes by way of UTF-8, the form fromStdString reads.
std::u16string FromCp932Bytes(std::string_view bytes) {
  return QString::fromStdString(FromCp932(bytes)).toStdU16String();
}

// UTF-16 text as the ANSI calls give it: each character in code page 932 ('?' where it has
// none), zero characters kept.
std::string Utf16ToCp932(std::u16string_view text) {
  std::string out;
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is converted too. "A", zero, "B", zero, zero
  // gives five bytes: both letters and all three zeros, with none added at the end.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != 0) continue;
    QString piece = QString::fromUtf16(text.data() + start, static_cast<qsizetype>(i - start));
    out += ToCp932(piece.toStdString());
    if (i < text.size()) out += '\0';
    start = i + 1;
  }
  return out;
}

// Low byte first, as registry data holds UTF-16: 'A' becomes 41 00.
std::string Utf16Bytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The reverse of Utf16Bytes; an odd last byte is dropped.
std::u16string FromUtf16Bytes(std::string_view bytes) {
  std::u16string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
  return out;
}

// '\n' is not among them because Parse has already cut the text at line ends.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A character above U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
// D83D and DE00. The code point must not exceed 0x10FFFF, which Utf8Char checks.
void Append(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// One UTF-8 character at pos (Wine writes only ASCII, but reads UTF-8 as well).
bool Utf8Char(std::string_view s, std::size_t& pos, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  int extra = c < 0x80             ? 0
              : (c & 0xE0) == 0xC0 ? 1
              : (c & 0xF0) == 0xE0 ? 2
              : (c & 0xF8) == 0xF0 ? 3
                                   : -1;
  // Refuses a stray continuation byte and a sequence cut off by the end of the line. The caller
  // makes sure that pos itself lies within the text.
  if (extra < 0 || pos + static_cast<std::size_t>(extra) >= s.size()) return false;
  // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  auto value = static_cast<char32_t>(extra == 0 ? c : c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(k)]);
    if ((t & 0xC0) != 0x80) return false;
    value = value << 6 | static_cast<char32_t>(t & 0x3F);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  *cp = value;
  return value <= 0x10FFFF;
}

// A quoted name or text, from just after its opening character up to the unescaped end
// character, with Wine's escapes: \\ \" \[ \] (any other character after a backslash stands for
// itself), C escapes, \x with up to four hex digits, octal with up to three digits.
// False too when the text grows past limit UTF-16 units.
bool ParseString(std::string_view s, std::size_t& pos, char end, std::u16string& out,
                 std::size_t limit) {
  static constexpr std::string_view kLetters = "abtnvfre";
  static constexpr char16_t kCodes[] = {7, 8, 9, 10, 11, 12, 13, 27};
  out.clear();
  while (pos < s.size()) {
    if (out.size() > limit) return false;
    char c = s[pos];
    if (c == end) {
      ++pos;
      return true;
    }
    if (c != '\\') {
      char32_t cp = 0;
      if (!Utf8Char(s, pos, &cp)) return false;
      Append(out, cp);
      continue;
    }
    if (++pos == s.size()) return false;
    c = s[pos];
    if (auto letter = kLetters.find(c); letter != std::string_view::npos) {
      out += kCodes[letter];
      ++pos;
    } else if (c == 'x') {
      ++pos;
      char16_t value = 0;
      for (int k = 0; k < 4 && pos < s.size() && HexDigit(s[pos]) >= 0; ++k, ++pos)
        value = static_cast<char16_t>(value << 4 | HexDigit(s[pos]));
      out += value;
    } else if (c >= '0' && c <= '7') {
      char16_t value = 0;
      for (int k = 0; k < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++k, ++pos)
        value = static_cast<char16_t>(value << 3 | (s[pos] - '0'));
      out += value;
    } else {
      char32_t cp = 0;
      if (!Utf8Char(s, pos, &cp)) return false;
      Append(out, cp);
    }
  }
  return false;
}

bool OnlySpaceFrom(std::string_view s, std::size_t pos) {
  for (; pos < s.size(); ++pos)
    if (!IsSpace(s[pos])) return false;
  return true;
}

// The lines of the file one after another, CR LF or LF, without their line ends.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// "hex:" data: bytes of one or two hex digits separated by commas; a line that ends in a
// backslash goes on in the next one. At most kMostValueBytes.
bool ParseHex(LineCursor& lines, std::string_view s, std::size_t pos, std::string& out) {
  for (;;) {
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    if (pos == s.size()) return true;
    if (s[pos] == '\\' && OnlySpaceFrom(s, pos + 1)) {
      if (!lines.Next(s)) return false;
      pos = 0;
      continue;
    }
    int hi = HexDigit(s[pos]);
    if (hi < 0 || out.size() >= kMostValueBytes) return false;
    int value = hi;
    if (++pos < s.size() && HexDigit(s[pos]) >= 0) value = value << 4 | HexDigit(s[pos++]);
    out += static_cast<char>(value);
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    if (pos < s.size() && s[pos] == ',') {
      ++pos;
    } else if (pos < s.size() && s[pos] != '\\') {
      return false;
    }
  }
}

// The number in "str(2):" or "hex(7):" up to ')'.
bool ParseTypeNumber(std::string_view s, std::size_t& pos, std::int32_t* type) {
  // The digits are hexadecimal and at most eight; a ninth would stand where ')' must be and is
  // refused. On success pos is just after "):".
  std::int64_t value = 0;
  std::size_t start = pos;
  for (; pos < s.size() && HexDigit(s[pos]) >= 0 && pos - start < 8; ++pos)
    value = value << 4 | HexDigit(s[pos]);
  if (pos == start || pos + 1 >= s.size() || s[pos] != ')' || s[pos + 1] != ':') return false;
  pos += 2;
  *type = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return true;
}

// pos must not lie beyond the end of s, or substr throws; being exactly at the end is allowed.
bool StartsWith(std::string_view s, std::size_t pos, std::string_view prefix) {
  return s.substr(pos, prefix.size()) == prefix;
}

// The data after "name=": a text ("..." or str(N):"..."), dword:xxxxxxxx, hex: or hex(N):.
bool ParseData(LineCursor& lines, std::string_view s, std::size_t pos,
               WineRegistryFile::Value* value) {
  std::int32_t type = REG_SZ;
  if (StartsWith(s, pos, "str(")) {
    pos += 4;
    if (!ParseTypeNumber(s, pos, &type)) return false;
  }
  if (pos < s.size() && s[pos] == '"') {
    std::u16string text;
    ++pos;
    // The data hold the text and its terminating zero, two bytes each.
    if (!ParseString(s, pos, '"', text, kMostValueBytes / 2 - 1) || !OnlySpaceFrom(s, pos))
      return false;
    value->type = type;
    // Wine writes only texts with their terminating zero in this form.
    value->data = Utf16Bytes(text) + std::string(2, '\0');
    return true;
  }
  if (type != REG_SZ) return false;
  if (StartsWith(s, pos, "dword:")) {
    pos += 6;
    std::uint32_t number = 0;
    std::size_t start = pos;
    for (; pos < s.size() && HexDigit(s[pos]) >= 0 && pos - start < 8; ++pos)
      number = number << 4 | static_cast<std::uint32_t>(HexDigit(s[pos]));
    if (pos == start || !OnlySpaceFrom(s, pos)) return false;
    value->type = REG_DWORD;
    value->data.clear();
    for (int k = 0; k < 4; ++k) value->data += static_cast<char>(number >> (8 * k) & 0xFF);
    return true;
  }
  if (StartsWith(s, pos, "hex:")) {
    pos += 4;
    type = REG_BINARY;
  } else if (StartsWith(s, pos, "hex(")) {
    pos += 4;
    if (!ParseTypeNumber(s, pos, &type)) return false;
  } else {
    return false;
  }
  value->type = type;
  value->data.clear();
  return ParseHex(lines, s, pos, value->data);
}

// An empty path has no parts and so names the root. Doubled, leading or trailing backslashes give
// empty parts, which Ensure and Lookup refuse.
std::vector<std::u16string_view> Split(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  if (path.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find(u'\\', start);
    parts.push_back(
        path.substr(start, slash == std::u16string_view::npos ? path.npos : slash - start));
    if (slash == std::u16string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace

// ---------------------------------------------------------------------------

std::optional<WineRegistryFile> WineRegistryFile::Parse(std::string_view text) {
  LineCursor lines(text);
  std::string_view s;
  if (!lines.Next(s) || s != "WINE REGISTRY Version 2") return std::nullopt;

  WineRegistryFile file;
  file.keys_.push_back({});
  int current = -1;
  while (lines.Next(s)) {
    std::size_t pos = 0;
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    if (pos == s.size() || s[pos] == ';') continue;
    if (s[pos] == '[') {
      std::u16string path;
      ++pos;
      if (!ParseString(s, pos, ']', path, kMostPathBytes / 2)) return std::nullopt;
      if (path.size() > kMostPathBytes / 2) return std::nullopt;
      while (pos < s.size() && IsSpace(s[pos])) ++pos;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
      if (!OnlySpaceFrom(s, pos)) return std::nullopt;
      current = file.Ensure(path);
      if (current < 0) return std::nullopt;
    } else if (s[pos] == '#') {
      if (current >= 0 && s.substr(pos) == "#link")
        file.keys_[static_cast<std::size_t>(current)].link = true;
    } else if (s[pos] == '@' || s[pos] == '"') {
      if (current < 0) return std::nullopt;
      Value value;
      if (s[pos++] == '"' && !ParseString(s, pos, '"', value.name, kMostValueBytes / 2))
        return std::nullopt;
      if (value.name.size() > kMostValueBytes / 2) return std::nullopt;
      if (pos == s.size() || s[pos] != '=') return std::nullopt;
      if (!ParseData(lines, s, pos + 1, &value)) return std::nullopt;
      // A name given twice keeps its last data, as Wine's own loading does.
      auto& values = file.keys_[static_cast<std::size_t>(current)].values;
      auto [slot, added] = file.valueOf_.try_emplace(NameSlot{current, Fold(value.name)},
                                                     static_cast<int>(values.size()));
      if (added)
        values.push_back(std::move(value));
      else
        values[static_cast<std::size_t>(slot->second)] = std::move(value);
    } else {
      return std::nullopt;
    }
  }
  return file;
}

std::size_t WineRegistryFile::NameSlotHash::operator()(const NameSlot& slot) const noexcept {
  return std::hash<std::u16string>{}(slot.name) ^
         (std::hash<int>{}(slot.owner) + 0x9e3779b97f4a7c15ULL);
}

// The key of the section's path with every key above it, which Wine leaves out of the file
// when they hold no values; -1 for a path that is too deep or has an empty part.
int WineRegistryFile::Ensure(const std::u16string& path) {
  const std::vector<std::u16string_view> parts = Split(path);
  if (parts.size() > kMostPathParts) return -1;
  int parent = 0;
  for (std::u16string_view part : parts) {
    if (part.empty()) return -1;
    const auto [slot, added] =
        childOf_.try_emplace(NameSlot{parent, Fold(part)}, static_cast<int>(keys_.size()));
    if (added) {
      Key key;
      key.name = std::u16string(part);
      keys_.push_back(std::move(key));
      keys_[static_cast<std::size_t>(parent)].children.push_back(slot->second);
    }
    parent = slot->second;
  }
  return parent;
}

int WineRegistryFile::Find(std::u16string_view path) const { return Lookup(path, 0); }

int WineRegistryFile::Lookup(std::u16string_view path, int depth) const {
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  std::vector<std::u16string_view> parts = Split(path);
  int index = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (parts[k].empty()) return -1;
    auto it = childOf_.find(NameSlot{index, Fold(parts[k])});
    if (it == childOf_.end()) return -1;
    index = it->second;
    if (!key(index).link) continue;
    // A link within the machine keys: the rest of the path goes on from its target.
    const Value* target = FindValue(index, u"SymbolicLinkValue");
    static const std::u16string kMachine = u"\\REGISTRY\\MACHINE\\";
    if (!target || target->type != REG_LINK || depth >= kMaxLinkDepth) return -1;
    std::u16string to = FromUtf16Bytes(target->data);
    if (Fold(to).compare(0, kMachine.size(), kMachine) != 0) return -1;
    std::u16string rest = to.substr(kMachine.size());
    for (std::size_t j = k + 1; j < parts.size(); ++j) rest += u"\\" + std::u16string(parts[j]);
    return Lookup(rest, depth + 1);
  }
  return index;
}

const WineRegistryFile::Value* WineRegistryFile::FindValue(int index,
                                                           std::u16string_view name) const {
  auto it = valueOf_.find(NameSlot{index, Fold(name)});
  if (it == valueOf_.end()) return nullptr;
  return &key(index).values[static_cast<std::size_t>(it->second)];
}

// ---------------------------------------------------------------------------

std::unique_ptr<WineRegistryFileStore> WineRegistryFileStore::Open(const std::string& prefix) {
  // Memory running out over a damaged file is one more reason to ask Wine instead.
  try {
    std::string bytes;
    if (!ReadFileBytes(prefix + "/system.reg", bytes, WineRegistryFile::kMostFileBytes))
      return nullptr;
    auto machine = WineRegistryFile::Parse(bytes);
    if (!machine) return nullptr;
    return std::make_unique<WineRegistryFileStore>(std::move(*machine));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Only HKEY_LOCAL_MACHINE is known from the start; any other key must come from OpenKeyEx, or -1
// makes the calls answer ERROR_INVALID_HANDLE.
int WineRegistryFileStore::KeyOf(HKEY key) const {
  if (key == HKEY_LOCAL_MACHINE) return 0;
  auto it = handles_.find(key);
  return it == handles_.end() ? -1 : it->second;
}

std::int32_t WineRegistryFileStore::OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t,
                                              HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  int base = KeyOf(root);
  if (base < 0) return ERROR_INVALID_HANDLE;
  // Handles of this store always name keys by their path from the root.
  std::u16string path = root == HKEY_LOCAL_MACHINE ? std::u16string() : paths_.at(root);
  std::u16string sub = FromCp932Bytes(subKey);
  // An empty subkey opens the same key again under a handle of its own.
  if (!sub.empty()) path = path.empty() ? sub : path + u"\\" + sub;
  int index = machine_.Find(path);
  if (index < 0) return ERROR_FILE_NOT_FOUND;
  HKEY handle = nextHandle_++;
  handles_[handle] = index;
  // The path is kept as it was asked for, before links are followed. Both maps must hold the same
  // handles, since the paths_.at() above throws for one that is missing.
  paths_[handle] = path;
  *result = handle;
  return ERROR_SUCCESS;
}

std::int32_t WineRegistryFileStore::QueryValueEx(HKEY key, std::string_view name,
                                                 std::int32_t* type, unsigned char* data,
                                                 std::uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  int index = KeyOf(key);
  if (index < 0) return ERROR_INVALID_HANDLE;
  const auto* value = machine_.FindValue(index, FromCp932Bytes(name));
  if (!value) return ERROR_FILE_NOT_FOUND;
  bool text = value->type == REG_SZ || value->type == REG_EXPAND_SZ || value->type == REG_MULTI_SZ;
  // The size reported is that of the converted text: "C:" with its zero is 6 bytes in the file but
  // 3 in code page 932. Other types are passed on byte for byte.
  std::string bytes = text ? Utf16ToCp932(FromUtf16Bytes(value->data)) : value->data;
  auto needed = static_cast<std::uint32_t>(bytes.size());
  if (type) *type = value->type;
  // A buffer that is too small is left untouched and the caller learns the size it needs. Without
  // a buffer the call succeeds with type and size alone.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, bytes.data(), needed);
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

std::int32_t WineRegistryFileStore::EnumKey(HKEY key, std::uint32_t index, char* name,
                                            std::uint32_t nameSize) {
  int k = KeyOf(key);
  if (k < 0) return ERROR_INVALID_HANDLE;
  // Children are listed in the order the file first named them; a link shows up under its own
  // name, not its target's.
  const auto& children = machine_.key(k).children;
  if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
  std::string bytes = Utf16ToCp932(machine_.key(children[index]).name);
  // The index is checked first, so the end of the list is reported even without a buffer.
  if (!name || bytes.size() + 1 > nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, bytes.c_str(), bytes.size() + 1);
  return ERROR_SUCCESS;
}

std::int32_t WineRegistryFileStore::EnumValue(HKEY key, std::uint32_t index, std::string* name,
                                              std::int32_t* type, std::string* data) {
  int k = KeyOf(key);
  if (k < 0) return ERROR_INVALID_HANDLE;
  const auto& values = machine_.key(k).values;
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const auto& v = values[index];
  bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ;
  if (name) *name = Utf16ToCp932(v.name);
  if (type) *type = v.type;
  // The same conversion as in QueryValueEx, so both calls give equal data for a value.
  if (data) *data = text ? Utf16ToCp932(FromUtf16Bytes(v.data)) : v.data;
  return ERROR_SUCCESS;
}

std::int32_t WineRegistryFileStore::CloseKey(HKEY key) {
  // The root has no entry in the maps, so closing it does nothing and succeeds.
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  paths_.erase(key);
  // Closing a handle a second time finds nothing to erase and gives ERROR_INVALID_HANDLE.
  return handles_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---------------------------------------------------------------------------

namespace {

// The folder name in dirFd (AT_FDCWD: a path) opened, when it is a folder that Wine itself would
// keep a server in: not a link, owned by this user and closed to everyone else. Another user
// may have made such a folder first in /tmp; Wine refuses it, and so does this check.
int OpenServerFolder(int dirFd, const char* name) {
  const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Another process holds a lock on the file "lock" of the server folder (the wineserver keeps
// one there while it runs). Anything but a plain file there is no server's lock.
bool LockHeld(int serverFd) {
  const int fd = OpenRegularFileForReadingAt(serverFd, "lock", FinalLink::Refuse);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

bool Listening(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Not blocking: a server too busy to take the connection now is running all the same.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const bool live =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
      errno == EAGAIN;
  ::close(fd);
  return live;
}

}  // namespace

bool WineServerRunning(const std::string& prefix) {
  struct stat st {};
  if (::stat(prefix.c_str(), &st) != 0) return false;
  char server[64];
  std::snprintf(server, sizeof server, "/server-%llx-%llx",
                static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::vector<std::string> folders{"/tmp/.wine-" + std::to_string(::getuid())};
  // Some builds of Wine make the server's folder with mkdtemp and note its name in the prefix.
  std::string noted;
  if (ReadFileBytes(prefix + "/wineserver", noted, 256)) {
    while (!noted.empty() && (noted.back() == '\n' || noted.back() == '\0')) noted.pop_back();
    if (!noted.empty() && noted.find('/') == std::string::npos && noted != "." && noted != "..") {
      const char* tmp = std::getenv("TMPDIR");
      if (tmp && *tmp == '/') folders.push_back(std::string(tmp) + "/" + noted);
      folders.push_back("/tmp/" + noted);
    }
  }
  for (const auto& folder : folders) {
    const int base = OpenServerFolder(AT_FDCWD, folder.c_str());
    if (base < 0) continue;
    const int dir = OpenServerFolder(base, server + 1);
    ::close(base);
    if (dir < 0) continue;
    bool running = LockHeld(dir);
    struct stat socket {};
    // Both folders are this user's alone, so the path leads where the descriptor does.
    if (!running && ::fstatat(dir, "socket", &socket, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISSOCK(socket.st_mode))
      running = Listening(folder + server + "/socket");
    ::close(dir);
    if (running) return true;
  }
  return false;
}
