// The import preview dialog and QtDialogs::ShowImportPreview.
#include "dialogs/importpreviewdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shows what an import would write and returns the user's choice as the dialog's result code. The
// constructor builds the widgets once, and Fill puts an ImportPreview into the summary, table and
// question; it runs at the start and again after a successful Reread. preview_ is the dialog's own
// copy and holds the reread callback and the encoding index now in effect. ShowImportPreview runs
// the dialog and turns any result other than replace or add into a cancel.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Line ends inside a comment shown on its one row.
QString OneRow(const std::string& s) {
  // The pair must go first; with \n replaced before it, the \r would be left in the text.
  QString text = Q(s);
  text.replace(QLatin1String("\r\n"), QStringLiteral(" ↵ "))
      .replace(QLatin1Char('\n'), QStringLiteral(" ↵ "));
  return text;
}

}  // namespace

ImportPreviewDialog::ImportPreviewDialog(const ImportPreview& preview, QWidget* owner)
    : QDialog(owner), preview_(preview) {
  setObjectName("ImportPreview");
  setWindowTitle(Q(preview.title));
  auto* layout = new QVBoxLayout(this);

  summary_ = new QLabel(this);
  summary_->setObjectName("lblImportSummary");
  // Without this Qt could take text from the file that looks like markup as rich text.
  summary_->setTextFormat(Qt::PlainText);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);

  encoding_ = new QComboBox(this);
  encoding_->setObjectName("cmbImportEncoding");
  for (const std::string& name : preview.encodings) encoding_->addItem(Q(name));
  encoding_->setCurrentIndex(static_cast<int>(preview.encodingIndex));
  // The choice is offered only when there are encodings to list and a callback to read again;
  // Reread relies on that.
  encoding_->setVisible(!preview.encodings.empty() && preview.reread != nullptr);
  auto* encodingLabel = new QLabel(QStringLiteral("文字コードを選んで読み直す(&E):"), this);
  encodingLabel->setBuddy(encoding_);
  // The dialog is not shown yet, so isVisible() would be false here; isVisibleTo tells whether the
  // box itself was hidden.
  encodingLabel->setVisible(encoding_->isVisibleTo(this));
  auto* encodingRow = new QHBoxLayout;
  encodingRow->addWidget(encodingLabel);
  encodingRow->addWidget(encoding_, 1);
  layout->addLayout(encodingRow);
  // The activated signal comes only from the user's choice, so setting the index in code does not
  // start a reread.
  connect(encoding_, &QComboBox::activated, this, [this](int index) { Reread(index); });

  caption_ = new QLabel(this);
  layout->addWidget(caption_);

  table_ = new QTableWidget(0, 2, this);
  table_->setObjectName("tblImportEntries");
  table_->setHorizontalHeaderLabels({QStringLiteral("アドレス"), QStringLiteral("コメント")});
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_);

  question_ = new QLabel(this);
  question_->setTextFormat(Qt::PlainText);
  layout->addWidget(question_);

  auto* buttons = new QDialogButtonBox(this);
  replace_ = buttons->addButton(QStringLiteral("置き換える"), QDialogButtonBox::AcceptRole);
  add_ = buttons->addButton(QStringLiteral("追加"), QDialogButtonBox::ActionRole);
  cancel_ = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  replace_->setObjectName("comImportReplace");
  add_->setObjectName("comImportAdd");
  cancel_->setObjectName("comImportCancel");
  add_->setVisible(preview.offerAdd);
  // The book is lost on a slip of the Enter key otherwise.
  replace_->setAutoDefault(false);
  add_->setAutoDefault(false);
  // Enter and the starting focus both land on cancelling.
  cancel_->setDefault(true);
  cancel_->setFocus();
  connect(replace_, &QPushButton::clicked, this, [this] { done(kImportReplace); });
  connect(add_, &QPushButton::clicked, this, [this] { done(kImportAdd); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(kImportCancelled); });
  layout->addWidget(buttons);
  Fill(preview);
  // Needs the rows from Fill to measure; the 320-pixel cap then leaves room for the stretched
  // comment column.
  table_->resizeColumnToContents(0);
  table_->setColumnWidth(0, std::min(table_->columnWidth(0), 320));
  resize(520, 360);
}

void ImportPreviewDialog::Fill(const ImportPreview& preview) {
  // The three strings go in with one arg call, so a path that contains something like %1 is not
  // taken as a marker.
  QString text =
      QStringLiteral("見つかった件数: %1 件\n形式: %2\n文字コード: %3\n置き換えるアドレス帳: %4")
          .arg(preview.entries)
          .arg(Q(preview.format), Q(preview.encoding), Q(preview.bookPath));
  // Contacts the book will not get, and entries it will hold twice, are easy to miss in the
  // first few rows.
  if (preview.withoutAddress != 0) {
    text += QStringLiteral("\n住所のない連絡先: %1 件").arg(preview.withoutAddress);
    QStringList names;
    for (const std::string& name : preview.withoutAddressNames) names << Q(name);
    // With 5 contacts and 3 names given, the list ends in 、…; with all 5 named it does not. The
    // count stands alone when there are no names.
    if (!names.isEmpty())
      text += QStringLiteral("（%1%2）")
                  .arg(names.join(QStringLiteral("、")),
                       static_cast<std::size_t>(names.size()) < preview.withoutAddress
                           ? QStringLiteral("、…")
                           : QString());
  }
  if (preview.duplicates != 0)
    text += QStringLiteral("\n既にあるアドレスと重複: %1 件").arg(preview.duplicates);
  summary_->setText(text);

  caption_->setText(
      preview.first.size() < preview.entries
          ? QStringLiteral("先頭の %1 件（書き込まれる形）:").arg(preview.first.size())
          : QStringLiteral("書き込まれる内容:"));
  // Rows left over from a longer preview are dropped here, and setItem deletes the item it
  // replaces, so filling again needs no clearing.
  table_->setRowCount(static_cast<int>(preview.first.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const ImportPreviewEntry& e = preview.first[static_cast<std::size_t>(row)];
    table_->setItem(row, 0, new QTableWidgetItem(Q(e.addressText)));
    table_->setItem(row, 1, new QTableWidgetItem(OneRow(e.comment)));
  }
  QString question = QStringLiteral("この内容でアドレス帳を置き換えますか？");
  if (preview.offerAdd)
    question +=
        QStringLiteral("\n追加: %1 件を今のアドレス帳の後ろに加え、既にある %2 件は省きます。")
            .arg(preview.added)
            .arg(preview.skipped);
  question_->setText(question);
}

void ImportPreviewDialog::Reread(int index) {
  // Choosing the encoding already in effect does no work.
  if (index < 0 || static_cast<std::size_t>(index) == preview_.encodingIndex) return;
  std::optional<ImportPreview> again = preview_.reread(static_cast<std::size_t>(index));
  if (!again) {
    // Read so, the file gives nothing to import: the preview stays with what it showed.
    encoding_->setCurrentIndex(static_cast<int>(preview_.encodingIndex));
    return;
  }
  // The new preview brings its own callback and index, which the next choice uses.
  preview_ = std::move(*again);
  Fill(preview_);
}

ImportChoice QtDialogs::ShowImportPreview(const ImportPreview& preview) {
  ImportPreviewDialog dialog(preview, owner_);
  const int result = dialog.exec();
  return result == kImportReplace || result == kImportAdd ? static_cast<ImportChoice>(result)
                                                          : kImportCancelled;
}
