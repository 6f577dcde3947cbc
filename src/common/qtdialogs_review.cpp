// The review of a write behind Dialogs::ReviewChanges: the values that would change, in a table.
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/dialogs.h"

namespace {
// Shows the pending changes of a ChangeReview as a table and returns true only if the user presses
// the write button. ReviewChanges builds the dialog on the stack, fills one line per row and
// blocks in exec; the button roles lead to accept or reject. It changes no setting itself, so the
// caller does the writing after true.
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

  auto* table = new QTreeWidget(&dialog);
  table->setObjectName("lstReview");
  table->setRootIsDecorated(false);
  table->setAlternatingRowColors(true);
  table->setHeaderLabels({QString::fromUtf8("項目"), QString::fromUtf8("変更前"),
                          QString::fromUtf8("変更後"), QString::fromUtf8("備考")});
  table->setAccessibleName(QString::fromUtf8("変更の一覧"));
  for (const ChangeRow& row : review.rows) {
    // Giving the table as parent both appends the item and hands over its ownership.
    auto* item =
        new QTreeWidgetItem(table, {Q(row.item), Q(row.before), Q(row.after), Q(row.note)});
    // A column dragged narrow cuts its text off; the tooltip still shows the whole of it.
    for (int c = 0; c < 4; ++c) item->setToolTip(c, item->text(c));
  }
  table->header()->setSectionResizeMode(QHeaderView::Interactive);
  // Has to follow the filling, since the widths are measured from the rows present.
  for (int c = 0; c < 4; ++c) table->resizeColumnToContents(c);
  table->setMinimumSize(560, 240);
  layout->addWidget(table);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* close =
      buttons->addButton(QString::fromUtf8("閉じる"), QDialogButtonBox::RejectRole);
  // With no changes there is nothing to write, so closing is the only way out and the result is
  // false.
  if (!review.rows.empty()) {
    QPushButton* write =
        buttons->addButton(QString::fromUtf8("設定書き込み"), QDialogButtonBox::AcceptRole);
    // An auto-default button would become the default on getting the focus, and Enter would then
    // write.
    write->setAutoDefault(false);
  }
  // Enter only closes the list; writing takes its own button.
  close->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Lets the arrow keys move through the changes at once.
  table->setFocus();
  return dialog.exec() == QDialog::Accepted;
}
