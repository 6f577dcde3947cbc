// Saves a PNG of the whole X screen (or of one window, by id) for the run script and tests.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  WId window = argc > 2 ? static_cast<WId>(std::stoul(argv[2], nullptr, 0)) : 0;
  QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
