// The page panel and the bottom bar.
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// Builds the fixed-size panel each page derives from and the bar below the tabs. The index given
// here names the panel, as in picTable(8), and an OnShow that isn't overridden does nothing.
Page::Page(QWidget* container, int index) : QWidget(container), index_(index) {
  setObjectName(Indexed("picTable", index));
  setGeometry(0, 0, kPageWidth, kPageHeight);
}

void Page::OnShow(const TargetClient&) {}

QGroupBox* Page::AddFrame(QGroupBox* frame) {
  // Only the pointer is kept; the frame still belongs to its Qt parent. Returning it lets a page
  // wrap the builder call and keep the result.
  frames_.push_back(frame);
  return frame;
}

BottomBar::BottomBar(QWidget* window) : QWidget(window) {
  setObjectName("picComTable");
  // The window's size is read once, so it must be set before the bar is built.
  setGeometry(0, window->height() - 41, window->width(), 41);

  cmbShell = new QComboBox(this);
  cmbShell->setObjectName("cmbShell");
  cmbShell->addItems({"Tavi", "TaviQ"});
  // Adding to an empty list selects its first entry, so the selection is cleared afterwards.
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
