// The restore dialog.
#include "history/restoredialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/helpers.h"
#include "dialogs/changetable.h"

namespace {

QString U(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Keeps entries by reference, not as a copy, so the caller's vector must outlive the dialog and
// stay unchanged while it is open. The list gets one line per entry in the same order and is not
// sortable; Selected() relies on this when it takes a line's number as the index into entries_.
// Sorting or filtering the list would need another way back to the entry.
RestoreDialog::RestoreDialog(const std::vector<RestoreEntry>& entries, QWidget* parent,
                             DescribeKeyChange describe)
    : QDialog(parent), entries_(entries), describe_(std::move(describe)) {
  setObjectName("frmRestore");
  setWindowTitle(U(MakeTitle(kRestoreWord)));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(
      QString::fromUtf8(entries.empty()
                            ? "書き込みの前の状態はまだ残っていません。"
                            : "書き込みの前の状態に戻せます。戻す世代を選んでください。\n"
                              "今のファイルも世代として残るので、復元も元に戻せます。"),
      this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);

  list = new QTreeWidget(this);
  list->setObjectName("lstGenerations");
  list->setAccessibleName(QString::fromUtf8("世代の一覧"));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setHeaderLabels({QString::fromUtf8("ファイル"), QString::fromUtf8("日時"),
                         QString::fromUtf8("サイズ"), QString::fromUtf8("現在との違い"),
                         QString::fromUtf8("操作")});
  for (const RestoreEntry& e : entries) {
    auto* item = new QTreeWidgetItem(
        list, QStringList{U(e.fileName), U(e.When()), U(e.Size()), U(e.Summary()), U(e.Action())});
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The summary column takes only the width left over and can cut the text short, so the tooltip
    // carries it whole.
    item->setToolTip(3, U(e.Summary()));
  }
  // Column 3 is left out because it is stretched below and its width does not follow its contents.
  for (int c : {0, 1, 2, 4}) list->resizeColumnToContents(c);
  // The differences take the width that is left; the action, a short word, stays at the right.
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(3, QHeaderView::Stretch);
  layout->addWidget(list, 3);

  detailsText = new QLabel(this);
  detailsText->setObjectName("txtGenerationDetails");
  detailsText->setWordWrap(true);
  detailsText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(detailsText);
  details = MakeChangeTable(this, QString::fromUtf8("現在"), QString::fromUtf8("この世代"));
  details->setObjectName("lstGenerationDetails");
  details->setAccessibleName(QString::fromUtf8("復元すると変わる値"));
  layout->addWidget(details, 2);

  auto* buttons = new QDialogButtonBox(this);
  restoreButton = buttons->addButton(QString::fromUtf8("復元"), QDialogButtonBox::AcceptRole);
  restoreButton->setObjectName("comRestore");
  closeButton = buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
  closeButton->setObjectName("comRestoreClose");
  // Stays disabled until ShowSelected finds a line, so with an empty list nothing can be restored.
  restoreButton->setEnabled(false);
  // A restore replaces a file: Enter alone, from the list, only closes.
  restoreButton->setAutoDefault(false);
  closeButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected before the first line is made current at the end of the constructor, so that
  // selection already fills the details and enables the button.
  connect(list, &QTreeWidget::itemSelectionChanged, this, &RestoreDialog::ShowSelected);
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (Selected()) accept();
  });
  layout->addWidget(buttons);

  resize(560, 380);
  // Comes after resize, because the selection runs WidenForDetails, which may widen the dialog; a
  // later resize to 560 would undo that.
  if (!entries.empty()) list->setCurrentItem(list->topLevelItem(0));
}

void RestoreDialog::WidenForDetails() {
  // Wide enough for the selected generation's values, within the screen; never narrower.
  const QMargins margins = layout()->contentsMargins();
  // With a dialog 560 wide, a table needing 600 and margins of 9 on each side, this gives 618. A
  // screen 640 wide caps it at 600, and the dialog grows to 600. A screen 580 wide caps it at 540,
  // which is below 560, so the size stays as it is.
  int width = std::max(this->width(), ChangeTableWidth(details) + margins.left() + margins.right());
  // The first call comes from the constructor, before the dialog is shown, so the parent's screen
  // is preferred where there is a parent.
  if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen())
    width = std::min(width, screen->availableGeometry().width() - 40);
  if (width > this->width()) resize(width, height());
}

std::optional<std::size_t> RestoreDialog::Selected() const {
  const QList<QTreeWidgetItem*> chosen = list->selectedItems();
  if (chosen.isEmpty()) return std::nullopt;
  const int row = list->indexOfTopLevelItem(chosen.front());
  // indexOfTopLevelItem gives -1 for an item that is not a top-level line; that and a row past the
  // entries both count as no selection.
  if (row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// Runs on every change of the selection and keeps the button, the text line and the table in step
// with it.
void RestoreDialog::ShowSelected() {
  const std::optional<std::size_t> row = Selected();
  restoreButton->setEnabled(row.has_value());
  if (!row) {
    detailsText->clear();
    details->clear();
    return;
  }
  const RestoreEntry& e = entries_[*row];
  const std::vector<ChangeRow> rows = ChangeDetailRows(e, describe_);
  // Without rows to show, the summary says in one line how the generation compares; otherwise the
  // line is the heading of the table below.
  detailsText->setText(rows.empty() ? U(e.Summary())
                                    : QString::fromUtf8("復元すると変わる値（現在 → この世代）:"));
  FillChangeTable(details, rows);
  // Has to follow FillChangeTable, since the width is measured from the rows now in the table.
  WidenForDetails();
}

std::optional<std::size_t> QtRestoreChooser::ChooseGeneration(
    const std::vector<RestoreEntry>& entries) {
  // The dialog lives only for this call and exec blocks until it closes, so its reference to
  // entries stays valid. The index returned refers to the caller's vector.
  RestoreDialog dialog(entries, owner_, describe_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Selected();
}
