// frmMain: construction, the window layout, the page switch and keyboard order, the bottom bar
// and close handling.
#include "shell/frmmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

#include "addressbook/exchange.h"
#include "common/controls.h"
#include "common/cp932input.h"
#include "common/helpers.h"
#include "editors/editorscontroller.h"
#include "editors/timezonelist.h"
#include "platform/singleinstance.h"
#include "registry/registrationcontroller.h"
#include "settings/settingseditor.h"
#include "shell/infopage.h"
#include "widgets/tabstrip.h"
#include "wine/clientregistry.h"

namespace {

// The font every control is designed at: the system's Japanese UI font at 9 points, with
// the Japanese gothic face installed here behind it when that name is unknown.
QFont DesignFont() {
  QFont font;
  font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic", "IPAGothic"});
  font.setPointSize(9);
  return font;
}

}  // namespace

frmMain::frmMain(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      zoneIds_(std::make_unique<ZoneIdLookup>()),
      context_(context) {
  setObjectName("frmMain");
  // Outer 6500 x 5900 twips at 96 dpi, less a fixed single border and a caption.
  setFixedSize(427, 368);
  bar = new pages::BottomBar(this);
  connect(bar->cmbShell, &QComboBox::currentIndexChanged, this, [this] { cmbShell_Click(); });
  connect(bar->comShell, &QPushButton::clicked, this, [this] { comShell_Click(); });
  connect(bar->comExit, &QPushButton::clicked, this, [this] { close(); });

  setFont(DesignFont());
  pages = pages::Pages(this);

  settings_ =
      new SettingsEditor(pages, *bar, {Target, DefinitionFilePath, context_.dialogs, *this}, this);

  editors_ = new EditorsController(this, pages, dialogs(), Target, DefinitionFilePath, Own);

  // chkOldAddress counts whether it is shown or not.
  auto exchange = [this] {
    return AddressExchange{Target.ClientFolder, pages.other->chkOldAddress->isChecked(),
                           DefinitionFilePath, &dialogs()};
  };
  connect(pages.other->comAddtoCsv, &QPushButton::clicked, this,
          [exchange] { ExportAddressBook(exchange()); });
  connect(pages.other->comCsvtoAdd, &QPushButton::clicked, this,
          [exchange] { ImportAddressBook(exchange()); });

  RegistrationControls controls;
  controls.cmbMail = pages.other->cmbMail;
  controls.cmbApps = pages.other->cmbApps;
  for (std::size_t k = 0; k < pages.other->comMail.size(); ++k) {
    controls.comMail[k] = pages.other->comMail[k];
    controls.comApps[k] = pages.other->comApps[k];
  }
  controls.comUnInstall = pages.version->comUnInstall;
  // The folder is read at every click: reloading may point the window at another client.
  auto folder = [this] { return Target.ClientFolder; };
  ClientRegistryOptions options;
  options.sqlitePath = context_.registryStorePath;
  if (context_.wineRegistry)
    options.wineHelper = context_.wineHelper.empty() ? context_.exeFolder + "/tavi_reghelper.exe"
                                                     : context_.wineHelper;
  auto registry = std::make_unique<ClientRegistry>(folder, options);
  ClientRegistry* wine = registry.get();
  registration_ = new RegistrationController(this, std::move(registry), dialogs(), folder, controls,
                                             [wine] { return wine->WinePrefix(); });
  // Start-up reads the button states on a worker thread with a store of its own.
  registration_->HoldUntilBackgroundRefresh([options](const std::string& clientFolder) {
    return std::make_unique<ClientRegistry>([clientFolder] { return clientFolder; }, options);
  });

  info_ = new InfoPage(this, *pages.version, dialogs(), Own, ToolVersion);
  // Every box's value reaches a CP932 file.
  GuardCp932Input(this);
  AddSearchAndMarks();
}

frmMain::~frmMain() = default;

void frmMain::LayoutWindow() {
  // 1. The tab strip object, replacing one from an earlier build.
  delete strip_;
  strip_ = new cTabStrip(this);
  strip_->setObjectName("clsTabStrip");
  cTabStrip* strip = strip_;

  // 2. Outer 6500 x 5900 twips less a fixed single border and the caption.
  setFixedSize(427, 368);

  // 3, 4. Bottom bar at the bottom, the tab strip host over the rest.
  bar->move(0, height() - bar->height());
  QWidget* host = pages.tabHost;
  host->setGeometry(0, 0, width(), height() - bar->height());

  // 5. Settings, host, tabs, first tab.
  strip->SetStyle(0);
  strip->SetHotTracking(true);
  strip->SetMultiRow(true);
  strip->SetMultiSelect(false);
  strip->SetPlacement(0);
  strip->SetSeparators(false);
  strip->SetTabStyle(0);
  strip->SetTabWidthStyle(0);
  strip->SetPictureBox(host);
  strip->DeselectAll();
  for (int i = 0; i < pages::kPageCount; ++i) strip->TabsAdd(i, pages::TabCaption(i));
  strip->SetSelectedItem(1);
  connect(strip, &cTabStrip::Click, this, &frmMain::ShowPage);

  // 6. The page container over the display area.
  QWidget* container = pages.container;
  const QRect area(static_cast<int>(strip->ClientLeft()), static_cast<int>(strip->ClientTop()),
                   static_cast<int>(strip->ClientWidth()), static_cast<int>(strip->ClientHeight()));
  container->setGeometry(area);
  container->raise();

  // 7. Pages fill the container.
  for (int i = 0; i < strip->TabsCount(); ++i)
    if (QWidget* page = pages.page(i)) page->setGeometry(0, 0, area.width(), area.height());

  // 8. Frames: left 2, width of the display area less 4; top and height as designed.
  for (int i = 0; i < pages::kPageCount; ++i)
    for (QGroupBox* frame : pages.page(i)->frames())
      frame->setGeometry(2, frame->y(), area.width() - 4, frame->height());
  pages.other->PlaceOldAddressCheck();
}

void frmMain::ShowPage() {
  if (!strip_) return;
  const int page = strip_->SelectedItem() - 1;
  if (page < 0 || page >= strip_->TabsCount()) return;
  pages::Page* panel = pages.page(page);
  if (!panel) {
    ShowError(dialogs(), "タブ移動が出来ませんでした。");
    return;
  }
  // In front of the other pages; those behind are hidden so that nothing of theirs can be
  // reached by the mouse or the keyboard.
  panel->show();
  panel->raise();
  for (int i = 0; i < pages::kPageCount; ++i)
    if (i != page) pages.page(i)->hide();

  panel->OnShow(Target);

  QCoreApplication::processEvents();
  SetTabOrder(page);
}

void frmMain::SetTabOrder(int page) {
  static const char* const kNatural = "taviNaturalFocus";
  // A widget that hands its focus on (a host, an editable combo box's edit field) is
  // represented in the chain by the widget that finally takes it.
  auto taker = [](QWidget* w) {
    while (w->focusProxy()) w = w->focusProxy();
    return w;
  };
  auto natural = [&](QWidget* w) {
    QVariant v = w->property(kNatural);
    if (!v.isValid()) {
      v = static_cast<int>(w->focusPolicy());
      w->setProperty(kNatural, v);
    }
    return static_cast<Qt::FocusPolicy>(v.toInt());
  };
  // 1. No control is a tab stop; a mouse click still focuses what it always did. Pop-ups
  // (menus, drop-down lists) are windows of their own and keep their ways.
  for (QWidget* w : findChildren<QWidget*>())
    if (w->window() == this)
      w->setFocusPolicy(static_cast<Qt::FocusPolicy>(natural(w) & ~Qt::TabFocus));

  // 2. The listed controls become the tab stops, in the listed order. The keyboard-order
  // table names them, so they are found by name here.
  QWidget* previous = nullptr;
  for (const QString& name : pages::TabOrderNames(page)) {
    QWidget* w = Control<QWidget>(this, name);
    if (!w) continue;
    w = taker(w);
    w->setFocusPolicy(static_cast<Qt::FocusPolicy>(natural(w) | Qt::StrongFocus));
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void frmMain::ApplyUiFont(const std::string& name, const std::string& size) {
  // An empty name (the usual case: the tool never writes one) keeps the designed font.
  const QString family = QString::fromStdString(name);
  const QStringList families{family, "IPAPGothic", "IPAGothic"};
  const std::optional<std::int32_t> points = ToNumber(size);
  // Every control is designed at 9 points in a window of fixed size; only a control that is
  // not at 9 points takes the configured size, so captions always fit their places.
  auto apply = [&](QWidget* w) {
    QFont font = w->font();
    if (font.family() == QLatin1String("Webdings")) return;
    bool changed = false;
    if (!family.isEmpty() && font.families() != families) {
      font.setFamilies(families);
      changed = true;
    }
    if (points && *points > 0 && font.pointSize() != 9 && font.pointSize() != *points) {
      font.setPointSize(*points);
      changed = true;
    }
    if (changed) w->setFont(font);
  };
  // A control that takes its font from its parent follows the parent's change, so only the
  // window and the controls with a font of their own (pop-up windows among them) are set;
  // none is set when it already has the font it would get.
  apply(this);
  for (QWidget* w : findChildren<QWidget*>())
    if (w->testAttribute(Qt::WA_SetFont) ||
        (w->isWindow() && !w->testAttribute(Qt::WA_WindowPropagation)))
      apply(w);
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!SuppressOwnSave) SaveOwnSettings();
  SuppressOwnSave = true;  // a second close request writes nothing more
  event->accept();
}
