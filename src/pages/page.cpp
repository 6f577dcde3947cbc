// The page panel, the tab captions, the page set and the bottom bar.
#include <QComboBox>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>

#include "pages/accessiblecombo.h"
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {
namespace {

const char* const kTabCaptions[kPageCount] = {
    "ファイル", "表示(1)",  "表示(2)",          "送受信", "外部(1)",
    "外部(2)",  "文字処理", "Tavi-Qオリジナル", "その他", "バージョン情報",
};

}  // namespace

QString TabCaption(int page) {
  return page >= 0 && page < kPageCount ? QString::fromUtf8(kTabCaptions[page]) : QString();
}

Page::Page(QWidget* container, int index) : QWidget(container), index_(index) {
  setObjectName(Indexed("picTable", index));
  setGeometry(0, 0, kPageWidth, kPageHeight);
}

QGroupBox* Page::AddFrame(QGroupBox* frame) {
  frames_.push_back(frame);
  return frame;
}

Pages::Pages(QWidget* window) {
  tabHost = new QWidget(window);
  tabHost->setObjectName("TabStrip1");

  container = new QWidget(window);
  container->setObjectName("picMainTable");
  container->setAutoFillBackground(true);
  QPalette pal = container->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  container->setPalette(pal);
  container->setGeometry(2, 42, kPageWidth, kPageHeight);

  file = new FilePage(container);
  display1 = new DisplayPage1(container);
  display2 = new DisplayPage2(container);
  sendReceive = new SendReceivePage(container);
  external1 = new ExternalPage1(container);
  external2 = new ExternalPage2(container);
  text = new TextPage(container);
  taviQ = new TaviQPage(container);
  other = new OtherPage(container);
  version = new VersionPage(container);
  for (int i = 1; i < kPageCount; ++i) page(i)->hide();
}

Page* Pages::page(int k) const {
  Page* const all[kPageCount] = {file,      display1, display2, sendReceive, external1,
                                 external2, text,     taviQ,    other,       version};
  return k >= 0 && k < kPageCount ? all[k] : nullptr;
}

BottomBar::BottomBar(QWidget* window) : QWidget(window) {
  setObjectName("picComTable");
  setGeometry(0, window->height() - 41, window->width(), 41);

  UseNamedComboBoxes();
  cmbShell = new QComboBox(this);
  cmbShell->setObjectName("cmbShell");
  cmbShell->addItems({"Tavi", "TaviQ"});
  cmbShell->setCurrentIndex(-1);
  cmbShell->setGeometry(8, 8, 65, 20);

  auto button = [this](const char* name, const char* caption, const char* tip, int x, int w) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(x, 8, w, 25);
    return b;
  };
  comShell = button("comShell", "起動",
                    "Tavi(Q)を起動します。すでに起動してある場合は、アクティブになります", 80, 49);
  comDir = button("comDir", "設定読み直し", "設定を読み直します", 144, 81);
  comOK = button("comOK", "設定書き込み", "設定を書き込みます", 232, 81);
  comExit = button("comExit", "終了", nullptr, 336, 65);
  NameAfter(cmbShell, comShell->text(), "Tavi(Q)");
}

}  // namespace pages
