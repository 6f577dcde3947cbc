// The import preview of a vCard file with one field of 32 MB, a note or an address, in ASCII
// and in Japanese: the file read and converted (off the window's thread, behind the progress
// dialog) and the preview built and shown (on it).
//
// Run: importpreview_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <string>

#include "addressbook/otherbooks.h"
#include "dialogs/importpreviewdialog.h"
#include "platform/atomicfile.h"

namespace {

constexpr std::size_t kFieldBytes = std::size_t{32} << 20;

// Arguments: 0 a note, 1 an address; 0 ASCII, 1 Japanese.
std::string Card(bool address, bool japanese) {
  std::string field;
  field.reserve(kFieldBytes + 16);
  while (field.size() < kFieldBytes) field += japanese ? "日本語のメモ" : "abcdefgh";
  return address
             ? "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:" + field + "\r\nEND:VCARD\r\n"
             : "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Taro\r\nEMAIL:taro@example.jp\r\nNOTE:" + field +
                   "\r\nEND:VCARD\r\n";
}

std::string CardFile(const benchmark::State& state) {
  const std::string path = QDir::tempPath().toStdString() + "/importpreview_bench.vcf";
  WriteFileAtomic(path, Card(state.range(0) != 0, state.range(1) != 0));
  return path;
}

void BM_ReadFile(benchmark::State& state) {
  const std::string path = CardFile(state);
  for (auto _ : state) benchmark::DoNotOptimize(ReadOtherBook(path, true));
}

void BM_ShowPreview(benchmark::State& state) {
  const std::string path = CardFile(state);
  const OtherBook book = ReadOtherBook(path, true);
  for (auto _ : state) {
    ImportPreviewDialog dialog(MakeImportPreview(book.summary, book.format, "/book"), nullptr);
    dialog.show();
    QApplication::processEvents();
  }
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"address", "japanese"})->Unit(benchmark::kMillisecond);
  for (int address : {0, 1})
    for (int japanese : {0, 1}) b->Args({address, japanese});
}

}  // namespace

BENCHMARK(BM_ReadFile)->Apply(Cases);
BENCHMARK(BM_ShowPreview)->Apply(Cases);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
