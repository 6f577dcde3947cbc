// Timings of the address book export and import against iconv over the same files.
//
// Run: addressbook_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
// Each case is a whole Click: read, convert and the atomic write (with its fsync); the
// "InMemory" cases are the conversion alone. "Iconv" runs `iconv -f CP932 -t UTF-8` over the
// book (for the export) or the CSV (for the import) that the case next to it reads.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <string>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/readfile.h"

// Builds synthetic address books on disk and times their conversion to and from CSV by three
// routes. Each case asks Prepare for the workspace of its format and size before its timed loop
// starts. The first request builds the files and later ones reuse them, so all routes work in the
// same folder. Failures are reported through the benchmark state.
extern char** environ;

namespace {

// One client folder per (format, size): the book, its CSV and the definition file.
struct Workspace {
  // Deletes the folder when the workspace is destroyed, which for the static map in Prepare is at
  // program exit.
  QTemporaryDir dir;
  std::string folder, definition, book, csv, out;
  bool newFormat = true;
};

std::string BookBytes(bool newFormat, int entries) {
  std::string book;
  const std::string name = ToCp932("山田 太郎");
  const std::string comment = ToCp932("友人, 会社の同僚 (営業部)");
  for (int i = 0; i < entries; ++i) {
    std::string n = std::to_string(i);
    std::string addressText = name + n + " <user" + n + "@example.jp>";
    if (newFormat)
      AppendNewFormatRecord(book, addressText, i % 3 ? comment : "");
    else
      AppendOldFormatRecord(book, addressText, i % 3 ? comment : "");
  }
  return book;
}

Workspace& Prepare(bool newFormat, int entries) {
  static std::map<std::pair<bool, int>, Workspace> spaces;
  auto key = std::make_pair(newFormat, entries);
  auto it = spaces.find(key);
  if (it != spaces.end()) return it->second;
  // Constructed in place because a QTemporaryDir cannot be copied. Map nodes do not move when
  // other sizes are added, so references handed out earlier stay valid.
  Workspace& w = spaces[key];
  w.newFormat = newFormat;
  w.folder = w.dir.path().toStdString() + "/";
  w.definition = w.folder + "TaviCust.opt";
  w.book = w.folder + (newFormat ? "Address.lst" : "Address.dat");
  w.csv = w.folder + "book.csv";
  w.out = w.folder + "out.csv";
  WriteFileAtomic(
      w.definition,
      ToCp932("[AddtoCsv]\r\nName=表示名\r\nAddress=電子メール アドレス\r\nSubject=メモ\r\n"
              "[CsvtoAdd]\r\nTo=表示名,\\ <,電子メール アドレス,\\>\r\nSubject=メモ\r\n"));
  WriteFileAtomic(w.book, BookBytes(newFormat, entries));
  std::string text;
  ReadTextFile(w.book, text);
  // The import's input is the exporter's own output, so the definition and the book must be
  // written before this step.
  WriteFileAtomic(w.csv, *BuildCsv(text, newFormat, ReadCsvHeadings(w.definition)));
  return w;
}

void RunIconv(benchmark::State& state, const std::string& file, const std::string& out) {
  const char* argv[] = {"iconv", "-f",        "CP932",      "-t",   "UTF-8",
                        "-o",    out.c_str(), file.c_str(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "iconv", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("iconv cannot be started");
      return;
    }
    int status = 0;
    // Waiting inside the loop makes each iteration cover the whole life of the process and leaves
    // no zombie behind.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("iconv failed");
      return;
    }
  }
}

void BM_Export(benchmark::State& state) {
  Workspace& w = Prepare(state.range(0), static_cast<int>(state.range(1)));
  UnattendedDialogs dialogs{MsgResult::Yes};
  dialogs.filePath = w.out;
  // The exchange takes an old-format flag, the opposite sense of newFormat, hence the negation.
  AddressExchange exchange{w.folder, !w.newFormat, w.definition, &dialogs};
  for (auto _ : state)
    if (!ExportAddressBook(exchange)) state.SkipWithError("export failed");
}

void BM_ExportInMemory(benchmark::State& state) {
  Workspace& w = Prepare(state.range(0), static_cast<int>(state.range(1)));
  std::string bytes;
  ReadFileBytes(w.book, bytes);
  CsvHeadings headings = ReadCsvHeadings(w.definition);
  // The file is read once before the loop, but joining its lines is repeated and timed with the
  // conversion.
  for (auto _ : state)
    benchmark::DoNotOptimize(BuildCsv(JoinReadLines(bytes), w.newFormat, headings));
}

void BM_ExportIconv(benchmark::State& state) {
  Workspace& w = Prepare(state.range(0), static_cast<int>(state.range(1)));
  RunIconv(state, w.book, w.folder + "iconv.out");
}

void BM_Import(benchmark::State& state) {
  Workspace& w = Prepare(state.range(0), static_cast<int>(state.range(1)));
  UnattendedDialogs dialogs{MsgResult::Yes};
  dialogs.filePath = w.csv;
  AddressExchange exchange{w.folder, !w.newFormat, w.definition, &dialogs};
  for (auto _ : state)
    if (!ImportAddressBook(exchange)) state.SkipWithError("import failed");
}

void BM_ImportInMemory(benchmark::State& state) {
  Workspace& w = Prepare(state.range(0), static_cast<int>(state.range(1)));
  std::string bytes;
  ReadFileBytes(w.csv, bytes);
  CsvRecipes recipes = ReadCsvRecipes(w.definition);
  for (auto _ : state) {
    // A fresh source for each pass, so that every conversion starts at the first byte.
    MemoryByteSource source(bytes);
    benchmark::DoNotOptimize(BuildBookFromCsv(source, recipes, w.newFormat));
  }
}

void BM_ImportIconv(benchmark::State& state) {
  Workspace& w = Prepare(state.range(0), static_cast<int>(state.range(1)));
  RunIconv(state, w.csv, w.folder + "iconv.out");
}

// Arguments: new format (1) or old (0), number of entries.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int newFormat : {1, 0})
    for (int entries : {10000, 100000}) b->Args({newFormat, entries});
  // Wall-clock time is needed because iconv works in a child process, whose CPU time is not
  // counted as this one's, and because waiting for the disk uses no CPU.
  b->ArgNames({"new", "entries"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The export cases are registered before BM_Import, which writes to the address book in the shared
// folder that they read.
BENCHMARK(BM_Export)->Apply(Sizes);
BENCHMARK(BM_ExportInMemory)->Apply(Sizes);
BENCHMARK(BM_ExportIconv)->Apply(Sizes);
BENCHMARK(BM_Import)->Apply(Sizes);
BENCHMARK(BM_ImportInMemory)->Apply(Sizes);
BENCHMARK(BM_ImportIconv)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
