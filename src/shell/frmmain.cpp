// frmMain: construction, the bottom bar and close handling.
#include "shell/frmmain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>

#include "platform/singleinstance.h"

frmMain::frmMain(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context) {
  setObjectName("frmMain");
  // Outer 6500 x 5900 twips at 96 dpi, less a fixed single border and a caption.
  setFixedSize(427, 368);
  BuildBottomBar();
  BuildPages();
  AttachSettings();
  AttachEditors();
  AttachAddressBook();
  AttachRegistry();
  AttachVersionCheck();
}

frmMain::~frmMain() = default;

void frmMain::BuildBottomBar() {
  picComTable = new QWidget(this);
  picComTable->setObjectName("picComTable");
  picComTable->setGeometry(0, height() - 41, width(), 41);

  cmbShell = new QComboBox(picComTable);
  cmbShell->setObjectName("cmbShell");
  cmbShell->addItems({"Tavi", "TaviQ"});
  cmbShell->setCurrentIndex(-1);
  cmbShell->setGeometry(8, 8, 65, 20);

  auto button = [this](const char* name, const char* caption, const char* tip, int x, int w) {
    auto* b = new QPushButton(QString::fromUtf8(caption), picComTable);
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

  connect(cmbShell, &QComboBox::currentIndexChanged, this, [this] { cmbShell_Click(); });
  connect(comShell, &QPushButton::clicked, this, [this] { comShell_Click(); });
  connect(comExit, &QPushButton::clicked, this, [this] { close(); });
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!SuppressOwnSave) SaveOwnSettings();
  SuppressOwnSave = true;  // a second close request writes nothing more
  event->accept();
}
