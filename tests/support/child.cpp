// Work run in a forked child that reports back through a pipe.
#include "support/child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "support/fork.h"

// Runs work in a forked child and collects what it writes to a pipe, so that code which blocks or
// gets killed leaves the test process running. RunInChild forks, reads and reaps; AnswerWithin
// builds on it with an alarm and a marked answer. The parent closes its own write end first,
// because its reading ends only once no write end is open.
ChildOutcome RunInChild(const std::function<void(int)>& work, std::chrono::microseconds killAfter) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return outcome;
  }
  pid_t pid = ForkWithoutPoolThreads();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }
  if (pid == 0) {
    ::close(fds[0]);
    work(fds[1]);
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  if (killAfter.count() >= 0) {
    std::this_thread::sleep_for(killAfter);
    ::kill(pid, SIGKILL);  // the child is not reaped yet, so the id cannot have been reused
  }
  char buffer[4096];
  // Reading comes before waitpid: a child whose report overfills the pipe would block in write and
  // never exit.
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

void Report(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string AnswerWithin(std::chrono::seconds limit, const std::function<std::string()>& work) {
  const ChildOutcome outcome = RunInChild([&](int fd) {
    ::alarm(static_cast<unsigned>(limit.count()));
    Report(fd, "answer:" + work());
  });
  // The marker tells an empty answer from none: "answer:" alone yields "", while a child ended by
  // SIGALRM leaves exitCode at -1.
  if (outcome.exitCode != 0 || outcome.output.rfind("answer:", 0) != 0) return "<no answer>";
  return outcome.output.substr(7);
}
