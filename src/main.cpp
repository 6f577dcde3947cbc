// TaviCust: builds the application object and the main window.
#include <QApplication>
#include <QFileInfo>
#include <clocale>

#include "common/dialogs.h"
#include "shell/frmmain.h"
#include "shell/qttexts.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  QApplication app(argc, argv);
  InstallJapaneseQtTexts(app);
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
