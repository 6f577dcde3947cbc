// Wine's registry text form read without Wine: values of every form Wine writes, key lookups,
// and files that must give no answer at all.
#include "wine/wineregistryfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "platform/codepage.h"
#include "registry/registrylayer.h"
#include "support/child.h"
#include "support/tempdir.h"

namespace {

constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;

// Puts the header before the body, as Parse refuses a text that does not start with the right
// version line. The doubled backslashes in the source give two in the text, the file's way of
// writing one.
std::string RegFile(const std::string& body) {
  return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n" +
         body;
}

// ASCII text as the comma-separated UTF-16LE bytes of hex data.
std::string Utf16Hex(const std::string& text) {
  std::string out;
  // One character needs five places and the closing zero, as in "5c,00", so the buffer is large
  // enough.
  char hex[8];
  for (char c : text) {
    // The high byte is fixed at 00, which is right for ASCII alone. "\R" gives "5c,00,52,00", and
    // no closing zero is added.
    std::snprintf(hex, sizeof hex, "%02x,00", static_cast<unsigned char>(c));
    out += (out.empty() ? "" : ",") + std::string(hex);
  }
  return out;
}

// An EXPECT is used because an ASSERT cannot leave a function that returns a value. If the body
// does not parse, the test is marked as failed and goes on with a store without keys instead of
// reading an empty optional.
WineRegistryFileStore StoreOf(const std::string& body) {
  auto file = WineRegistryFile::Parse(RegFile(body));
  EXPECT_TRUE(file.has_value()) << body;
  return WineRegistryFileStore(file ? std::move(*file) : *WineRegistryFile::Parse(RegFile("")));
}

// Each case is one section with one value, read back through the layer as bytes of code page 932
// together with its type.
TEST(WineRegistryFile, ValuesReadAsTheAnsiCallsGiveThem) {
  // Built by count, because a literal "\0" turned into a string would come out empty.
  const std::string z(1, '\0');
  struct Case {
    const char* what;
    // These are the lines as they stand in the file, where a backslash is doubled. After \x at
    // most four hex digits are taken, so "\x30bdA" is one character followed by the letter A.
    std::string section, line;
    std::string key, name;  // UTF-8, as the layer takes them
    // Quoted text gains a closing zero, so str(7) with "a\0b\0" ends in two. Data given as hex
    // stays as it is: 54,00,61,00,76,00 gives "Tav" with no zero. A dword lies low byte first:
    // 00000102 gives 02 01 00 00.
    std::string data;       // CP932 bytes
    std::int32_t type;
  } cases[] = {
      {"default text", R"([Software\\Clients\\Mail\\Tavi] 1700000000)", R"(@="Tavi")",
       "Software\\Clients\\Mail\\Tavi", "", "Tavi" + z, REG_SZ},
      {"escaped backslashes", R"([Software\\A] 1)", R"("ExeName"="C:\\Program Files\\Tavi.exe")",
       "Software\\A", "ExeName", "C:\\Program Files\\Tavi.exe" + z, REG_SZ},
      {"quote and C escapes", R"([Software\\A] 1)", R"("Q"="a\"b\tc")", "Software\\A", "Q",
       "a\"b\tc" + z, REG_SZ},
      {"non-ASCII through \\x", R"([Software\\A] 1)", R"("Name"="\x8868\x793a\x30bd")",
       "Software\\A", "Name", ToCp932("表示ソ") + z, REG_SZ},
      {"\\x with four digits before a hex letter", R"([Software\\A] 1)", R"("N"="\x30bdA")",
       "Software\\A", "N", ToCp932("ソA") + z, REG_SZ},
      {"character outside code page 932", R"([Software\\A] 1)", R"("N"="\x263a")", "Software\\A",
       "N", "?" + z, REG_SZ},
      {"str(2)", R"([Software\\A] 1)", R"("P"=str(2):"%ProgramFiles%\\Tavi")", "Software\\A", "P",
       "%ProgramFiles%\\Tavi" + z, REG_EXPAND_SZ},
      {"str(7) with octal zeros", R"([Software\\A] 1)", R"("M"=str(7):"a\0b\0")", "Software\\A",
       "M", "a" + z + "b" + z + z, 7},
      {"text without its zero", R"([Software\\A] 1)", R"("ExeName"=hex(1):54,00,61,00,76,00)",
       "Software\\A", "ExeName", "Tav", REG_SZ},
      {"empty text", R"([Software\\A] 1)", R"("URL Protocol"=hex(1):)", "Software\\A",
       "URL Protocol", "", REG_SZ},
      {"binary over two lines", R"([Software\\A] 1)", "\"EditFlags\"=hex:02,00,\\\n  00,00",
       "Software\\A", "EditFlags", std::string("\x02\x00\x00\x00", 4), REG_BINARY},
      {"dword", R"([Software\\A] 1)", R"("D"=dword:00000102)", "Software\\A", "D",
       std::string("\x02\x01\x00\x00", 4), REG_DWORD},
      {"value name with escapes", R"([Software\\A] 1)", R"("a\\b\"c"="x")", "Software\\A",
       "a\\b\"c", "x" + z, REG_SZ},
      {"names in another case", R"([Software\\Clients\\Mail\\Tavi] 1)", R"("ExeName"="TaviQ.exe")",
       "SOFTWARE\\clients\\MAIL\\tavi", "exename", "TaviQ.exe" + z, REG_SZ},
      {"non-ASCII key with a 0x5C trail byte", R"([Software\\\x30bd\x30d5\x30c8] 1)", R"(@="x")",
       "Software\\ソフト", "", "x" + z, REG_SZ},
      {"CR LF lines", "[Software\\\\A] 1\r\n#time=1d9\r", "\"N\"=\"v\"\r", "Software\\A", "N",
       "v" + z, REG_SZ},
  };
  for (const auto& c : cases) {
    // Each section gets a #time line, so a line starting with '#' between a key and its values has
    // to be passed over.
    auto store = StoreOf(c.section + "\n#time=1d90c720994614\n" + c.line + "\n");
    std::int32_t type = 0;
    EXPECT_EQ(ReadValue(store, HKLM, c.key, c.name, type), c.data) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
    // Reading opens keys on the way, and each must be closed again, also when the value is found.
    EXPECT_EQ(store.OpenHandleCount(), 0u) << c.what;
  }
}

TEST(WineRegistryFile, KeysExistWithTheirParentsAndLinksLeadToTheirTargets) {
  // The target is an absolute path in which \Registry\Machine stands for HKEY_LOCAL_MACHINE. It is
  // stored without a closing zero, so its length must come from the data.
  const std::string target = Utf16Hex("\\Registry\\Machine\\Software\\Target");
  // Backup's section comes before that of its parent Tavi, so the keys must not depend on parents
  // being listed first.
  auto store = StoreOf(R"([Software\\Clients\\Mail\\Tavi\\Backup] 1
"Name"="Mail"
[Software\\Clients\\Mail\\Tavi] 1
"ExeName"="Tavi.exe"
[Software\\Target\\Sub] 1
@="through the link"
[Software\\Link] 1
#link
"SymbolicLinkValue"=hex(6):)" +
                       target + "\n");
  EXPECT_TRUE(KeyExists(store, HKLM, "Software\\Clients"));  // no section of its own
  // One backslash at the end of a path is accepted, while the empty name between two backslashes
  // further down is not.
  EXPECT_TRUE(KeyExists(store, HKLM, "Software\\Clients\\Mail\\Tavi\\"));
  // A name has to match as a whole; Tavi exists, but TaviQ merely begins with it.
  EXPECT_FALSE(KeyExists(store, HKLM, "Software\\Clients\\Mail\\TaviQ"));
  EXPECT_FALSE(KeyExists(store, HKLM, "Software\\\\Clients"));
  std::int32_t type = 0;
  // Link has no Sub of its own: the path goes through its target to Software\Target\Sub. The
  // length 17 is the 16 characters and the zero, which a plain literal would lose.
  EXPECT_EQ(ReadValue(store, HKLM, "Software\\Link\\Sub", "", type),
            std::string("through the link\0", 17));
  std::vector<std::string> names;
  EXPECT_EQ(EnumSubKeys(store, HKLM, "Software\\Clients\\Mail\\Tavi", names), 0);
  // Just the direct children are listed, by name and not by path.
  EXPECT_EQ(names, std::vector<std::string>{"Backup"});
  // A store of the files takes no writes: it has none to call.
  static_assert(!std::is_base_of_v<RegistryStore, WineRegistryFileStore>);
  EXPECT_TRUE(KeyExists(store, HKLM, "Software\\Clients\\Mail\\Tavi\\Backup"));
  EXPECT_EQ(store.OpenHandleCount(), 0u);
}

TEST(WineRegistryFile, MalformedFilesGiveNoAnswer) {
  const std::string good = "[Software\\\\A] 1\n\"N\"=\"v\"\n";
  // The good body has to parse first, or the refusals below could come from something the cases
  // have in common.
  ASSERT_TRUE(WineRegistryFile::Parse(RegFile(good)));
  // The empty key name is written with four backslashes in the file: two escaped ones with nothing
  // between them.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"another header", "WINE REGISTRY Version 1\n" + good},
      {"value before any key", RegFile("\"N\"=\"v\"\n" + good)},
      {"unterminated text", RegFile("[Software\\\\A] 1\n\"N\"=\"abc\n")},
      {"unterminated name", RegFile("[Software\\\\A] 1\n\"N=\"abc\"\n")},
      {"unterminated section", RegFile("[Software\\\\A 1\n\"N\"=\"v\"\n")},
      {"section with text after it", RegFile("[Software\\\\A] 1 x\n")},
      {"empty key name", RegFile("[Software\\\\\\\\A] 1\n")},
      {"no equals sign", RegFile("[Software\\\\A] 1\n\"N\" \"v\"\n")},
      {"unknown data form", RegFile("[Software\\\\A] 1\n\"N\"=qword:01\n")},
      {"bad hex digit", RegFile("[Software\\\\A] 1\n\"N\"=hex:0g\n")},
      {"hex without commas", RegFile("[Software\\\\A] 1\n\"N\"=hex:01 02\n")},
      {"continuation at the end", RegFile("[Software\\\\A] 1\n\"N\"=hex:01,\\\n")},
      {"text followed by more", RegFile("[Software\\\\A] 1\n\"N\"=\"v\" x\n")},
      {"dword without digits", RegFile("[Software\\\\A] 1\n\"N\"=dword:\n")},
      {"str() without a number", RegFile("[Software\\\\A] 1\n\"N\"=str():\"v\"\n")},
      {"invalid UTF-8", RegFile("[Software\\\\A] 1\n\"N\"=\"\xff\"\n")},
      {"stray line", RegFile(good + "garbage\n")},
  };
  // One bad line voids the whole file, even after good ones: "stray line" holds a valid key and
  // still gives nothing. A partial answer would look like a key or value that is not there.
  for (const auto& c : cases) EXPECT_FALSE(WineRegistryFile::Parse(c.text)) << c.what;
}

// A section line for the path of the given parts, "k0\\k1\\...".
std::string Section(const std::vector<std::string>& parts) {
  // Writes the separator doubled, as a section line needs it: two parts "k" give "[k\\k] 1".
  std::string line = "[";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i ? "\\\\" : "") + parts[i];
  return line + "] 1\n";
}

std::vector<std::string> Parts(std::size_t count, std::size_t length = 1) {
  return std::vector<std::string>(count, std::string(length, 'k'));
}

// Comma-separated hex of count zero bytes, in lines of 32 joined by backslashes as Wine writes.
std::string HexBytes(std::size_t count) {
  std::string out;
  // A byte takes three characters, and four more join the lines after every 32 bytes, so four per
  // byte is enough.
  out.reserve(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    out += i + 1 < count ? "00," : "00";
    // The join follows the bytes at 31, 63 and so on, but never the last byte, since a
    // continuation with nothing after it is refused.
    if (i % 32 == 31 && i + 1 < count) out += "\\\n  ";
  }
  return out;
}

// Makes the path as the lookup calls take it, with single backslashes, from the same parts that
// Section writes doubled.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return out;
}

// A key of 40,000 values, the deepest and longest paths and the largest values a file may
// hold are read whole; a name given twice (in another case) keeps its last data.
TEST(WineRegistryFile, KeysAndValuesUpToTheLimitsAreReadWhole) {
  constexpr std::size_t kValues = 40000;
  std::string body = "[Software\\\\Big] 1\n";
  for (std::size_t i = 0; i < kValues; ++i)
    body += "\"V" + std::to_string(i) + "\"=\"d" + std::to_string(i) + "\"\n";
  // The same name as V17 in another case, so it must replace that value's data and not add a
  // value.
  body += "\"v17\"=\"again\"\n";
  const std::vector<std::string> deep = Parts(WineRegistryFile::kMostPathParts);
  // Eight parts and their seven backslashes fill the longest path exactly.
  const std::size_t units = WineRegistryFile::kMostPathBytes / 2;
  std::vector<std::string> wide = Parts(8, (units - 7) / 8);
  // The last part takes what the division left over. With 100 units, eight parts of 11 and seven
  // backslashes make 95, and the last part gets 5 more.
  wide.back() += std::string(units - 7 - 8 * ((units - 7) / 8), 'k');
  body += Section(deep) + "@=\"deep\"\n" + Section(wide) + "@=\"wide\"\n";
  // The stored text includes its zero, so one character fewer fits into the limit.
  const std::size_t longestText = WineRegistryFile::kMostValueBytes / 2 - 1;  // and its zero
  body += "[Software\\\\Large] 1\n\"Text\"=\"" + std::string(longestText, 't') + "\"\n";
  body += "\"Bytes\"=hex:" + HexBytes(WineRegistryFile::kMostValueBytes) + "\n";
  // A value name may take as many bytes as a value, and no zero is counted for it.
  body += "\"" + std::string(WineRegistryFile::kMostValueBytes / 2, 'n') + "\"=dword:1\n";

  // The time is printed for the reader and not checked, so a slow machine does not fail the test.
  const auto start = std::chrono::steady_clock::now();
  auto store = StoreOf(body);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%zu bytes with a key of %zu values read in %.3f s\n", RegFile(body).size(), kValues,
              took.count());
  std::int32_t type = 0;
  EXPECT_EQ(ReadValue(store, HKLM, "Software\\Big", "V0", type), std::string("d0\0", 3));
  EXPECT_EQ(ReadValue(store, HKLM, "Software\\Big", "V39999", type), std::string("d39999\0", 7));
  EXPECT_EQ(ReadValue(store, HKLM, "Software\\Big", "V17", type), std::string("again\0", 6));
  HKEY big = 0;
  ASSERT_EQ(store.OpenKeyEx(HKLM, "Software\\Big", 0, &big), ERROR_SUCCESS);
  std::string name;
  // The last index still holds V39999, and the next one ends the list: "v17" has neither added an
  // entry nor moved one.
  EXPECT_EQ(store.EnumValue(big, kValues - 1, &name, &type, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(name, "V39999");
  EXPECT_EQ(store.EnumValue(big, kValues, &name, &type, nullptr), ERROR_NO_MORE_ITEMS);
  store.CloseKey(big);
  EXPECT_EQ(ReadValue(store, HKLM, Joined(deep), "", type), std::string("deep\0", 5));
  EXPECT_EQ(ReadValue(store, HKLM, Joined(wide), "", type), std::string("wide\0", 5));
  // The largest values: their sizes and bytes as the registry calls give them.
  HKEY large = 0;
  ASSERT_EQ(store.OpenKeyEx(HKLM, "Software\\Large", 0, &large), ERROR_SUCCESS);
  // The buffer is filled with 'x', so a byte that the call does not write shows up in the checks
  // below.
  std::string buffer(WineRegistryFile::kMostValueBytes, 'x');
  auto query = [&](const std::string& valueName) {
    // The size goes in as the room in the buffer and comes back as the length of the data, so it
    // is set anew for each query.
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    const std::int32_t rc = store.QueryValueEx(
        large, valueName, &type, reinterpret_cast<unsigned char*>(buffer.data()), &size);
    // A failed call gives its code in angle brackets, so the failed comparison shows the reason.
    return rc == ERROR_SUCCESS ? buffer.substr(0, size) : "<" + std::to_string(rc) + ">";
  };
  const std::string text = query("Text");
  EXPECT_EQ(text.size(), longestText + 1);
  // The first character that is not 't' is the closing zero, right at the end of the text.
  EXPECT_EQ(text.find_first_not_of('t'), longestText);
  const std::string bytes = query("Bytes");
  EXPECT_EQ(bytes.size(), WineRegistryFile::kMostValueBytes);
  EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(query(std::string(WineRegistryFile::kMostValueBytes / 2, 'n')),
            std::string("\1\0\0\0", 4));
  store.CloseKey(large);
}

// One part, byte or character past a limit and the file is not read: Wine is asked instead.
TEST(WineRegistryFile, FilesPastTheLimitsGiveNoAnswer) {
  // Each case goes just past the limits that the test above fills exactly, apart from the path of
  // 60,000 parts, which is far beyond.
  const std::size_t units = WineRegistryFile::kMostPathBytes / 2;
  const std::string value = "@=\"v\"\n";
  struct Case {
    // The long text has kMostValueBytes / 2 characters: they would fit alone, but the closing zero
    // takes it over. The name has no zero to count and needs one character more to be too long.
    const char* what;
    std::string body;
  } cases[] = {
      {"a path of 513 parts", Section(Parts(WineRegistryFile::kMostPathParts + 1)) + value},
      {"a path of 60,000 parts", Section(Parts(60000)) + value},
      {"a path one character too long", Section(Parts(1, units + 1)) + value},
      {"a text one character too long",
       "[A] 1\n@=\"" + std::string(WineRegistryFile::kMostValueBytes / 2, 't') + "\"\n"},
      {"hex data one byte too long",
       "[A] 1\n@=hex:" + HexBytes(WineRegistryFile::kMostValueBytes + 1) + "\n"},
      {"a value name one character too long",
       "[A] 1\n\"" + std::string(WineRegistryFile::kMostValueBytes / 2 + 1, 'n') + "\"=dword:1\n"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WineRegistryFile::Parse(RegFile(c.body))) << c.what;
    // The time printed shows whether an oversized file is turned away quickly; no limit is
    // checked.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: refused in %.3f s\n", c.what, took.count());
  }
}

// A system.reg larger than a file may be, or one that is no plain file, is not read at all.
TEST(WineRegistryFile, TheStoreOpensOnlyAPlainFileOfBoundedSize) {
  TempDir prefix;
  const std::string file = prefix.File("system.reg");
  WriteBytes(file, RegFile("[A] 1\n@=\"v\"\n"));
  // The file has to open once as it is, so the refusals that follow come from its size and its
  // kind.
  EXPECT_NE(WineRegistryFileStore::Open(prefix.path()), nullptr);
  // Sparse: the size is all that counts.
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(WineRegistryFile::kMostFileBytes + 1)), 0);
  EXPECT_EQ(WineRegistryFileStore::Open(prefix.path()), nullptr);
  // The name must be free, because mkfifo fails where a file already exists.
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Opening a FIFO that has no writer can wait forever, so the call runs under a time limit and
  // its result is passed on as a word.
  EXPECT_EQ(AnswerWithin(
                std::chrono::seconds(10),
                [&prefix] { return WineRegistryFileStore::Open(prefix.path()) ? "open" : "none"; }),
            "none");
}

}  // namespace
