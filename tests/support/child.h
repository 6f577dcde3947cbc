// Work run in a forked child that reports back through a pipe: the kill tests, the file-size
// limit and the unprivileged runs share it.
#pragma once
#include <chrono>
#include <functional>
#include <string>

struct ChildOutcome {
  bool killed = false;  // ended by SIGKILL before it finished
  int exitCode = -1;    // when it ended on its own
  std::string output;   // what the child wrote to its report descriptor
};

// Runs work in a forked child that ends with _exit(0) when work returns. With killAfter set,
// the child is sent SIGKILL after that time. The child writes its report to the descriptor
// it is given.
ChildOutcome RunInChild(const std::function<void(int reportFd)>& work,
                        std::chrono::microseconds killAfter = std::chrono::microseconds(-1));
// Writes all of text to fd (for the child's report).
void Report(int fd, const std::string& text);
// Runs work in a forked child that SIGALRM ends after limit, so that a call that blocks fails
// the test instead of hanging it: the text work returned, or "<no answer>" when the child did
// not finish in time.
std::string AnswerWithin(std::chrono::seconds limit, const std::function<std::string()>& work);
