// Timing of a mail-program registration click under Wine with a warm wineserver: the
// backup, the fourteen writes and the button refresh, through the registry helper.
//
// Run: registration_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Needs wine and the helper (build with mingw-w64). A prefix is made once in a temporary
// folder with wineboot; HOME and the XDG folders point there too, so the user's ~/.wine
// and desktop files are never touched.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "platform/clientregistry.h"
#include "platform/wineprefix.h"
#include "registry/registrations.h"

namespace {

struct Prefix {
  QTemporaryDir dir;
  std::string prefix = dir.path().toStdString() + "/prefix";
  std::string folder = prefix + "/drive_c/Program Files/Tavi/";
  Prefix() {
    const std::string home = dir.path().toStdString();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    QProcess::execute("wineboot", {"-i"});
    QProcess::execute("wineserver", {"-w"});
    std::filesystem::create_directories(folder);
    WriteFileAtomic(folder + "Tavi.exe", "MZ");
  }
  ~Prefix() { QProcess::execute("wineserver", {"-k"}); }
};

void BM_RegisterClickWarmWineserver(benchmark::State& state) {
  static Prefix p;
  if (!WinePrefixUsable(p.prefix)) {
    state.SkipWithError("wineboot made no prefix");
    return;
  }
  auto folder = [] { return p.folder; };
  ClientRegistry store(folder, {p.dir.path().toStdString() + "/registry.sqlite",
                                std::string(TAVI_BINARY_DIR) + "/tavi_reghelper.exe"});
  if (store.WinePrefix().empty()) {
    state.SkipWithError("wine or the helper is missing");
    return;
  }
  UnattendedDialogs dialogs{MsgResult::No};
  MailRegistration mail(store, dialogs, folder, [&store] { return store.WinePrefix(); });
  // The helper and the wineserver are running before the first timed click.
  mail.Buttons(0);
  for (auto _ : state) {
    store.StartBatch();
    if (!mail.Click(0, 0)) state.SkipWithError("registration failed");
    benchmark::DoNotOptimize(mail.Buttons(0));
    state.PauseTiming();
    store.StartBatch();
    mail.Click(1, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegisterClickWarmWineserver)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
