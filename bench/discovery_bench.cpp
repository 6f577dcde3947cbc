// Timing of the search for client installations over 30 prefixes holding 20,190 folders.
//
// Run: discovery_bench (20 repetitions; min, median and max are reported)
// The prefixes lie in three of the places the search knows (XDG wineprefixes, Bottles,
// PlayOnLinux), ten in each, and every folder lies within the search depth, so the walk looks
// into all of them: drive_c/Program Files/Maker<k>/App<j>/Part<i>, 11 x 6 x 9 folders with two
// files each at the bottom, one installation per prefix. The folders are in the kernel's
// cache after the first run: this is a warm search, as on the second start of the window.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "wine/discovery.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPrefixes = 30;

void Touch(const fs::path& file) { std::ofstream(file, std::ios::binary) << "x"; }

struct Tree {
  QTemporaryDir dir;
  DiscoveryPlaces places;
  int folders = 0;

  Tree() {
    const std::string home = dir.path().toStdString() + "/home";
    places = {home, home + "/.local/share", home + "/.config", ""};
    const char* homes[] = {"/.local/share/wineprefixes/p", "/.local/share/bottles/bottles/b",
                           "/.PlayOnLinux/wineprefix/w"};
    for (int p = 0; p < kPrefixes; ++p) {
      const fs::path prefix = home + homes[p % 3] + std::to_string(p);
      const fs::path files = prefix / "drive_c" / "Program Files";
      fs::create_directories(files);
      Touch(prefix / "system.reg");
      folders += 2;
      for (int k = 0; k < 11; ++k, ++folders) {
        for (int j = 0; j < 6; ++j, ++folders) {
          for (int i = 0; i < 9; ++i, ++folders) {
            const fs::path part = files / ("Maker" + std::to_string(k)) /
                                  ("App" + std::to_string(j)) / ("Part" + std::to_string(i));
            fs::create_directories(part);
            Touch(part / "readme.txt");
            Touch(part / "data.bin");
          }
        }
      }
      Touch(files / "Maker0" / "App0" / "Part0" / "Tavi.ini");
      Touch(files / "Maker0" / "App0" / "Part0" / "Tavi.exe");
    }
  }
};

void BM_FindClientInstallations(benchmark::State& state) {
  static Tree tree;
  std::size_t found = 0;
  for (auto _ : state) found = FindClientInstallations(tree.places).size();
  if (found != kPrefixes) state.SkipWithError("the search missed installations");
  state.counters["folders"] = tree.folders;
  state.counters["found"] = static_cast<double>(found);
}

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_FindClientInstallations)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(20)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
