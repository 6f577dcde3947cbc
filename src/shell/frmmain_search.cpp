// frmMain: the setting search and the marks of values that differ from the defaults. Both add
// window actions only; no page control is moved or added.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <algorithm>

#include "settings/settingseditor.h"
#include "shell/defaultmarks.h"
#include "shell/frmmain.h"
#include "shell/settingsearch.h"
#include "widgets/tabstrip.h"

void frmMain::AddSearchAndMarks() {
  auto* find = new QAction(this);
  find->setObjectName("actSearch");
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(find, &QAction::triggered, this, &frmMain::OpenSettingSearch);
  addAction(find);

  marks_ = new DefaultMarks(pages, *settings_, DefinitionFilePath, this);
  differsAction = new QAction(QString::fromUtf8("標準と異なる値を表示"), this);
  differsAction->setObjectName("actDiffers");
  differsAction->setCheckable(true);
  differsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  connect(differsAction, &QAction::toggled, marks_, [this](bool on) { marks_->SetOn(on); });
  addAction(differsAction);
}

void frmMain::OpenSettingSearch() {
  if (!search_) {
    CompleteDeferredParts();  // the index holds every drop-down list's entries
    search_ = new SettingSearch(
        this,
        BuildSearchIndex(pages, *settings_, pages.sendReceive->cmbAccount, bar,
                         actions() + bar->actions()),
        [this](const SearchHit& hit) {
          if (hit.action)
            hit.action->trigger();
          else
            ShowControl(hit.control, hit.entry);
        },
        differsAction);
    // Right of the window, where it hides none of its fields; inside the screen when there
    // is no room there.
    QPoint at = mapToGlobal(QPoint(width() + 8, 0));
    if (const QScreen* screen = this->screen()) {
      const QRect free = screen->availableGeometry();
      at.setX(std::max(free.left(), std::min(at.x(), free.right() - search_->width())));
      at.setY(std::max(free.top(), std::min(at.y(), free.bottom() - search_->height())));
    }
    search_->move(at);
  }
  search_->show();
  search_->raise();
  search_->activateWindow();
  search_->query->setFocus();
  search_->query->selectAll();
}

void frmMain::ShowControl(QWidget* control, int entry) {
  if (!control || !strip_) return;
  for (int k = 0; k < pages::kPageCount; ++k) {
    if (!pages.page(k)->isAncestorOf(control)) continue;
    // The strip's own step raises its Click, as a user's change of the tab does.
    const int step = k - (strip_->SelectedItem() - 1);
    if (step != 0) strip_->StepSelection(step);
    break;
  }
  activateWindow();
  if (auto* list = qobject_cast<QListWidget*>(control); list && entry >= 0)
    list->setCurrentRow(entry);
  control->setFocus(Qt::OtherFocusReason);
}
