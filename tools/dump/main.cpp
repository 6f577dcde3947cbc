// tavi_dump: builds frmMain offscreen on an executable folder and a client folder and prints every
// page control as JSON (and, with --png DIR, a picture of each page).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/unattendeddialogs.h"
#include "dump/pages_dump.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "shell/appidentity.h"
#include "shell/frmmain.h"
#include "shell/readablestyle.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tavi_dump EXE_FOLDER CLIENT_FOLDER [--png DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ApplyPaletteFromEnvironment();
  ApplyReadableStyle();
  if (argc != 3 && argc != 5) return Usage();
  const QString exeFolder = QString::fromLocal8Bit(argv[1]);
  const QString clientFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QString pngDir;
  if (argc == 5) {
    if (std::string(argv[3]) != "--png") return Usage();
    pngDir = QString::fromLocal8Bit(argv[4]);
  }

  // The tool writes its own settings beside its executable; a scratch copy of the executable
  // folder keeps the given one untouched and points the tool at the given client folder.
  QTemporaryDir scratch;
  if (!scratch.isValid() ||
      !QFile::copy(exeFolder + "/TaviCust.opt", scratch.filePath("TaviCust.opt"))) {
    std::fprintf(stderr, "tavi_dump: no TaviCust.opt in %s\n", argv[1]);
    return 1;
  }
  const std::string own =
      "[General]\r\nVer=10402\r\nTaviDir=" + ToCp932(clientFolder.toStdString()) +
      "/\r\ncmbShell=0\r\n";
  if (!WriteFileAtomic(scratch.filePath("TaviCust.ini").toStdString(), own)) return 1;

  UnattendedDialogs dialogs(MsgResult::No, true);
  AppContext context{scratch.path().toStdString(),
                     "TaviCust",
                     &dialogs,
                     scratch.filePath("registry.sqlite").toStdString(),
                     {}};
  frmMain window(context);
  if (window.Startup() != StartupResult::Ready) {
    std::fprintf(stderr, "tavi_dump: start-up did not finish\n");
    return 1;
  }
  window.show();
  // Let the date and time preview lines have their first tick.
  QEventLoop wait;
  QTimer::singleShot(600, &wait, &QEventLoop::quit);
  wait.exec();

  const QJsonArray controls = pages::DumpPages(window);
  std::fputs(QJsonDocument(controls).toJson(QJsonDocument::Indented).constData(), stdout);
  int rc = 0;
  if (!pngDir.isEmpty()) {
    QDir().mkpath(pngDir);
    if (!pages::SavePagePictures(window, pngDir)) rc = 1;
  }
  window.SuppressOwnSave = true;
  window.close();
  return rc;
}
