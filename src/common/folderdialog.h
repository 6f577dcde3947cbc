// The folder dialog: a folder tree with a prompt, a status line, an edit box, and OK
// enabled only while the selected folder holds the required file.
#pragma once
#include <QDialog>
#include <string>

#include "common/dialogs.h"

class QTreeView;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;

class FolderDialog : public QDialog {
  Q_OBJECT
 public:
  FolderDialog(const FolderDialogRequest& request, QWidget* owner);
  // The chosen folder after Accepted.
  std::string SelectedFolder() const;
  // Selects a folder as if the user had clicked it (also used for the start folder).
  void SelectFolder(const QString& path);
  QPushButton* okButton() const { return ok_; }
  QLabel* statusLine() const { return status_; }

 private:
  void SelectionChanged();
  void EditChanged();

  FolderDialogRequest request_;
  QFileSystemModel* model_;
  QTreeView* tree_;
  QLabel* status_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QString current_;
};
