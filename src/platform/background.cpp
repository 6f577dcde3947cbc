// The tool's own threads for background work.
#include "platform/background.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TAVI_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVI_LEAK_CHECK 1
#endif
#endif
#ifdef TAVI_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A few at once: the works are reads of the disk, which more threads do not speed up.
constexpr int kMostThreads = 4;

struct Pool {
  std::mutex mutex;
  std::condition_variable wake;  // a work was queued
  std::condition_variable done;  // a work finished
  std::deque<std::function<void()>> queue;
  int threads = 0;
  int idle = 0;     // threads waiting for work
  int pending = 0;  // queued or running
};

Pool* gPool = nullptr;

// A child of fork() has none of the threads: it starts with an empty pool of its own. The
// lock is held across the fork so that the child's copy is in a known state.
void BeforeFork() { gPool->mutex.lock(); }
void AfterForkInParent() { gPool->mutex.unlock(); }
void AfterForkInChild() {
  gPool->queue.clear();
  gPool->threads = gPool->idle = gPool->pending = 0;
  gPool->mutex.unlock();
}

Pool& ThePool() {
  // Never destroyed: its threads may still be running while the process ends.
  static Pool* const pool = [] {
    gPool = new Pool;
    ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    return gPool;
  }();
  return *pool;
}

void RunOne(std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavicust: background work failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tavicust: background work failed\n");
  }
  // What the work holds goes before it counts as done.
  try {
    work = nullptr;
  } catch (...) {
  }
}

void Serve(Pool& pool) {
  std::unique_lock lock(pool.mutex);
  for (;;) {
    ++pool.idle;
    pool.wake.wait(lock, [&pool] { return !pool.queue.empty(); });
    --pool.idle;
    std::function<void()> work = std::move(pool.queue.front());
    pool.queue.pop_front();
    lock.unlock();
    RunOne(work);
    lock.lock();
    --pool.pending;
    pool.done.notify_all();
  }
}

}  // namespace

void RunInBackground(std::function<void()> work) {
  Pool& pool = ThePool();
  std::unique_lock lock(pool.mutex);
  pool.queue.push_back(std::move(work));
  ++pool.pending;
  if (static_cast<std::size_t>(pool.idle) < pool.queue.size() && pool.threads < kMostThreads) {
    try {
      std::thread([&pool] { Serve(pool); }).detach();
      ++pool.threads;
    } catch (const std::system_error&) {
      // No thread to be had: with none running the work is done here rather than never.
      if (pool.threads == 0) {
        std::function<void()> here = std::move(pool.queue.back());
        pool.queue.pop_back();
        lock.unlock();
        RunOne(here);
        lock.lock();
        --pool.pending;
        pool.done.notify_all();
        return;
      }
    }
  }
  pool.wake.notify_one();
}

int BackgroundWorkPending() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  return pool.pending;
}

bool WaitForBackgroundWork(std::chrono::milliseconds limit) {
  Pool& pool = ThePool();
  std::unique_lock lock(pool.mutex);
  return pool.done.wait_for(lock, limit, [&pool] { return pool.pending == 0; });
}

void ExitWithoutWaitingForBackgroundWork(int code) {
  std::fflush(nullptr);
#ifdef TAVI_LEAK_CHECK
  __lsan_do_leak_check();
#endif
  std::quick_exit(code);
}
