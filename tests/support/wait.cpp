/*
 * Polls a condition while the thread's events run, and drains events already posted; both
 * functions send DeferredDelete events explicitly, because processEvents alone does not handle
 * them.
 */
#include "support/wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pauseMs) {
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, pauseMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Catches a change the events just made, without sleeping through another pause first.
    if (condition()) return true;
    QThread::msleep(static_cast<unsigned long>(pauseMs));
  }
}

void DeliverPendingEvents() {
  // A queued call may post another one; a few rounds take those too.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}
