// The tool's own background threads: every work runs, one that throws leaves its thread
// working, and the end of the program does not wait for a work that never ends.
#include "platform/background.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/child.h"

namespace {

using namespace std::chrono_literals;

TEST(BackgroundWork, EveryWorkRunsAndOneThatThrowsStopsNothing) {
  ASSERT_TRUE(WaitForBackgroundWork(60s));
  // More works than threads, some of them failing, all waiting at a gate until the last is
  // handed over.
  constexpr int kWorks = 12;
  auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto open = std::make_shared<bool>(false);
  auto ran = std::make_shared<std::atomic<int>>(0);
  for (int k = 0; k < kWorks; ++k) {
    RunInBackground([gate, open, ran, k] {
      {
        std::unique_lock lock(gate->first);
        gate->second.wait(lock, [&open] { return *open; });
      }
      ++*ran;
      if (k % 3 == 0) throw std::runtime_error("planned failure");
      if (k % 3 == 1) throw std::bad_alloc();
    });
  }
  EXPECT_EQ(BackgroundWorkPending(), kWorks);
  EXPECT_FALSE(WaitForBackgroundWork(50ms));
  {
    std::lock_guard lock(gate->first);
    *open = true;
  }
  gate->second.notify_all();
  ASSERT_TRUE(WaitForBackgroundWork(60s));
  EXPECT_EQ(ran->load(), kWorks);
  EXPECT_EQ(BackgroundWorkPending(), 0);
  // The threads that saw the failures take new work.
  auto again = std::make_shared<std::atomic<int>>(0);
  for (int k = 0; k < kWorks; ++k) RunInBackground([again] { ++*again; });
  ASSERT_TRUE(WaitForBackgroundWork(60s));
  EXPECT_EQ(again->load(), kWorks);
}

// A process whose window has closed ends at once, with its exit code, while a work blocks for
// good (here on a pipe nobody writes to).
TEST(BackgroundWork, TheExitDoesNotWaitForWorkThatNeverEnds) {
  const auto start = std::chrono::steady_clock::now();
  const ChildOutcome outcome = RunInChild([](int reportFd) {
    ::alarm(30);  // a child that does not end is ended by the signal, failing the test
    int never[2];
    if (::pipe(never) != 0) return;
    auto started = std::make_shared<std::atomic<bool>>(false);
    RunInBackground([fd = never[0], started] {
      *started = true;
      char byte = 0;
      [[maybe_unused]] const ssize_t n = ::read(fd, &byte, 1);
    });
    while (!*started) std::this_thread::yield();
    Report(reportFd, std::to_string(BackgroundWorkPending()));
    ExitWithoutWaitingForBackgroundWork(7);
  });
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("the child ended %.3f s after it started, its work still blocked\n", took.count());
  EXPECT_FALSE(outcome.killed);
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_EQ(outcome.output, "1");
}

}  // namespace
