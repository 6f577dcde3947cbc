// The stand-in client for the guard tests.
#include "support/standin.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/x11windows.h"
#include "support/fork.h"
#include "support/wait.h"

StandInClient::StandInClient(const std::string& display, const std::string& path,
                             const std::string& title) {
  // This overload throws when the copy fails, so nothing is forked in that case.
  std::filesystem::copy_file(std::string(TAVI_BINARY_DIR) + "/tools/tavi_standin_client", path,
                             std::filesystem::copy_options::overwrite_existing);
  pid_ = ForkWithoutPoolThreads();
  // The environment is changed in the child alone, so the test process keeps its own display.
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

StandInClient::~StandInClient() {
  // The check matters because kill with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool StandInClient::WaitForWindow(const std::string& title) const {
  return WaitFor(
      [&] {
        WindowLookup lookup;
        const unsigned long w = lookup.FindWindowByTitle(title);
        // The process id is compared too, so a window of the same title found in another process
        // does not count.
        return w && lookup.WindowProcessId(w) == pid_;
      },
      30000, 50);
}
