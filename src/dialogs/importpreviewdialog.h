// The question an import asks before it replaces the address book: how many entries the file
// gave, the first of them as they will be written, and what the file was read as.
#pragma once
#include <QDialog>

#include "common/dialogs.h"

class QLabel;
class QPushButton;
class QTableWidget;

class ImportPreviewDialog : public QDialog {
 public:
  ImportPreviewDialog(const ImportPreview& preview, QWidget* owner);
  QLabel* summary() const { return summary_; }
  QTableWidget* entries() const { return table_; }
  QPushButton* replaceButton() const { return replace_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QLabel* summary_;
  QTableWidget* table_;
  QPushButton* replace_;
  QPushButton* cancel_;
};
