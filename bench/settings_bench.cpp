// Timings of LoadSettings and SaveSettings on Tavi.ini files of 3,000 to 100,000 lines (one
// account per hundred lines), against one parse and one atomic write of the same bytes.
//
// Run: settings_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The editor works on a real frmMain's pages. A load reads the file once; a save is the whole
// button press without the guard: the file read once, sixty keys, every account's Reply-To
// and the column widths written into that copy, and one atomic replacement of the file
// (temporary file, fsync, rename). BM_ParseAndWrite is the floor both are measured against:
// the same file read and parsed once and written back once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "profile/privateprofile.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"
#include "shell/frmmain.h"

namespace {

constexpr int kLinesPerAccount = 100;

// GENERAL with every catalogued key, then account sections padded with keys the tool does
// not know until the file has `lines` lines.
std::string ClientIni(int lines) {
  const int accounts = lines / kLinesPerAccount;
  std::string text = "[GENERAL]\r\nMailBoxCnt=" + std::to_string(accounts) + "\r\n";
  int written = 2;
  for (const CatalogueEntry& e : kCatalogue) {
    text += std::string(e.key) + "=1\r\n";
    ++written;
  }
  for (int i = 0; i < 4; ++i, ++written) text += "LvColSize-" + std::to_string(i) + "=100\r\n";
  const int perAccount = (lines - written) / accounts;
  for (int n = 0; n < accounts; ++n) {
    const std::string id = std::to_string(n);
    text += "[MAILBOX-" + id + "]\r\nName=アカウント" + id + "\r\nReplyTo=user" + id +
            "@example.jp\r\n";
    written += 3;
    for (int k = 3; k < perAccount; ++k, ++written)
      text += "Server" + std::to_string(k) + "=pop" + id + ".example.jp\r\n";
  }
  for (; written < lines; ++written) text += ";\r\n";
  return ToCp932(text);
}

struct Setup {
  QTemporaryDir dir;
  UnattendedDialogs dialogs{MsgResult::Yes};
  std::unique_ptr<frmMain> window;
  SettingsEditor* editor = nullptr;
  std::string ini;

  explicit Setup(int lines) {
    const std::string folder = dir.path().toStdString();
    ini = folder + "/Tavi.ini";
    WriteFileAtomic(ini, ClientIni(lines));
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

int Lines(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_ParseAndWrite(benchmark::State& state) {
  Setup s(Lines(state));
  for (auto _ : state) {
    const ProfileDocument document(s.ini);
    if (!WriteFileAtomic(s.ini, document.Bytes())) state.SkipWithError("the write failed");
  }
  state.SetComplexityN(state.range(0));
}

void BM_LoadSettings(benchmark::State& state) {
  Setup s(Lines(state));
  for (auto _ : state) s.editor->LoadSettings(false);
  state.SetComplexityN(state.range(0));
}

void BM_SaveSettings(benchmark::State& state) {
  Setup s(Lines(state));
  for (auto _ : state) {
    if (!s.editor->SaveSettings()) state.SkipWithError("a write failed");
  }
  state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int lines : {3000, 10000, 30000, 100000}) b->Arg(lines);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
BENCHMARK(BM_ParseAndWrite)->Apply(Sizes);
BENCHMARK(BM_LoadSettings)->Apply(Sizes);
BENCHMARK(BM_SaveSettings)->Apply(Sizes);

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
