// The table of changed values that the review of a write and the restore list show: caption,
// key, the two values as the window shows them, the file's values, and a note where a row has
// one.
#pragma once
#include <QString>
#include <vector>

#include "common/dialogs.h"

class QTreeWidget;
class QWidget;

// An empty table whose value columns are headed beforeHeading and afterHeading.
QTreeWidget* MakeChangeTable(QWidget* parent, const QString& beforeHeading,
                             const QString& afterHeading);
// Puts the rows in and sizes the columns to their contents; the caption and key columns are
// kept narrow enough to leave the values their room (their full texts are tooltips).
void FillChangeTable(QTreeWidget* table, const std::vector<ChangeRow>& rows);
// The width the table needs to show every column without scrolling.
int ChangeTableWidth(const QTreeWidget* table);
