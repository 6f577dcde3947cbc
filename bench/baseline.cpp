// The start-up and memory baseline: a bare Qt window of the tool's size with ten tabs.
#include <QApplication>
#include <QDateTime>
#include <QTabWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the wall-clock time in microseconds when the window is first exposed, for
// bench/startup.sh (only with TAVICUST_BENCH_SHOWN=1).
class Window : public QTabWidget {
 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Expose && isExposed_() && !reported_) {
      reported_ = true;
      if (std::getenv("TAVICUST_BENCH_SHOWN"))
        std::printf("shown %lld\n", QDateTime::currentMSecsSinceEpoch() * 1000LL);
      std::fflush(stdout);
    }
    return QTabWidget::event(e);
  }

 private:
  bool isExposed_() const { return windowHandle() && windowHandle()->isExposed(); }
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle("TaviCust bench baseline");
  // The tool's own captions, so that both windows draw the same Japanese text.
  for (const char* caption : {"ファイル", "表示(1)", "表示(2)", "送受信", "外部(1)", "外部(2)",
                              "文字処理", "Tavi-Qオリジナル", "その他", "バージョン情報"})
    window.addTab(new QWidget, QString::fromUtf8(caption));
  window.setFixedSize(427, 368);
  window.show();
  return QApplication::exec();
}
