// Timings of the registrations under Wine, in one prefix both benchmarks share:
//
// - BM_RegisterClickWarmWineserver: a mail-program registration click with the wineserver
//   running: the backup, the fourteen writes and the button refresh, through the registry
//   helper. Goal: 1 s per click.
// - BM_StartupReadColdWineserver: the start-up read of the four button states (mail program
//   and run path) as the window's worker thread does it, a fresh store per read, with the
//   prefix's wineserver ended before each read (`wineserver -k`, then `wineserver -w`): the
//   prefix's registry files answer, Wine is not started. Only the read is timed. Goal:
//   100 ms per read.
// - BM_StartupReadWarmWineserver: the same read while a wineserver runs for the prefix: the
//   helper answers. Goal: 300 ms per read. Both report min_ms, median_ms and max_ms.
//
// Build: cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVICUST_BENCH=ON
//        ninja -C build-bench
// Run:   build-bench/bench/registration_bench --benchmark_repetitions=3
//        (one of them only: --benchmark_filter=Cold or --benchmark_filter=Warm)
//
// Needs wine and the helper (built with mingw-w64). The prefix is made once per run by
// `wineboot -i` in a temporary folder (WINEDEBUG=-all); HOME and the XDG folders point there
// too, so the user's ~/.wine and desktop files are never touched, and its wineserver is ended
// at the end. Every wine step has a time limit: one that overruns is killed, with the
// prefix's wineserver, and the benchmark stops with a message naming the step (and wine's
// last messages) instead of hanging.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "registry/registrationcontroller.h"
#include "registry/registrations.h"
#include "registry/registrylayer.h"
#include "wine/clientregistry.h"
#include "wine/wineprefix.h"
#include "wine/wineregistry.h"

namespace {

// Time limits of the wine steps: ample on a loaded machine, yet a hang ends.
constexpr int kWinebootMs = 240000;
constexpr int kServerEndMs = 60000;

// `wineserver -w` waits for the server, which stays while any program of the prefix runs.
constexpr const char* kServerStays =
    " (a program of the prefix is still running, or its wineserver was started to persist)";

std::string Seconds(int ms) { return std::to_string(ms / 1000) + " s"; }

// The temporary prefix, its client folder with a Tavi.exe, and the wine steps run in it.
class Prefix {
 public:
  Prefix() {
    if (!dir_.isValid()) {
      error_ = "no temporary folder";
      return;
    }
    const std::string home = dir_.path().toStdString();
    prefix = home + "/prefix";
    folder = prefix + "/drive_c/Program Files/Tavi/";
    sqlite = home + "/registry.sqlite";
    log_ = home + "/wine.log";
    // Wine and the desktop tools keep their files below HOME and the XDG folders.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // No Mono or Gecko installer: nothing here needs them, and they would be fetched.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    std::fprintf(stderr, "Making a Wine prefix in %s ...\n", prefix.c_str());
    // wineboot returns before the prefix's programs have ended; -w waits for them, so no
    // benchmark starts while wineboot's session is still writing the prefix.
    if (!Run("wineboot", {"-i"}, kWinebootMs, &error_) ||
        !Run("wineserver", {"-w"}, kServerEndMs, &error_, kServerStays))
      return;
    if (!WinePrefixUsable(prefix)) {
      error_ = "wineboot -i made no prefix in " + prefix + LastMessages();
      return;
    }
    std::filesystem::create_directories(folder);
    WriteFileAtomic(folder + "Tavi.exe", "MZ");
  }
  // The wineserver is ended before the folder goes: a server still running would write into
  // a removed prefix, and a later prefix given the same folder identity would meet it.
  ~Prefix() {
    std::string error;
    if (!prefix.empty() && !EndServer(&error)) std::fprintf(stderr, "%s\n", error.c_str());
  }
  Prefix(const Prefix&) = delete;
  Prefix& operator=(const Prefix&) = delete;

  // Why the prefix cannot be used; "" when it can.
  const std::string& error() const { return error_; }

  // Ends the prefix's wineserver and waits until it has gone; false, with *error saying
  // which step overran, when it would not end.
  bool EndServer(std::string* error) {
    return Run("wineserver", {"-k"}, kServerEndMs, error) &&
           Run("wineserver", {"-w"}, kServerEndMs, error, kServerStays);
  }

  std::string prefix, folder, sqlite;

 private:
  // Runs a wine program in the prefix and waits at most `limitMs` for it. One that overruns
  // is killed, the prefix's wineserver with it (so none of its programs lingers), and false
  // comes back with *error naming it.
  bool Run(const QString& program, const QStringList& args, int limitMs, std::string* error,
           const char* likelyCause = "") {
    const std::string step = (program + ' ' + args.join(' ')).toStdString();
    QProcess p;
    Prepare(p);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
      *error = step + " could not be started: " + p.errorString().toStdString();
      return false;
    }
    if (p.waitForFinished(limitMs)) return true;
    p.kill();
    p.waitForFinished(5000);
    QProcess killer;
    Prepare(killer);
    killer.start("wineserver", {"-k"});
    const bool serverEnded = killer.waitForFinished(kServerEndMs);
    if (!serverEnded) killer.kill();
    *error = step + " did not end within " + Seconds(limitMs) + " in " + prefix + likelyCause +
             "; it was killed" +
             (serverEnded ? " with the prefix's wineserver"
                          : ", but the prefix's wineserver would not end either") +
             LastMessages();
    return false;
  }
  // Wine's own environment for the prefix (its locale included); its messages go to the log,
  // so no server it starts holds the benchmark's output open.
  void Prepare(QProcess& p) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : WineEnvironment(prefix))
      env.insert(QString::fromStdString(name), QString::fromStdString(value));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QString::fromStdString(log_), QIODevice::Append);
    p.setStandardErrorFile(QString::fromStdString(log_), QIODevice::Append);
  }
  std::string LastMessages() const {
    QFile file(QString::fromStdString(log_));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll().trimmed();
    if (text.isEmpty()) return {};
    QList<QByteArray> lines = text.split('\n');
    const qsizetype keep = std::min<qsizetype>(lines.size(), 10);
    QByteArray last = lines.mid(lines.size() - keep).join('\n');
    return "\nwine's last messages:\n" + last.toStdString();
  }

  QTemporaryDir dir_{QDir::tempPath() + "/registration_bench-XXXXXX"};
  std::string log_;
  std::string error_;
};

// Made by the first benchmark that runs; ended in main() while Qt is still there.
std::unique_ptr<Prefix> gPrefix;

Prefix* SharedPrefix(benchmark::State& state) {
  if (!gPrefix) gPrefix = std::make_unique<Prefix>();
  if (!gPrefix->error().empty()) {
    state.SkipWithError(gPrefix->error().c_str());
    return nullptr;
  }
  return gPrefix.get();
}

std::string HelperPath() { return std::string(TAVI_BINARY_DIR) + "/tavi_reghelper.exe"; }

void BM_RegisterClickWarmWineserver(benchmark::State& state) {
  Prefix* p = SharedPrefix(state);
  if (!p) return;
  state.SetLabel("goal: 1 s per click");
  auto folder = [p] { return p->folder; };
  ClientRegistry store(folder, {p->sqlite, HelperPath()});
  if (store.WinePrefix().empty()) {
    state.SkipWithError("wine or the helper is missing");
    return;
  }
  UnattendedDialogs dialogs{MsgResult::No};
  MailRegistration mail(store, dialogs, folder, [&store] { return store.WinePrefix(); });
  // The helper and the wineserver are running before the first timed click.
  mail.Buttons(ClientKind::Tavi);
  for (auto _ : state) {
    store.StartBatch();
    if (!mail.Click(RegistrationAction::Register, ClientKind::Tavi))
      state.SkipWithError("registration failed");
    benchmark::DoNotOptimize(mail.Buttons(ClientKind::Tavi));
    state.PauseTiming();
    store.StartBatch();
    mail.Click(RegistrationAction::Unregister, ClientKind::Tavi);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegisterClickWarmWineserver)->Unit(benchmark::kMillisecond);

// Registers or unregisters the mail program and the run path of Tavi.exe.
bool ClickBoth(Prefix& p, RegistrationAction action) {
  auto folder = [&p] { return p.folder; };
  ClientRegistry store(folder, {p.sqlite, HelperPath()});
  UnattendedDialogs dialogs{MsgResult::No};
  auto winePrefix = [&store] { return store.WinePrefix(); };
  store.StartBatch();
  bool mail = MailRegistration(store, dialogs, folder, winePrefix).Click(action, ClientKind::Tavi);
  store.StartBatch();
  bool apps =
      AppPathRegistration(store, dialogs, folder, winePrefix).Click(action, ClientKind::Tavi);
  return mail && apps;
}

// The start-up read as the window makes it (StartupRegistryStore, a fresh store per read),
// with the prefix's wineserver ended before each read (cold: the registry files answer) or
// left running (warm: the helper answers). Reports min, median and max of the reads.
void StartupRead(benchmark::State& state, bool coldServer) {
  Prefix* p = SharedPrefix(state);
  if (!p) return;
  state.SetLabel(coldServer ? "goal: 100 ms per read" : "goal: 300 ms per read");
  const ClientRegistryOptions options{p->sqlite, HelperPath()};
  const RegistrationController::StoreFactory makeStore = [options](const std::string& folder) {
    return StartupRegistryStore(folder, options);
  };
  if (ClientRegistry([p] { return p->folder; }, options).WinePrefix().empty()) {
    state.SkipWithError("wine or the helper is missing");
    return;
  }
  // Both registered, so a read that found nothing (seen as "not registered") shows.
  if (!ClickBoth(*p, RegistrationAction::Register)) {
    state.SkipWithError("the registrations before the reads failed");
    return;
  }
  const RegistrationController::ButtonRead registered{{false, true}, {false, true}};
  UnattendedDialogs dialogs;
  std::vector<double> times;
  for (auto _ : state) {
    std::string error;
    state.PauseTiming();
    if (coldServer && !p->EndServer(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    // A warm read finds the wineserver running: a helper of its own keeps it up.
    std::unique_ptr<WineRegistryStore> keepUp;
    if (!coldServer) {
      keepUp = std::make_unique<WineRegistryStore>(WinePrefixOf(p->folder), HelperPath());
      KeyExists(*keepUp, HKEY_LOCAL_MACHINE, "Software");
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RegistrationController::ButtonRead read = RegistrationController::ReadButtons(
        makeStore, p->folder, dialogs, ClientKind::Tavi, ClientKind::Tavi);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    times.push_back(took.count() * 1000);
    if (read != registered) {
      state.SkipWithError("a start-up read did not see the registrations");
      break;
    }
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    state.counters["min_ms"] = times.front();
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
  }
  ClickBoth(*p, RegistrationAction::Unregister);
}

void BM_StartupReadColdWineserver(benchmark::State& state) { StartupRead(state, true); }
void BM_StartupReadWarmWineserver(benchmark::State& state) { StartupRead(state, false); }
BENCHMARK(BM_StartupReadColdWineserver)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupReadWarmWineserver)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gPrefix.reset();
  return 0;
}
