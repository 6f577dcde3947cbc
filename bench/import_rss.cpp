// Peak memory of the CSV import against the sizes of the CSV and of the book it writes.
//
// Run: build-bench/bench/tavi_bench_import_rss [MiB]   (default 1024: a 1 GiB CSV)
// Two generated CSVs of that size: one line (a heading line only; the book is empty) and many
// lines (about 40 bytes each), imported into Address.lst. Each import runs in a fresh child process
// whose peak resident size (getrusage of the child) is reported with the ratio to the larger of the
// CSV and the book; "empty child" is the peak of a child that imports nothing, for comparison.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "addressbook/exchange.h"
#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

// Writes about size bytes to path: first, then what next() gives, cut at the end (after the
// last whole line when wholeLines).
bool Generate(const std::string& path, std::uint64_t size, const std::string& first,
              const std::function<std::string(std::uint64_t)>& next, bool wholeLines) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::uint64_t written = 0;
  std::string block = first;
  for (std::uint64_t n = 0; written < size; ++n) {
    while (block.size() < kBlock) block += next(n++);
    std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - written));
    if (take < block.size() && wholeLines) take = block.rfind("\r\n", take - 2) + 2;
    if (std::fwrite(block.data(), 1, take, f) != take) break;
    written += take;
    if (take < kBlock && take < block.size()) break;
    block.clear();
  }
  return std::fclose(f) == 0 && written > 0;
}

std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Peak resident KiB of a child that runs work, or -1.
long PeakOfChild(const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  if (mib == 0) {
    std::fprintf(stderr, "usage: %s [MiB]\n", argv[0]);
    return 2;
  }
  const std::uint64_t size = mib << 20;
  char folderTemplate[] = "/tmp/tavi-import-rss-XXXXXX";
  if (!::mkdtemp(folderTemplate)) return 1;
  const std::string folder = std::string(folderTemplate) + "/";
  const std::string definition = folder + "TaviCust.opt";
  WriteFileAtomic(
      definition,
      ToCp932("[CsvtoAdd]\r\nTo=表示名,\\ <,電子メール アドレス,\\>\r\nSubject=メモ\r\n"));
  const std::string heading = ToCp932("表示名,電子メール アドレス,メモ");
  const std::string name = ToCp932("山田 太郎"), comment = ToCp932("友人");

  struct Case {
    const char* what;
    std::string first;
    std::function<std::string(std::uint64_t)> next;
    bool wholeLines;
  } cases[] = {
      {"one line", heading, [](std::uint64_t n) { return ",column" + std::to_string(n); }, false},
      {"many lines", heading + "\r\n",
       [&](std::uint64_t n) {
         const std::string k = std::to_string(n);
         return name + k + ",user" + k + "@example.jp," + comment + "\r\n";
       },
       true},
  };
  const long empty = PeakOfChild([] { return true; });
  std::printf("empty child: peak %ld KiB\n", empty);
  int failures = 0;
  for (const Case& c : cases) {
    // A small previous book in the new format, so that the book written has the CSV's size.
    const std::string csv = folder + "in.csv", book = folder + "Address.lst";
    WriteFileAtomic(book, "previous@example.jp\r\n");
    if (!Generate(csv, size, c.first, c.next, c.wholeLines)) {
      std::fprintf(stderr, "%s: cannot write %s\n", c.what, csv.c_str());
      return 1;
    }
    const long peak = PeakOfChild([&] {
      UnattendedDialogs dialogs{MsgResult::Yes};
      dialogs.filePath = csv;
      return ImportAddressBook({folder, false, definition, &dialogs});
    });
    const std::uint64_t csvBytes = FileSize(csv), bookBytes = FileSize(book);
    if (peak < 0) {
      std::printf("%-10s  import failed\n", c.what);
      ++failures;
      continue;
    }
    const double larger = static_cast<double>(std::max(csvBytes, bookBytes));
    std::printf("%-10s  CSV %llu bytes, book %llu bytes, peak %ld KiB, peak / larger %.2f\n",
                c.what, static_cast<unsigned long long>(csvBytes),
                static_cast<unsigned long long>(bookBytes), peak,
                static_cast<double>(peak) * 1024.0 / larger);
  }
  std::filesystem::remove_all(folderTemplate);
  return failures == 0 ? 0 : 1;
}
