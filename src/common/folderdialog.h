// The folder dialog: a folder tree with a prompt, a status line, an edit box, and OK
// enabled only while the selected folder holds the required file; above the tree, the
// folders a search found, listed when its answer comes, one click choosing one.
#pragma once
#include <QDialog>
#include <string>

#include "common/dialogs.h"

class QTreeView;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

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
  // The found folders, one row each (folder, kind, place); hidden while there are none.
  QTreeWidget* offeredList() const { return offeredList_; }

 private:
  void SelectionChanged();
  void EditChanged();
  void ShowOffered(const std::vector<OfferedFolder>& offered);
  void ChooseOffered(const QString& folder);

  FolderDialogRequest request_;
  QFileSystemModel* model_;
  QTreeView* tree_;
  QLabel* status_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QLabel* offeredLabel_;
  QTreeWidget* offeredList_;
  QString current_;
  QString opened_;  // the folder selected when the dialog opened
};
