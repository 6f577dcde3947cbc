// Timings of LoadSettings and SaveSettings on a Tavi.ini of 100 accounts and 3,000 lines.
//
// Run: settings_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// The editor works on a real frmMain's pages. A save is the whole button press without the
// guard: sixty keys, the hundred Reply-To values and the column widths, each one an atomic
// replacement of the file (temporary file, fsync, rename), as every WriteIni is.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"
#include "shell/frmmain.h"

namespace {

constexpr int kAccounts = 100;
constexpr int kLines = 3000;

// GENERAL with every catalogued key, then account sections padded with keys the tool does
// not know until the file has kLines lines.
std::string ClientIni() {
  std::string text = "[GENERAL]\r\nMailBoxCnt=" + std::to_string(kAccounts) + "\r\n";
  int lines = 2;
  for (const CatalogueEntry& e : kCatalogue) {
    text += std::string(e.key) + "=1\r\n";
    ++lines;
  }
  for (int i = 0; i < 4; ++i, ++lines) text += "LvColSize-" + std::to_string(i) + "=100\r\n";
  const int perAccount = (kLines - lines) / kAccounts;
  for (int n = 0; n < kAccounts; ++n) {
    const std::string id = std::to_string(n);
    text += "[MAILBOX-" + id + "]\r\nName=アカウント" + id + "\r\nReplyTo=user" + id +
            "@example.jp\r\n";
    lines += 3;
    for (int k = 3; k < perAccount; ++k, ++lines)
      text += "Server" + std::to_string(k) + "=pop" + id + ".example.jp\r\n";
  }
  for (; lines < kLines; ++lines) text += ";\r\n";
  return ToCp932(text);
}

struct Setup {
  QTemporaryDir dir;
  UnattendedDialogs dialogs{MsgResult::Yes};
  std::unique_ptr<frmMain> window;
  SettingsEditor* editor = nullptr;
  std::string ini;

  Setup() {
    const std::string folder = dir.path().toStdString();
    ini = folder + "/Tavi.ini";
    WriteFileAtomic(ini, ClientIni());
    WriteFileAtomic(folder + "/TaviCust.opt",
                    "[General]\r\nVer=10402\r\n[Restoration]\r\nLvColSize-0=150\r\n"
                    "LvColSize-1=200\r\nLvColSize-2=120\r\nLvColSize-3=60\r\n");
    AppContext context;
    context.exeFolder = folder;
    context.exeName = "TaviCust";
    context.dialogs = &dialogs;
    context.registryStorePath = folder + "/registry.sqlite";
    window = std::make_unique<frmMain>(context);
    window->SuppressOwnSave = true;
    window->DefinitionFilePath = folder + "/TaviCust.opt";
    window->SetClientFolder(folder);
    editor = window->findChild<SettingsEditor*>();
    editor->FillSettingLists();
    editor->LoadSettings(false);
  }
};

void BM_LoadSettings(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.editor->LoadSettings(false);
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    if (!s.editor->SaveSettings()) state.SkipWithError("a write failed");
  }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
