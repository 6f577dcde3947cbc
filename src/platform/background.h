// Work handed off the window's thread onto a few threads of the tool's own, which the end of
// the program does not wait for: a search of the disk or a slow read never keeps the process
// (and its single-instance lock) alive after its last window has closed.
#pragma once
#include <chrono>
#include <functional>

// Runs work on one of the threads; work beyond the few threads waits for one to be free. The
// work must own what it touches (copies, shared pointers) and hand its answer back through a
// queued call that checks its receiver still exists: the window may be gone when it ends. An
// exception that leaves the work is written to stderr and the thread goes on.
void RunInBackground(std::function<void()> work);

// The number of works handed over and not yet finished.
int BackgroundWorkPending();

// Waits until no work is pending, for at most limit; true when none is. For tests, whose
// process ends with every work done.
bool WaitForBackgroundWork(std::chrono::milliseconds limit);

// Ends the process with the exit code at once: open streams are flushed, no destructor of
// static objects runs and no pending work is waited for (its threads end with the process).
// Under LeakSanitizer the leak check runs first.
[[noreturn]] void ExitWithoutWaitingForBackgroundWork(int code);
