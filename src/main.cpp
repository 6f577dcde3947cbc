// TaviCust: builds the application object and the main window.
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

#include "common/dialogs.h"
#include "shell/frmmain.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  QApplication app(argc, argv);
  // The tool speaks Japanese whatever the desktop's language, Qt's own dialog texts
  // included (はい / いいえ / キャンセル, the file dialog); without the translations installed
  // Qt falls back to English.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTexts);
  QFileInfo exe(QCoreApplication::applicationFilePath());
  QtDialogs dialogs;
  AppContext context;
  context.exeFolder = exe.absolutePath().toStdString();
  context.exeName = exe.completeBaseName().toStdString();
  context.dialogs = &dialogs;
  frmMain window(context);
  dialogs.SetOwner(&window);
  // Ending the desktop session closes the window without writing the own settings.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window] { window.SuppressOwnSave = true; });
  switch (window.Startup()) {
    case StartupResult::SecondInstance:
      return 0;
    case StartupResult::GaveUp:
      return 0;
    case StartupResult::Ready:
      break;
  }
  window.show();
  return app.exec();
}
