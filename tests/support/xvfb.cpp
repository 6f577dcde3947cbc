// Starts Xvfb on a display number of its own. Tests run in parallel, each with its own
// server, so the number is chosen at random and the server is only used once a client
// has really connected to it; a number another server holds is simply tried again.
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

bool Connects(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

}  // namespace

XvfbServer::XvfbServer() {
  std::mt19937 rng(
      static_cast<unsigned>(::getpid()) ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) {
    int number = 200 + static_cast<int>(rng() % 5000);
    std::string name = ":" + std::to_string(number);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid < 0) return;
    for (int i = 0; i < 200; ++i) {  // up to 10 s
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;  // it gave up: the number was taken
        break;
      }
      if (Connects(name)) {
        // Still ours? A server that lost the race exits right after a client got in
        // to the winner; look once more.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::waitpid(pid, &status, WNOHANG) == pid) {
          pid = -1;
          break;
        }
        pid_ = pid;
        display_ = name;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (display_.empty() && pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}
