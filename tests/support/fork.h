// fork() for tests whose process may run background threads (the window reads its registration
// buttons on one of the tool's own): a thread that holds the allocator's lock at the fork would
// leave the child blocked on it for good, so their work is finished first (the tool's idle
// threads hold no lock while they wait) and Qt's pool threads are removed.
#pragma once
#include <unistd.h>

#include <QThreadPool>
#include <chrono>

#include "platform/background.h"

inline pid_t ForkWithoutPoolThreads() {
  WaitForBackgroundWork(std::chrono::minutes(2));
  QThreadPool::globalInstance()->waitForDone();
  return ::fork();
}
