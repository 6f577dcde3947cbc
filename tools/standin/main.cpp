// Stand-in mail client: shows a top-level window titled after the name it was started as
// ("Tavi" for Tavi.exe, "TaviQ" for TaviQ.exe), or after its first argument.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString base = QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName();
  QString title = argc > 1 ? QString::fromLocal8Bit(argv[1])
                           : (base.compare("TaviQ", Qt::CaseInsensitive) == 0 ? "TaviQ" : "Tavi");
  QLabel window(QStringLiteral("Stand-in client: ") + title);
  window.setWindowTitle(title);
  window.resize(240, 80);
  window.show();
  return QApplication::exec();
}
