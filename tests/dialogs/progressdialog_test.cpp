// QtDialogs::RunWithProgress: the work on its own thread, the dialog's キャンセル (button, Esc,
// the title bar's close) until the work commits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/dialogs.h"

namespace {

using namespace std::chrono_literals;

// RunWithProgress blocks its caller, so the tests reach the dialog from a timer through this
// search. The cast relies on the object name alone; null means that no such dialog is visible at
// the moment.
QProgressDialog* ShownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ProgressDialog" && w->isVisible())
      return static_cast<QProgressDialog*>(w);
  return nullptr;
}

// Work that runs until it is cancelled or released, at most ten seconds.
struct Work {
  // Atomic because the work's thread and the window's thread share them: the test sets release and
  // commit, the work sets the other two. onWindowThread starts as true, so work that never ran
  // fails the check too.
  std::atomic<bool> release{false}, sawCancel{false}, commit{false}, onWindowThread{true};
  // Taken when the object is built, which is on the test's own thread.
  std::thread::id window = std::this_thread::get_id();
  void operator()(ProgressTask& task) {
    onWindowThread = std::this_thread::get_id() == window;
    const auto until = std::chrono::steady_clock::now() + 10s;
    if (commit) {
      EXPECT_TRUE(task.Commit());
    }
    // The time limit turns a cancel that never arrives into a failed check on sawCancel instead of
    // a hang.
    while (!release && !task.Cancelled() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    sawCancel = task.Cancelled();
  }
};

TEST(ProgressDialog, CancelledByTheButtonEscOrClose) {
  enum How { Button, Esc, Close };
  for (How how : {Button, Esc, Close}) {
    SCOPED_TRACE(how);
    QtDialogs dialogs;
    Work work;
    bool answered = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QProgressDialog* dialog = ShownDialog();
      // The timer keeps firing until the work has ended, so answered makes sure that the dialog is
      // cancelled once only.
      if (!dialog || answered) return;
      answered = true;
      EXPECT_EQ(dialog->windowTitle().toStdString(), "題");
      EXPECT_EQ(dialog->labelText().toStdString(), "読んでいます…");
      auto* cancel = dialog->findChild<QPushButton*>("comProgressCancel");
      // A failed ASSERT leaves only this lambda; the work then runs on to its time limit.
      ASSERT_NE(cancel, nullptr);
      EXPECT_EQ(cancel->text().toStdString(), "キャンセル");
      if (how == Button) cancel->click();
      if (how == Esc) QTest::keyClick(dialog, Qt::Key_Escape);
      if (how == Close) dialog->close();
    });
    timer.start(20);
    // Work holds atomics and cannot be copied. std::ref hands over this very object, so the flags
    // read below are the ones the thread wrote.
    EXPECT_FALSE(dialogs.RunWithProgress({"題", "読んでいます…"}, std::ref(work)));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(work.sawCancel);
    EXPECT_FALSE(work.onWindowThread);
    EXPECT_EQ(ShownDialog(), nullptr);
  }
}

TEST(ProgressDialog, NoCancelOnceTheWorkHasCommitted) {
  QtDialogs dialogs;
  Work work;
  work.commit = true;
  QTimer timer;
  bool clicked = false;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QProgressDialog* dialog = ShownDialog();
    if (!dialog) return;
    auto* cancel = dialog->findChild<QPushButton*>("comProgressCancel");
    if (cancel->isEnabled()) return;  // the dialog learns of the commit within 50 ms
    if (!clicked) {
      clicked = true;
      QTest::keyClick(dialog, Qt::Key_Escape);
      dialog->close();
      // Released last, so that Esc and close both reach the dialog while the committed work is
      // still running. A true result and an unset sawCancel then show that neither counted as a
      // cancel.
      work.release = true;
    }
  });
  timer.start(20);
  EXPECT_TRUE(dialogs.RunWithProgress({"題", "書いています…"}, std::ref(work)));
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(work.sawCancel);
}

}  // namespace
