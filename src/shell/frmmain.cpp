// frmMain: construction, the window layout, the page switch and keyboard order, the bottom bar
// and close handling.
#include "shell/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <thread>

#include "addressbook/exchange.h"
#include "common/filewatch.h"
#include "common/helpers.h"
#include "dialogs/controls.h"
#include "dialogs/cp932input.h"
#include "editors/editorscontroller.h"
#include "history/generations.h"
#include "history/restoredialog.h"
#include "platform/singleinstance.h"
#include "registry/registrationcontroller.h"
#include "settings/settingseditor.h"
#include "settings/shownvalue.h"
#include "shell/infopage.h"
#include "shell/savenotice.h"
#include "widgets/tabstrip.h"
#include "wine/clientregistry.h"
#include "wine/staledesktop.h"

namespace {

// The font every control is designed at: the system's Japanese UI font at 9 points, with
// the Japanese gothic face installed here behind it when that name is unknown.
QFont DesignFont() {
  QFont font;
  font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic", "IPAGothic"});
  font.setPointSize(9);
  return font;
}

// The registry stores the window's registrations may use.
ClientRegistryOptions RegistryOptions(const AppContext& context) {
  ClientRegistryOptions options;
  options.sqlitePath = context.registryStorePath;
  if (context.wineRegistry)
    options.wineHelper =
        context.wineHelper.empty() ? context.exeFolder + "/tavi_reghelper.exe" : context.wineHelper;
  return options;
}

// What a restore put back and how it is undone.
std::string RestoredText(const RestoreEntry& entry) {
  return entry.When() + " の " + entry.fileName +
         " に戻しました。\n"
         "戻す前の内容は新しい世代として残してあります。元に戻すには、復元（Ctrl+Shift+R）で"
         "一番上の " +
         entry.fileName + " を選んでください。";
}

}  // namespace

void frmMain::ShowRegistrationTarget() {
  const RegistryTarget target = RegistryTargetOf(Target.ClientFolder, RegistryOptions(context_));
  pages.other->lblRegTarget->setToolTip(
      QString::fromStdString(RegistrationTargetText(target.winePrefix, target.reason)));
  PlaceRegistrationLines();
}

void frmMain::ShowStateFolderProblem() {
  // Why the client's earlier versions cannot be kept; shown until that is mended.
  QLabel* line = pages.other->lblStateFolder;
  const std::string problem = FileGenerations(Target.ClientIniPath).Problem();
  const QString head = QString::fromUtf8("以前の内容を保存できません: ");
  const QString why = QString::fromStdString(problem);
  line->setToolTip(head + why);
  // Two lines: the sentence's start, and its reason shortened in the middle to fit.
  line->setText(head.trimmed() + "\n" +
                line->fontMetrics().elidedText(why, Qt::ElideMiddle, line->width() - 2));
  line->setVisible(!problem.empty());
}

void frmMain::ShowStaleDesktopEntries() {
  QLabel* note = pages.other->lblStaleDesktop;
  QStringList files;
  for (const OwnDesktopEntry& entry : registration_->StaleDesktopEntries())
    files << QString::fromStdString(entry.file);
  // The count shows beside the target; the tooltip names the entries.
  note->setText(QString::fromUtf8("古いデスクトップ登録 %1 件").arg(files.size()));
  note->setToolTip(QString::fromUtf8("古いデスクトップ登録: ") + files.join(", "));
  note->setVisible(!files.isEmpty());
  PlaceRegistrationLines();
}

void frmMain::PlaceRegistrationLines() {
  // One row below the frames: the target on the left, the stale entries' count at the right
  // when there are any. A long target is shortened in its middle; its tooltip holds it whole.
  QLabel* line = pages.other->lblRegTarget;
  QLabel* note = pages.other->lblStaleDesktop;
  const QRect row = line->geometry().united(note->geometry());
  int lineWidth = row.width();
  if (!note->isHidden()) {
    const int noteWidth = note->fontMetrics().horizontalAdvance(note->text()) + 4;
    note->setGeometry(row.right() + 1 - noteWidth, row.y(), noteWidth, row.height());
    lineWidth = row.width() - noteWidth - 8;
  }
  line->setGeometry(row.x(), row.y(), lineWidth, row.height());
  line->setText(line->fontMetrics().elidedText(line->toolTip(), Qt::ElideMiddle, lineWidth));
}

frmMain::frmMain(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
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
  // A keyboard order naming a control that is not there, or leaving one out, is a fault of the
  // build: stop at once with the names rather than let Tab skip or strand a control.
  if (const QStringList faults = pages::KeyboardOrderFaults(pages, *bar); !faults.isEmpty())
    qFatal("Keyboard order: %s", qPrintable(faults.join("; ")));

  settings_ =
      new SettingsEditor(pages, *bar, {Target, DefinitionFilePath, context_.dialogs, *this}, this);

  // The restore list has no button of its own: the bar's places are all taken. Its action is
  // in the window's context menu and a shortcut of the whole window (not Ctrl+Shift+Z, which a
  // text box keeps for its redo).
  auto* restore = new QAction(QString::fromUtf8("復元（書き込み前の状態に戻す）..."), bar);
  restore->setObjectName("actRestore");
  restore->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  restore->setShortcutContext(Qt::WindowShortcut);
  bar->addAction(restore);
  connect(restore, &QAction::triggered, this, [this] { ShowRestoreList(); });

  editors_ = new EditorsController(this, pages, dialogs(), Target, DefinitionFilePath, Own);

  // chkOldAddress counts whether it is shown or not.
  auto exchange = [this] {
    return AddressExchange{Target.ClientFolder, pages.other->chkOldAddress->isChecked(),
                           DefinitionFilePath, &dialogs()};
  };
  connect(pages.other->comAddtoCsv, &QPushButton::clicked, this,
          [exchange] { ExportAddressBook(exchange()); });
  connect(pages.other->comCsvtoAdd, &QPushButton::clicked, this, [this, exchange] {
    ImportAddressBook(exchange());
    TakeAddressBooks();  // the import's own write
  });
  for (FileWatch*& book : books_) {
    book = new FileWatch(this);
    connect(book, &FileWatch::DiskStateChanged, this, &frmMain::ShowPendingMarks);
  }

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
  const ClientRegistryOptions options = RegistryOptions(context_);
  auto registry = std::make_unique<ClientRegistry>(folder, options);
  ClientRegistry* wine = registry.get();
  registration_ = new RegistrationController(this, std::move(registry), dialogs(), folder, controls,
                                             [wine] { return wine->WinePrefix(); });
  registration_->WatchStaleDesktopEntries(FindStaleDesktopEntries);
  connect(registration_, &RegistrationController::staleDesktopChanged, this,
          &frmMain::ShowStaleDesktopEntries);
  // Start-up reads the button states on a worker thread with a store of its own.
  registration_->HoldUntilBackgroundRefresh([options](const std::string& clientFolder) {
    return StartupRegistryStore(clientFolder, options);
  });

  info_ = new InfoPage(this, *pages.version, dialogs(), Own, ToolVersion);

  notice_ = new SaveNotice(this, bar, bar->comOK);
  connect(settings_, &SettingsEditor::PendingChanged, this, &frmMain::ShowPendingMarks);
  connect(settings_, &SettingsEditor::DiskStateChanged, this, &frmMain::ShowPendingMarks);
  settings_->reviewChanges = [this] { return ReviewPendingChanges(); };
  connect(settings_, &SettingsEditor::ClientFolderLoaded, this, &frmMain::RefreshForClientFolder);
  connect(settings_, &SettingsEditor::Written, this, [this] {
    ShowStateFolderProblem();
    QString text = QString::fromUtf8("書き込みました");
    if (!settings_->NotKept().empty())
      text += "\n" + QString::fromUtf8(kNotKeptText) + QString::fromStdString(settings_->NotKept());
    notice_->Show(text);
  });
  saveAction_ = new QAction(QString::fromUtf8("設定書き込み"), this);
  saveAction_->setShortcut(QKeySequence::Save);
  connect(saveAction_, &QAction::triggered, bar->comOK, &QPushButton::click);
  reviewAction_ = new QAction(QString::fromUtf8("変更の確認..."), this);
  reviewAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  connect(reviewAction_, &QAction::triggered, this, &frmMain::ShowChangeReview);
  for (QAction* action : {reviewAction_, saveAction_}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    addAction(action);
  }
  // Every box's value reaches a CP932 file.
  GuardCp932Input(this);
  AddSearchAndMarks();
  AddWindowMenu();
}

frmMain::~frmMain() = default;

void frmMain::LayoutWindow() {
  // The tab strip object, replacing one from an earlier build.
  delete strip_;
  strip_ = new cTabStrip(this);
  strip_->setObjectName("clsTabStrip");
  cTabStrip* strip = strip_;

  // The window: outer 6500 x 5900 twips less a fixed single border and the caption.
  setFixedSize(427, 368);

  // The bottom bar at the bottom, the tab strip host over the rest.
  bar->move(0, height() - bar->height());
  QWidget* host = pages.tabHost;
  host->setGeometry(0, 0, width(), height() - bar->height());

  // The strip's settings, its host, its tabs, the first tab selected.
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
  ShowPendingMarks();

  // The page container over the strip's display area.
  QWidget* container = pages.container;
  const QRect area(static_cast<int>(strip->ClientLeft()), static_cast<int>(strip->ClientTop()),
                   static_cast<int>(strip->ClientWidth()), static_cast<int>(strip->ClientHeight()));
  container->setGeometry(area);
  container->raise();

  // The pages fill the container.
  for (int i = 0; i < strip->TabsCount(); ++i)
    if (QWidget* page = pages.page(i)) page->setGeometry(0, 0, area.width(), area.height());

  // The frames: left 2, width of the display area less 4; top and height as designed.
  for (int i = 0; i < pages::kPageCount; ++i)
    for (QGroupBox* frame : pages.page(i)->frames())
      frame->setGeometry(2, frame->y(), area.width() - 4, frame->height());
  pages.other->PlaceOldAddressCheck();
}

void frmMain::ShowRestoreList() {
  QtRestoreChooser dialog(this, [this](const KeyChange& c) { return DescribeFileChange(c); });
  RestoreChooser& chooser = context_.restoreChooser ? *context_.restoreChooser : dialog;
  // The list reads every generation's file: off the window's thread, with the window taking
  // no input meanwhile but still painting.
  std::vector<RestoreEntry> entries;
  {
    QEventLoop wait;
    const std::string folder = Target.ClientFolder;
    std::thread listing([&entries, &wait, folder] {
      try {
        entries = ListRestorable(folder);
      } catch (const std::exception&) {
        entries.clear();  // shown as a list with nothing to restore
      }
      QMetaObject::invokeMethod(&wait, "quit", Qt::QueuedConnection);
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    listing.join();
  }
  RestoreSteps steps;
  // Only Tavi.ini's restore replaces the values on the pages.
  steps.beforeReplacingPages = [this] { return settings_->SettleEdits(kRestoreWord); };
  const std::optional<RestoreEntry> restored =
      RestoreGeneration(Target.ClientFolder, entries, chooser, *this, dialogs(), steps);
  if (!restored) return;
  TakeAddressBooks();
  if (restored->fileName == "Tavi.ini")
    settings_->LoadSettings(false);
  else if (strip_ && strip_->SelectedItem() == 9)
    ShowPage();  // page 8 tells which address book there is
  dialogs().Message(RestoredText(*restored), MakeTitle(kRestoreWord), MsgIcon::Information,
                    MsgButtons::Ok);
}

void frmMain::TakeAddressBooks() {
  static const char* const kBooks[] = {"Address.lst", "Address.dat"};
  for (std::size_t i = 0; i < 2; ++i)
    if (books_[i]) books_[i]->TakeFromDisk(Target.ClientFolder + kBooks[i]);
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
  if (panel == pages.display1) CompleteDeferredParts();
  panel->show();
  panel->raise();
  for (int i = 0; i < pages::kPageCount; ++i)
    if (i != page) pages.page(i)->hide();

  panel->OnShow(Target);
  if (panel == pages.other) ShowStateFolderProblem();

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
  // No control is a tab stop; a mouse click still focuses what it always did. Pop-ups
  // (menus, drop-down lists) are windows of their own and keep their ways.
  for (QWidget* w : findChildren<QWidget*>())
    if (w->window() == this)
      w->setFocusPolicy(static_cast<Qt::FocusPolicy>(natural(w) & ~Qt::TabFocus));

  // Then the listed controls become the tab stops, in the listed order. The keyboard-order
  // table names them, so they are found by name here.
  QWidget* previous = nullptr;
  for (const QString& name : pages::TabOrderNames(page)) {
    // The orders were checked when the window was made: every name finds its control.
    QWidget* w = taker(Control<QWidget>(this, name));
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

void frmMain::ShowPendingMarks() {
  const auto edited = settings_->PagesWithEdits();
  bool any = false;
  for (int i = 0; i < pages::kPageCount; ++i) {
    const bool marked = edited[static_cast<std::size_t>(i)];
    any = any || marked;
    if (strip_) strip_->SetTabMarked(i, marked);
  }
  std::string caption = any ? caption_ + " *" : caption_;
  if (settings_->ChangedOnDisk()) caption += kChangedOnDiskMark;
  for (const FileWatch* book : books_)
    if (book && book->ChangedOnDisk()) {
      caption += kBookChangedMark;
      break;
    }
  setWindowTitle(QString::fromStdString(caption));
}

void frmMain::ShowChangeReview() {
  if (ReviewPendingChanges()) bar->comOK->click();
}

bool frmMain::ReviewPendingChanges() {
  ChangeReview review;
  review.title = MakeTitle("変更の確認");
  for (const SettingChange& c : settings_->PendingChanges()) {
    ChangeRow row =
        DescribeChange(c.section, c.key, c.caption,
                       c.added ? std::nullopt : std::optional<std::string>(c.before), c.after);
    if (!c.edited)
      row.note = c.changedOnDisk ? "ほかのプログラムの変更を戻す"
                 : c.added       ? "書き込みで追加"
                                 : "書き込みで整形";
    review.rows.push_back(std::move(row));
  }
  review.prompt = review.rows.empty()
                      ? "設定書き込みで変わる値はありません。"
                      : "設定書き込みで " + Target.ClientIniPath + " の次の値が変わります。";
  return dialogs().ReviewChanges(review);
}

ChangeRow frmMain::DescribeFileChange(const KeyChange& c) const {
  auto value = [](const std::string& text, bool present) {
    return present ? std::optional<std::string>(text) : std::nullopt;
  };
  return DescribeChange(c.section, c.key, settings_->CaptionOfKey(c.section, c.key),
                        value(c.before, c.kind != KeyChange::Kind::Added),
                        value(c.after, c.kind != KeyChange::Kind::Removed));
}

bool frmMain::SettleEditsBeforeClose() {
  // A refused or failed write keeps the window open with the edits.
  return SuppressOwnSave || settings_->SettleEdits("終了");
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!SettleEditsBeforeClose()) {
    event->ignore();
    return;
  }
  if (!SuppressOwnSave) SaveOwnSettings();
  SuppressOwnSave = true;  // a second close request writes nothing more
  event->accept();
}
