// Every read of a file the tool is pointed at refuses a FIFO, a device or a folder at once, each
// caller taking the path it has for an unreadable file; a read that blocks fails the test
// through the child's time limit instead of hanging it.
#include "platform/readfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "desktop/desktopentry.h"
#include "platform/atomicfile.h"
#include "platform/process.h"
#include "profile/ini.h"
#include "profile/privateprofile.h"
#include "support/child.h"
#include "support/envvar.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;

// What is put at the path the tool reads.
struct Kind {
  const char* what;
  // Needs a path where nothing exists yet, since mkfifo fails on an existing name. It returns void
  // because ASSERT_EQ leaves its function with a plain return.
  std::function<void(const std::string& path)> make;
};

// Each kind trips a careless read differently: opening a FIFO for reading waits for a writer,
// /dev/zero never reaches an end, and /dev/null looks like a valid empty file. The devices sit
// behind symbolic links, so the refusal has to rest on the link's target.
const Kind kKinds[] = {
    {"FIFO without a writer",
     [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    {"endless device (/dev/zero)",
     [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"empty device (/dev/null)",
     [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
};

// A read of one file the tool reads, and its answer for a file it cannot read.
struct Reader {
  // Label for the failure message; the path is built from the name below.
  const char* file;
  const char* name;  // the file's name in its folder
  // Turns whatever the call under test returns into text, so that readers with different result
  // types fit one table and one comparison.
  std::function<std::string(const std::string& path)> read;
  std::string unreadable;
};

std::string Bool(bool b) { return b ? "true" : "false"; }

const Reader kReaders[] = {
    {"Tavi.ini through ReadIni", "Tavi.ini",
     [](const std::string& path) { return ReadIni(path, "GENERAL", "Signature", "default"); },
     "default"},
    {"TaviCust.opt through the profile document", "TaviCust.opt",
     [](const std::string& path) {
       return ProfileDocument(path).Get("General", "Ver", "none", 128);
     },
     "none"},
    {"own settings, one key read", "TaviCust.ini",
     [](const std::string& path) {
       return GetPrivateProfileBytes("General", "TaviDir", "-", 128, path);
     },
     "-"},
    {"own settings, one key written", "TaviCust.ini",
     [](const std::string& path) {
       // Setting one key has to fail as well: an old content that cannot be read must not count as
       // an empty file to be filled.
       return Bool(WritePrivateProfileBytes("General", "Ver", "1", path));
     },
     "false"},
    {"Address.lst", "Address.lst",
     [](const std::string& path) {
       std::string text;
       // The text is appended by reference after the call has run, so the bare "false" expected
       // here also shows that a refused read leaves no bytes behind.
       return Bool(ReadTextFile(path, text)) + text;
     },
     "false"},
    {"Address.dat copied to its backup", "Address.dat",
     [](const std::string& path) { return Bool(CopyFileAtomic(path, path + ".bak")); }, "false"},
    {"the CSV to import", "in.csv",
     [](const std::string& path) {
       FileByteSource csv(path);
       // Two answers in a row: the source reports that it is not open, and building a book from it
       // all the same yields no value.
       return Bool(csv.IsOpen()) + Bool(BuildBookFromCsv(csv, {"A", "B"}, true).has_value());
     },
     "falsefalse"},
    {"mimeapps.list", "mimeapps.list",
     [](const std::string& path) {
       // Both variables point at the test's folder while the lambda runs, so that the lookup and
       // the undo work on the file made there and not on the user's own.
       EnvVar config("XDG_CONFIG_HOME", std::filesystem::path(path).parent_path().string());
       EnvVar data("XDG_DATA_HOME", std::filesystem::path(path).parent_path().string());
       std::string bytes;
       return Bool(ReadFileBytes(MimeAppsListPath(), bytes)) + bytes + "," +
              Bool(RestoreDesktopMailHandler(std::nullopt));
     },
     // The undo does not take what it cannot read for an empty file: it leaves it alone.
     "false,false"},
    {"a program's first bytes", "Tavi.exe",
     [](const std::string& path) { return Bool(IsNativeProgram(path)); }, "false"},
};

TEST(ReadFile, EveryReaderRefusesWhatIsNotAPlainFileWithoutWaiting) {
  for (const Kind& kind : kKinds) {
    for (const Reader& reader : kReaders) {
      // A new folder for each pair, because several readers share a file name and the path must be
      // free.
      TempDir dir;
      const std::string path = dir.File(reader.name);
      kind.make(path);
      // The time limit turns a read that blocks into a wrong answer for this pair.
      EXPECT_EQ(AnswerWithin(10s, [&] { return reader.read(path); }), reader.unreadable)
          << reader.file << " as " << kind.what;
    }
  }
}

TEST(ReadFile, ARegularFileOpensAsAnOrdinaryDescriptor) {
  TempDir dir;
  WriteBytes(dir.File("plain"), "bytes");
  std::filesystem::create_symlink(dir.File("plain"), dir.File("link"));
  for (const char* name : {"plain", "link"}) {
    const int fd = OpenRegularFileForReading(dir.File(name));
    ASSERT_GE(fd, 0) << name;
    // The descriptor must come back in blocking mode, and close-on-exec so that a program started
    // later does not inherit it.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << name;
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << name;
    // Zero-filled and longer than the 5 bytes read, so the rest terminates the string.
    char buffer[8] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5) << name;
    EXPECT_EQ(std::string(buffer), "bytes") << name;
    ::close(fd);
  }
  std::string bytes;
  // The limit is inclusive: 5 bytes pass a limit of 5. With 4 the call fails and also clears the
  // "bytes" left from this read.
  EXPECT_TRUE(ReadFileBytes(dir.File("plain"), bytes, 5));
  EXPECT_EQ(bytes, "bytes");
  EXPECT_FALSE(ReadFileBytes(dir.File("plain"), bytes, 4));  // larger than allowed
  EXPECT_EQ(bytes, "");
}

TEST(ReadFile, TheRefusalSaysWhy) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
  } cases[] = {{dir.path(), EISDIR},
               {dir.File("fifo"), EINVAL},
               {"/dev/zero", EINVAL},
               {dir.File("missing"), ENOENT}};
  for (const Case& c : cases) {
    // Reset so that a value left by the previous case cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(OpenRegularFileForReading(c.path), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
}

TEST(ReadFile, SourcesReadAtAnyOffset) {
  TempDir dir;
  WriteBytes(dir.File("f"), "0123456789");
  FileByteSource file(dir.File("f"));
  ASSERT_TRUE(file.IsOpen());
  // The 3 caps each read: offset 0 gives "012" although the buffer holds 16, while offset 8 gives
  // just the remaining "89".
  MemoryByteSource memory("0123456789", 3);
  char buffer[16];
  struct Case {
    // Not owned; both sources outlive the table.
    ByteSource* source;
    std::uint64_t offset;
    std::string got;
  } cases[] = {{&file, 0, "0123456789"}, {&file, 7, "789"},  {&file, 10, ""},  {&file, 99, ""},
               {&memory, 0, "012"},      {&memory, 8, "89"}, {&memory, 10, ""}};
  for (const Case& c : cases) {
    // Reading at or past the end is no error but a count of 0, as for offsets 10 and 99 of the ten
    // bytes. The buffer is not terminated, so the string is built from the count.
    const std::ptrdiff_t n = c.source->ReadAt(c.offset, buffer, sizeof buffer);
    ASSERT_GE(n, 0) << c.offset;
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), c.got) << c.offset;
  }
  // A missing file shows through IsOpen, not through an exception from the constructor.
  EXPECT_FALSE(FileByteSource(dir.File("missing")).IsOpen());
}

}  // namespace
