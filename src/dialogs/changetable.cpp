#include "dialogs/changetable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

enum Column { kItem, kKey, kBefore, kAfter, kRaw, kNote, kColumns };

}  // namespace

QTreeWidget* MakeChangeTable(QWidget* parent, const QString& beforeHeading,
                             const QString& afterHeading) {
  auto* table = new QTreeWidget(parent);
  table->setRootIsDecorated(false);
  table->setAlternatingRowColors(true);
  table->setUniformRowHeights(true);
  table->setAllColumnsShowFocus(true);
  table->setTextElideMode(Qt::ElideRight);
  table->setHeaderLabels({QString::fromUtf8("項目"), QString::fromUtf8("キー"), beforeHeading,
                          afterHeading, QString::fromUtf8("ファイルの値"),
                          QString::fromUtf8("備考")});
  table->header()->setSectionResizeMode(QHeaderView::Interactive);
  table->header()->setStretchLastSection(false);
  return table;
}

void FillChangeTable(QTreeWidget* table, const std::vector<ChangeRow>& rows) {
  table->clear();
  bool anyRaw = false, anyNote = false;
  for (const ChangeRow& row : rows) {
    auto* item = new QTreeWidgetItem(
        table, {Q(row.item), Q(row.key), Q(row.before), Q(row.after), Q(row.raw), Q(row.note)});
    for (int c = 0; c < kColumns; ++c) item->setToolTip(c, item->text(c));
    anyRaw = anyRaw || !row.raw.empty();
    anyNote = anyNote || !row.note.empty();
  }
  table->setColumnHidden(kRaw, !anyRaw);
  table->setColumnHidden(kNote, !anyNote);
  // A caption or key rarely needs more than this; the values take what they need.
  const int em = table->fontMetrics().horizontalAdvance(QString::fromUtf8("あ"));
  const int widest[kColumns] = {22 * em, 16 * em, 0, 0, 0, 0};
  for (int c = 0; c < kColumns; ++c) {
    table->resizeColumnToContents(c);
    if (widest[c] > 0 && table->columnWidth(c) > widest[c]) table->setColumnWidth(c, widest[c]);
  }
}

int ChangeTableWidth(const QTreeWidget* table) {
  int width = 0;
  for (int c = 0; c < table->columnCount(); ++c)
    if (!table->isColumnHidden(c)) width += table->columnWidth(c);
  const int frame = 2 * table->frameWidth();
  const int scroll = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
  return width + frame + scroll + 2;
}
