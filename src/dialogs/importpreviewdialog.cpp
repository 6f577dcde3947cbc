// The import preview dialog and QtDialogs::ShowImportPreview.
#include "dialogs/importpreviewdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Line ends inside a comment shown on its one row.
QString OneRow(const std::string& s) {
  QString text = Q(s);
  text.replace(QLatin1String("\r\n"), QStringLiteral(" ↵ "))
      .replace(QLatin1Char('\n'), QStringLiteral(" ↵ "));
  return text;
}

}  // namespace

ImportPreviewDialog::ImportPreviewDialog(const ImportPreview& preview, QWidget* owner)
    : QDialog(owner) {
  setObjectName("ImportPreview");
  setWindowTitle(Q(preview.title));
  auto* layout = new QVBoxLayout(this);

  summary_ = new QLabel(this);
  summary_->setObjectName("lblImportSummary");
  summary_->setTextFormat(Qt::PlainText);
  summary_->setText(
      QStringLiteral("見つかった件数: %1 件\n形式: %2\n文字コード: %3\n置き換えるアドレス帳: %4")
          .arg(preview.entries)
          .arg(Q(preview.format), Q(preview.encoding), Q(preview.bookPath)));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);

  auto* caption =
      new QLabel(preview.first.size() < preview.entries
                     ? QStringLiteral("先頭の %1 件（書き込まれる形）:").arg(preview.first.size())
                     : QStringLiteral("書き込まれる内容:"),
                 this);
  layout->addWidget(caption);

  table_ = new QTableWidget(static_cast<int>(preview.first.size()), 2, this);
  table_->setObjectName("tblImportEntries");
  table_->setHorizontalHeaderLabels({QStringLiteral("アドレス"), QStringLiteral("コメント")});
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const ImportPreviewEntry& e = preview.first[static_cast<std::size_t>(row)];
    table_->setItem(row, 0, new QTableWidgetItem(Q(e.addressText)));
    table_->setItem(row, 1, new QTableWidgetItem(OneRow(e.comment)));
  }
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->resizeColumnToContents(0);
  table_->setColumnWidth(0, std::min(table_->columnWidth(0), 320));
  layout->addWidget(table_);

  layout->addWidget(new QLabel(QStringLiteral("この内容でアドレス帳を置き換えますか？"), this));

  auto* buttons = new QDialogButtonBox(this);
  replace_ = buttons->addButton(QStringLiteral("置き換える"), QDialogButtonBox::AcceptRole);
  cancel_ = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  replace_->setObjectName("comImportReplace");
  cancel_->setObjectName("comImportCancel");
  // The book is lost on a slip of the Enter key otherwise.
  replace_->setAutoDefault(false);
  cancel_->setDefault(true);
  cancel_->setFocus();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 340);
}

bool QtDialogs::ShowImportPreview(const ImportPreview& preview) {
  ImportPreviewDialog dialog(preview, owner_);
  return dialog.exec() == QDialog::Accepted;
}
