// Test entry point around GoogleTest: a private home and XDG folders, then a QApplication
// (offscreen unless a platform is set) for the tests of the window, a QCoreApplication for
// the tests of the core.
#include <gtest/gtest.h>

#if TAVI_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/background.h"

namespace {

// Everything a test or Qt writes below the user's home (Qt's file dialog history, the
// registry store, desktop entries) lands in a folder of this process, removed at exit.
class PrivateHome {
 public:
  PrivateHome() {
    std::string pattern = std::filesystem::temp_directory_path() / "tavitest-home-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    for (auto [name, sub] : {std::pair{"XDG_CONFIG_HOME", ".config"},
                             {"XDG_DATA_HOME", ".local/share"},
                             {"XDG_CACHE_HOME", ".cache"},
                             {"XDG_STATE_HOME", ".local/state"},
                             {"XDG_RUNTIME_DIR", "runtime"}}) {
      const std::filesystem::path dir = std::filesystem::path(root_) / sub;
      std::filesystem::create_directories(dir);
      setenv(name, dir.c_str(), 1);
    }
    std::filesystem::permissions(std::filesystem::path(root_) / "runtime",
                                 std::filesystem::perms::owner_all);
  }
  ~PrivateHome() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
  PrivateHome home;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  // The tool's own font configuration, as the installed tool uses it.
  setenv("FONTCONFIG_FILE", TAVI_BINARY_DIR "/TaviCust.fonts.conf", 1);
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // The tool itself ends without waiting for its background work; a test process ends after
  // it, so that no work outlives the objects of the tests and of Qt.
  if (!WaitForBackgroundWork(std::chrono::minutes(2))) {
    std::fprintf(stderr, "background work still running at the end of the tests\n");
    return 1;
  }
  return failed;
}
