// The running-client guard against the stand-in client on a private X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/x11windows.h"
#include "support/fork.h"
#include "support/install.h"
#include "support/xvfb.h"

namespace {

const std::string kStandIn = std::string(TAVI_BINARY_DIR) + "/tools/tavi_standin_client";

// Runs the stand-in client copied under the given file name, with an optional title.
class StandIn {
 public:
  StandIn(const std::string& display, const std::string& path, const std::string& title) {
    std::filesystem::copy_file(kStandIn, path, std::filesystem::copy_options::overwrite_existing);
    pid_ = ForkWithoutPoolThreads();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      if (title.empty())
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      else
        ::execl(path.c_str(), path.c_str(), title.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~StandIn() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

bool WaitForWindow(const std::string& title) {
  for (int i = 0; i < 600; ++i) {  // up to 30 s on a loaded machine
    WindowLookup lookup;
    if (unsigned long w = lookup.FindWindowByTitle(title); w && lookup.WindowProcessId(w) > 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb could not be started";
    ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
    window = install.StartWindow();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    if (window) window->SuppressOwnSave = true;
    ::unsetenv("DISPLAY");
  }
  XvfbServer xvfb;
  TestInstall install;
  TempDir programs;
  std::unique_ptr<frmMain> window;
};

TEST_F(Guard, NothingRunningShowsNothing) {
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(install.dialogs.calls.empty());
}

TEST_F(Guard, WindowTaviOfTaviQExeCountsAndTheMessageNamesTavi) {
  StandIn client(xvfb.Display(), programs.File("TaviQ.exe"), "Tavi");
  ASSERT_TRUE(WaitForWindow("Tavi"));
  EXPECT_TRUE(window->CheckClientRunning());
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  EXPECT_EQ(
      install.dialogs.calls[0].text,
      "Taviが起動しています。\r\nTaviを起動した状態では、設定を保存出来ないようにしてあります。"
      "\r\n一旦Taviを終了してください。");
  EXPECT_EQ(install.dialogs.calls[0].title, "Tavi カスタマイザ [プロセス]");
  EXPECT_EQ(install.dialogs.calls[0].icon, MsgIcon::Error);
}

TEST_F(Guard, TaviQWindowOfTaviQExeNamesTaviQ) {
  StandIn client(xvfb.Display(), programs.File("TaviQ.exe"), "");
  ASSERT_TRUE(WaitForWindow("TaviQ"));
  EXPECT_TRUE(window->CheckClientRunning());
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  EXPECT_EQ(install.dialogs.calls[0].text.substr(0, 5), "TaviQ");
}

// The check's look-ups share one connection and one reading of the windows and their titles.
TEST_F(Guard, OneLookupFindsBothClientsWindowsAndTheirProcesses) {
  StandIn tavi(xvfb.Display(), programs.File("Tavi.exe"), "Tavi");
  StandIn taviQ(xvfb.Display(), programs.File("TaviQ.exe"), "TaviQ");
  ASSERT_TRUE(WaitForWindow("Tavi") && WaitForWindow("TaviQ"));
  WindowLookup lookup;
  ASSERT_TRUE(lookup.DisplayAvailable());
  const unsigned long first = lookup.FindWindowByTitle("Tavi");
  const unsigned long second = lookup.FindWindowByTitle("TaviQ");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(lookup.WindowProcessId(first), tavi.pid());
  EXPECT_EQ(lookup.WindowProcessId(second), taviQ.pid());
  EXPECT_EQ(lookup.FindWindowByTitle("Tavi - 受信箱"), 0u);
  EXPECT_EQ(lookup.WindowProcessId(0), 0);

  ::unsetenv("DISPLAY");
  WindowLookup none;
  EXPECT_FALSE(none.DisplayAvailable());
  EXPECT_EQ(none.FindWindowByTitle("Tavi"), 0u);
  EXPECT_EQ(none.WindowProcessId(first), 0);
}

TEST_F(Guard, WindowTaviOfAnotherProgramDoesNotCount) {
  StandIn other(xvfb.Display(), programs.File("filer"), "Tavi");
  ASSERT_TRUE(WaitForWindow("Tavi"));
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(install.dialogs.calls.empty());
}

TEST_F(Guard, LongerTitleIsNotFound) {
  StandIn client(xvfb.Display(), programs.File("Tavi.exe"), "Tavi - 受信箱");
  ASSERT_TRUE(WaitForWindow("Tavi - 受信箱"));
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(install.dialogs.calls.empty());
}

}  // namespace
