// QtDialogs::RunWithProgress: the work on a thread of its own, a busy progress dialog meanwhile.
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <future>
#include <thread>

#include "common/dialogs.h"

namespace {

// Esc and the title bar's close ask the work to stop, like the button; the dialog itself stays
// until the work has ended.
class WorkDialog : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  void reject() override { emit canceled(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    emit canceled();
  }
};

}  // namespace

bool QtDialogs::RunWithProgress(const ProgressRequest& request,
                                const std::function<void(ProgressTask&)>& work) {
  using namespace std::chrono_literals;
  ProgressTask task;
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  std::thread worker([&] {
    work(task);
    ended.set_value();
  });
  // Short work ends before a dialog would only flash.
  if (done.wait_for(200ms) != std::future_status::ready) {
    // No button of the dialog's own: a second one would leave two Esc shortcuts, and Esc
    // would do nothing.
    WorkDialog dialog(QString::fromStdString(request.text), QString(), 0, 0, owner_);
    dialog.setObjectName("ProgressDialog");
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    // The dialog stays until the work has ended; a cancel only asks the work to stop.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &dialog);
    cancel->setObjectName("comProgressCancel");
    dialog.setCancelButton(cancel);
    QObject::disconnect(&dialog, &QProgressDialog::canceled, &dialog, &QProgressDialog::cancel);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
      if (task.Cancel()) dialog.setLabelText(QStringLiteral("キャンセルしています…"));
      cancel->setEnabled(false);
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (task.Committed()) cancel->setEnabled(false);
      if (done.wait_for(0ms) == std::future_status::ready) loop.quit();
    });
    poll.start(50);
    dialog.show();
    // The file dialog that was active a moment ago may leave the focus elsewhere: Esc and the
    // space bar are to reach this dialog.
    dialog.raise();
    dialog.activateWindow();
    cancel->setFocus();
    loop.exec();
  }
  worker.join();
  return !task.Cancelled();
}
