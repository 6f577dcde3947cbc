// Waiting in the tests for a state, never for a fixed time: the condition is tried again while
// the thread's events run, so that the signals, queued calls, socket notifiers and timers of
// the code under test keep being delivered meanwhile.
#pragma once
#include <functional>

// True as soon as condition holds; false when it still does not after timeoutMs. The limit
// only bounds a failing test: a condition that comes true returns at once, so it is generous
// for a loaded machine. pauseMs is the rest between tries (longer where a try runs a program).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000, int pauseMs = 10);

// Delivers what has already been posted or become ready on this thread (queued calls, deferred
// deletes, socket and timer events that are due), without waiting for anything new.
void DeliverPendingEvents();
