// Where the tool's start-up time goes: the steps of main() timed one by one on a real window.
// Run from a folder holding TaviCust.opt and TaviCust.ini (bench/startup.sh --phases does).
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWindow>
#include <cstdio>

#include "common/dialogs.h"
#include "shell/frmmain.h"

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  auto mark = [&clock](const char* what) {
    std::printf("%-22s %7.1f ms\n", what, static_cast<double>(clock.nsecsElapsed()) / 1e6);
  };
  QApplication app(argc, argv);
  mark("QApplication");
  QtDialogs dialogs;
  AppContext context;
  // The executable folder is the current one, so that the copy of the tool's files is used.
  context.exeFolder = QFileInfo(".").absoluteFilePath().toStdString();
  context.exeName = "TaviCust";
  context.dialogs = &dialogs;
  frmMain window(context);
  mark("frmMain constructed");
  if (window.Startup() != StartupResult::Ready) return 1;
  mark("Startup");
  window.show();
  while (!window.windowHandle() || !window.windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  mark("exposed");
  QApplication::processEvents();
  mark("first events done");
  window.SuppressOwnSave = true;
  return 0;
}
