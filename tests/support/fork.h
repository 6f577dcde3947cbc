// fork() for tests whose process may run Qt's pool threads (the window reads its registration
// buttons on one): a thread that holds the allocator's lock at the fork would leave the child
// blocked on it for good, so the pool's threads are finished and removed first.
#pragma once
#include <unistd.h>

#include <QThreadPool>

inline pid_t ForkWithoutPoolThreads() {
  QThreadPool::globalInstance()->waitForDone();
  return ::fork();
}
