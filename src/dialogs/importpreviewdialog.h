// The question an import asks before it replaces the address book: how many entries the file
// gave, the first of them as they will be written, and what the file was read as.
#pragma once
#include <QDialog>

#include "common/dialogs.h"

class QComboBox;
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
  QPushButton* addButton() const { return add_; }
  QComboBox* encodingBox() const { return encoding_; }

 private:
  void Fill(const ImportPreview& preview);
  // Reads the file again in the chosen encoding, through the preview's reread.
  void Reread(int index);

  ImportPreview preview_;
  QLabel* summary_;
  QLabel* caption_;
  QLabel* question_;
  QComboBox* encoding_;
  QPushButton* add_;
  QTableWidget* table_;
  QPushButton* replace_;
  QPushButton* cancel_;
};
