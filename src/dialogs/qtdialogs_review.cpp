// The review of a write behind Dialogs::ReviewChanges: the values that would change, in a table.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/dialogs.h"
#include "dialogs/changetable.h"

namespace {
// Shows pending changes as a before-and-after table in a modal dialog and reports whether the user
// chose to write them. ReviewChanges fills the table, adds the buttons and sizes the window last,
// since the width depends on the filled columns. Accepting through the write button gives true;
// closing the dialog gives false.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

bool QtDialogs::ReviewChanges(const ChangeReview& review) {
  QDialog dialog(owner_);
  dialog.setObjectName("frmReview");
  dialog.setWindowTitle(Q(review.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(Q(review.prompt), &dialog);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);

  QTreeWidget* table =
      MakeChangeTable(&dialog, QString::fromUtf8("変更前"), QString::fromUtf8("変更後"));
  table->setObjectName("lstReview");
  table->setAccessibleName(QString::fromUtf8("変更の一覧"));
  FillChangeTable(table, review.rows);
  table->setMinimumSize(560, 240);
  layout->addWidget(table);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* close =
      buttons->addButton(QString::fromUtf8("閉じる"), QDialogButtonBox::RejectRole);
  // With no rows there is nothing to write, so the close button stands alone.
  if (!review.rows.empty()) {
    QPushButton* write =
        buttons->addButton(QString::fromUtf8("設定書き込み"), QDialogButtonBox::AcceptRole);
    // Push buttons in a dialog are auto-default, so without this the write button would answer
    // Enter once it had the focus.
    write->setAutoDefault(false);
  }
  // Enter only closes the list; writing takes its own button.
  close->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  table->setFocus();
  // Wide enough for every column, the values whole, within the screen.
  const QMargins margins = layout->contentsMargins();
  int width = ChangeTableWidth(table) + margins.left() + margins.right();
  // On a screen with 1280 available, a table asking for 1500 is held to 1240; the size hint below
  // can still raise that.
  if (const QScreen* screen = owner_ ? owner_->screen() : dialog.screen())
    width = std::min(width, screen->availableGeometry().width() - 40);
  dialog.resize(std::max(width, dialog.sizeHint().width()), dialog.sizeHint().height());
  return dialog.exec() == QDialog::Accepted;
}
