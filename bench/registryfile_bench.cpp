// Timing of the registry-file reader (the start-up read of system.reg without Wine) on keys of
// many values and on deep key paths, which take time in proportion to the file.
//
// Run: registryfile_bench (--benchmark_repetitions=3). The files are made in memory: one key
// of 5,000 or 40,000 values ("Value<i>"="data <i>"), and 2,000 sections whose paths have 512
// parts, the most a file may hold.
#include <benchmark/benchmark.h>

#include <string>

#include "wine/wineregistryfile.h"

namespace {

std::string OneKeyOf(int values) {
  std::string text = "WINE REGISTRY Version 2\n\n[Software\\\\Values] 1700000000\n";
  for (int i = 0; i < values; ++i)
    text += "\"Value" + std::to_string(i) + "\"=\"data " + std::to_string(i) + "\"\n";
  return text;
}

std::string DeepSections(int sections) {
  std::string text = "WINE REGISTRY Version 2\n";
  for (int s = 0; s < sections; ++s) {
    text += "\n[Software";
    for (int part = 1; part < 511; ++part) text += "\\\\k";
    text += "\\\\s" + std::to_string(s) + "] 1700000000\n@=\"deep\"\n";
  }
  return text;
}

void BM_OneKeyOfManyValues(benchmark::State& state) {
  const std::string text = OneKeyOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto file = WineRegistryFile::Parse(text);
    if (!file) state.SkipWithError("not read");
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OneKeyOfManyValues)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_DeepKeyPaths(benchmark::State& state) {
  const std::string text = DeepSections(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto file = WineRegistryFile::Parse(text);
    if (!file) state.SkipWithError("not read");
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DeepKeyPaths)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
