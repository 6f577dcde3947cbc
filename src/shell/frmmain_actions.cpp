// frmMain: the window's actions in one place: one context menu for the pages, the tab strip and
// the bottom bar, the tooltips that name the shortcuts, and the list of every shortcut (F1).
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/helpers.h"
#include "shell/frmmain.h"

namespace {

constexpr const char* kShortcutListName = "frmShortcuts";

// The keys of a sequence as the menus show them ("Ctrl+Shift+R").
QString KeyText(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

// An action's caption without the dots that say it opens a window.
QString PlainCaption(const QAction* action) {
  QString text = action->text();
  if (text.endsWith("...")) text.chop(3);
  return text;
}

void AppendShortcutToToolTip(QWidget* button, const QAction* action) {
  button->setToolTip(button->toolTip() + " (" + KeyText(action->shortcut()) + ")");
}

}  // namespace

void frmMain::AddWindowMenu() {
  auto own = [this](const char* name, const char* caption, const QKeySequence& keys) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
  };
  QAction* reload = own("actReload", "設定読み直し", QKeySequence(Qt::Key_F5));
  connect(reload, &QAction::triggered, bar->comDir, &QPushButton::click);
  QAction* keys = own("actShortcuts", "ショートカット一覧...", QKeySequence(Qt::Key_F1));
  connect(keys, &QAction::triggered, this, &frmMain::ShowShortcutList);

  auto* find = findChild<QAction*>("actSearch");
  if (find && find->text().isEmpty()) find->setText(QString::fromUtf8("設定の検索..."));
  auto* restore = bar->findChild<QAction*>("actRestore");
  menuActions_ = {saveAction_,   reload,  reviewAction_, nullptr, find,
                  differsAction, nullptr, restore,       nullptr, keys};
  for (QAction* action : menuActions_)
    if (action) action->setShortcutVisibleInContextMenu(true);

  // The bar shows the window's menu: its clicks go on to the window, as do those on a
  // drop-down list, which would take them and show nothing.
  bar->setContextMenuPolicy(Qt::DefaultContextMenu);
  for (QComboBox* box : findChildren<QComboBox*>())
    if (!box->isEditable()) box->setContextMenuPolicy(Qt::NoContextMenu);
  AppendShortcutToToolTip(bar->comOK, saveAction_);
  AppendShortcutToToolTip(bar->comDir, reload);
}

void frmMain::FillWindowMenu(QMenu& menu) const {
  for (QAction* action : menuActions_) {
    if (!action)
      menu.addSeparator();
    else
      menu.addAction(action);
  }
}

void frmMain::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName("mnuWindow");
  FillWindowMenu(menu);
  menu.exec(event->globalPos());
}

void frmMain::ShowShortcutList() {
  auto* dialog = findChild<QDialog*>(kShortcutListName);
  if (!dialog) {
    dialog = new QDialog(this);
    dialog->setObjectName(kShortcutListName);
    dialog->setWindowTitle(QString::fromStdString(MakeTitle("ショートカット一覧")));
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QTreeWidget(dialog);
    list->setObjectName("lstShortcuts");
    list->setAccessibleName(QString::fromUtf8("ショートカット一覧"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QString::fromUtf8("操作"), QString::fromUtf8("キー")});
    auto add = [list](const QString& what, const QString& keys) {
      new QTreeWidgetItem(list, {what, keys});
    };
    for (const QAction* action : menuActions_)
      if (action && !action->shortcut().isEmpty())
        add(PlainCaption(action), KeyText(action->shortcut()));
    // The tab strip's page keys work from every control of the window.
    add(QString::fromUtf8("次のページ"), KeyText(QKeySequence(Qt::CTRL | Qt::Key_Tab)) + ", " +
                                             KeyText(QKeySequence(Qt::CTRL | Qt::Key_PageDown)));
    add(QString::fromUtf8("前のページ"), KeyText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)) +
                                             ", " +
                                             KeyText(QKeySequence(Qt::CTRL | Qt::Key_PageUp)));
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    layout->addWidget(list);
    // Wide enough for both columns without cutting a key.
    int width = 0;
    for (int column = 0; column < 2; ++column) {
      int widest = list->fontMetrics().horizontalAdvance(list->headerItem()->text(column));
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        widest = std::max(
            widest, list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(column)));
      width += widest + 3 * list->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(std::max(340, width + 2 * list->frameWidth() + 40), 300);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}
