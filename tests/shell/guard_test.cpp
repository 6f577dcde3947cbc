// The running-client guard against the stand-in client on a private X server.
#include <gtest/gtest.h>

#include "platform/x11windows.h"
#include "support/install.h"
#include "support/standin.h"
#include "support/xvfb.h"

namespace {

// Gives each test its own X server and a started window. DISPLAY is set before the window starts
// and stays set through the test body, so look-ups made there reach the private server.
class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb could not be started";
    ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
    window = install.StartWindow();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when there may be no window yet.
    if (window) window->SuppressOwnSave = true;
    ::unsetenv("DISPLAY");
  }
  XvfbServer xvfb;
  TestInstall install;
  TempDir programs;
  // Declared last so that it is destroyed first, while the installation and the X server still
  // exist.
  std::unique_ptr<frmMain> window;
};

TEST_F(Guard, NothingRunningShowsNothing) {
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(install.dialogs.calls.empty());
}

// Title and program name differ here on purpose: TaviQ.exe makes the window count, but the message
// takes its name from the title.
TEST_F(Guard, WindowTaviOfTaviQExeCountsAndTheMessageNamesTavi) {
  StandInClient client(xvfb.Display(), programs.File("TaviQ.exe"), "Tavi");
  ASSERT_TRUE(client.WaitForWindow("Tavi"));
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
  StandInClient client(xvfb.Display(), programs.File("TaviQ.exe"), "");
  ASSERT_TRUE(client.WaitForWindow("TaviQ"));
  EXPECT_TRUE(window->CheckClientRunning());
  ASSERT_EQ(install.dialogs.calls.size(), 1u);
  // Five bytes are needed to tell the names apart, as "Tavi" is also the start of "TaviQ".
  EXPECT_EQ(install.dialogs.calls[0].text.substr(0, 5), "TaviQ");
}

// The check's look-ups share one connection and one reading of the windows and their titles.
TEST_F(Guard, OneLookupFindsBothClientsWindowsAndTheirProcesses) {
  StandInClient tavi(xvfb.Display(), programs.File("Tavi.exe"), "Tavi");
  StandInClient taviQ(xvfb.Display(), programs.File("TaviQ.exe"), "TaviQ");
  ASSERT_TRUE(tavi.WaitForWindow("Tavi") && taviQ.WaitForWindow("TaviQ"));
  // Made only after both windows have appeared, because its single reading would not pick up later
  // ones.
  WindowLookup lookup;
  ASSERT_TRUE(lookup.DisplayAvailable());
  const unsigned long first = lookup.FindWindowByTitle("Tavi");
  const unsigned long second = lookup.FindWindowByTitle("TaviQ");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(lookup.WindowProcessId(first), tavi.pid());
  EXPECT_EQ(lookup.WindowProcessId(second), taviQ.pid());
  // A title without a window gives 0, and 0 passed on as a window gives process 0, so a failed
  // search can be chained.
  EXPECT_EQ(lookup.FindWindowByTitle("Tavi - 受信箱"), 0u);
  EXPECT_EQ(lookup.WindowProcessId(0), 0);

  ::unsetenv("DISPLAY");
  // Without a display, a new look-up answers 0 throughout, even for a window id that was found
  // before.
  WindowLookup none;
  EXPECT_FALSE(none.DisplayAvailable());
  EXPECT_EQ(none.FindWindowByTitle("Tavi"), 0u);
  EXPECT_EQ(none.WindowProcessId(first), 0);
}

// The title matches but the program is "filer", so the title alone is not enough.
TEST_F(Guard, WindowTaviOfAnotherProgramDoesNotCount) {
  StandInClient other(xvfb.Display(), programs.File("filer"), "Tavi");
  ASSERT_TRUE(other.WaitForWindow("Tavi"));
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(install.dialogs.calls.empty());
}

// The reverse case: the program matches, but a title that merely begins with "Tavi" does not.
TEST_F(Guard, LongerTitleIsNotFound) {
  StandInClient client(xvfb.Display(), programs.File("Tavi.exe"), "Tavi - 受信箱");
  ASSERT_TRUE(client.WaitForWindow("Tavi - 受信箱"));
  EXPECT_FALSE(window->CheckClientRunning());
  EXPECT_TRUE(install.dialogs.calls.empty());
}

}  // namespace
