// The ten pages of frmMain, the tab strip and the window layout.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <stdexcept>

#include "common/controls.h"
#include "common/helpers.h"
#include "shell/frmmain.h"
#include "shell/pages_build.h"
#include "shell/pages_taborder.h"
#include "widgets/tabstrip.h"

namespace {

// The font every control is designed at: the system's Japanese UI font at 9 points, with
// the Japanese gothic face installed here behind it when that name is unknown.
QFont DesignFont() {
  QFont font;
  font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic", "IPAGothic"});
  font.setPointSize(9);
  return font;
}

template <class T>
T* Need(const QWidget* root, const QString& name) {
  T* w = Control<T>(root, name);
  if (!w) throw std::runtime_error("missing control " + name.toStdString());
  return w;
}

cTabStrip* TabStripOf(const QWidget* window) {
  return window->findChild<cTabStrip*>("clsTabStrip", Qt::FindDirectChildrenOnly);
}

// Puts chkOldAddress right behind the caption of its frame, so the caption's arrow points
// at it.
void PlaceOldAddressCheck(QGroupBox* frame, QCheckBox* check) {
  QStyleOptionGroupBox opt;
  opt.initFrom(frame);
  opt.text = frame->title();
  opt.lineWidth = 1;
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect label =
      frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
  const int w = check->sizeHint().width();
  const int x = std::min(label.right() + 3, frame->width() - w - 4);
  check->setGeometry(x, std::max(0, label.center().y() - 9), w, 18);
}

}  // namespace

void frmMain::BuildPages() {
  setFont(DesignFont());
  pages::BuildAllPages(this, cmbMail, cmbApps);
}

void frmMain::LayoutWindow() {
  // 1. The tab strip object, replacing one from an earlier build.
  delete TabStripOf(this);
  auto* strip = new cTabStrip(this);
  strip->setObjectName("clsTabStrip");

  // 2. Outer 6500 x 5900 twips less a fixed single border and the caption.
  setFixedSize(427, 368);

  // 3, 4. Bottom bar at the bottom, the tab strip host over the rest.
  picComTable->move(0, height() - picComTable->height());
  QWidget* host = Need<QWidget>(this, "TabStrip1");
  host->setGeometry(0, 0, width(), height() - picComTable->height());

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
  QWidget* container = Need<QWidget>(this, "picMainTable");
  const QRect area(static_cast<int>(strip->ClientLeft()), static_cast<int>(strip->ClientTop()),
                   static_cast<int>(strip->ClientWidth()), static_cast<int>(strip->ClientHeight()));
  container->setGeometry(area);
  container->raise();

  // 7. Pages fill the container.
  for (int i = 0; i < strip->TabsCount(); ++i)
    if (QWidget* page = Control<QWidget>(this, ArrayName("picTable", i)))
      page->setGeometry(0, 0, area.width(), area.height());

  // 8. Frames: left 2, width of the display area less 4; top and height as designed.
  for (int i = 0; i < pages::kFrameCount; ++i) {
    if (auto* frame = Control<QGroupBox>(this, ArrayName("Frame1", i)))
      frame->setGeometry(2, frame->y(), area.width() - 4, frame->height());
  }
  if (auto* frame = Control<QGroupBox>(this, "Frame1(7)"))
    if (auto* check = Control<QCheckBox>(this, "chkOldAddress")) PlaceOldAddressCheck(frame, check);
}

void frmMain::ShowPage() {
  cTabStrip* strip = TabStripOf(this);
  if (!strip) return;
  const int page = strip->SelectedItem() - 1;
  if (page < 0 || page >= strip->TabsCount()) return;
  try {
    QWidget* panel = Need<QWidget>(this, ArrayName("picTable", page));
    QWidget* container = Need<QWidget>(this, "picMainTable");
    // In front of the other pages; those behind are hidden so that nothing of theirs can be
    // reached by the mouse or the keyboard.
    panel->show();
    panel->raise();
    for (QWidget* other : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (other != panel) other->hide();

    if (page == 7) Need<QGroupBox>(this, "Frame1(16)")->setEnabled(IsTaviQInstalled());

    if (page == 8) {
      const std::string& folder = Target.ClientFolder;
      auto present = [&](const char* file) { return !folder.empty() && FileExists(folder + file); };
      Need<QPushButton>(this, "comOpenLog")->setEnabled(present("Tavi.log"));
      const int state = (present("Address.lst") ? 2 : 0) + (present("Address.dat") ? 1 : 0);
      static const char* const kStateTexts[4] = {
          "エクスポートするアドレス帳が見つかりません",
          "旧式\"Address.dat\"のアドレス帳を処理します",
          "新式\"Address.lst\"のアドレス帳を処理します",
          "旧式を処理したい場合はチェック→",
      };
      Need<QPushButton>(this, "comAddtoCsv")->setEnabled(state != 0);
      auto* frame = Need<QGroupBox>(this, "Frame1(7)");
      frame->setTitle(QString::fromUtf8("アドレス帳（") + QString::fromUtf8(kStateTexts[state]) +
                      QString::fromUtf8("）"));
      auto* check = Need<QCheckBox>(this, "chkOldAddress");
      PlaceOldAddressCheck(frame, check);
      check->setVisible(state == 3);
    }

    QCoreApplication::processEvents();
    SetTabOrder(page);
  } catch (const std::exception&) {
    ShowError(dialogs(), "タブ移動が出来ませんでした。");
  }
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

  // 2. The listed controls become the tab stops, in the listed order.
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
  const std::optional<std::int32_t> points = ToNumber(size);
  QList<QWidget*> all = findChildren<QWidget*>();
  all.prepend(this);
  for (QWidget* w : all) {
    QFont font = w->font();
    if (font.family() == QLatin1String("Webdings")) continue;
    if (!family.isEmpty()) font.setFamilies({family, "IPAPGothic", "IPAGothic"});
    // Every control is designed at 9 points in a window of fixed size; only a control that
    // is not at 9 points takes the configured size, so captions always fit their places.
    if (points && *points > 0 && font.pointSize() != 9) font.setPointSize(*points);
    w->setFont(font);
  }
}
