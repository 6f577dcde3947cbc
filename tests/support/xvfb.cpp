// Starts Xvfb on a display number of its own. Tests run in parallel, each with its own
// server, so the number is chosen at random; with -displayfd the server names its display
// only once it listens on it, so a number another server holds shows as a silent exit and
// is simply tried again.
#include "support/xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

XvfbServer::XvfbServer() {
  std::mt19937 rng(
      static_cast<unsigned>(::getpid()) ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) {
    std::string name = ':' + std::to_string(200 + rng() % 5000);
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      // -noreset: without it the server resets whenever its last client leaves (every window
      // lookup opens and closes a connection), and a client connecting meanwhile is refused.
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten",
               "tcp", "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return;
    }
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty() && ":" + number == name) {
      pid_ = pid;
      display_ = name;
    } else {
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
