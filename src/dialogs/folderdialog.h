// The folder dialog: a folder tree with a prompt, a status line, an edit box, and OK
// enabled only while the selected folder holds the required file; above the tree, the
// folders a search found, listed when its answer comes. OK and Enter take the folder the
// dialog names: the tree's, or the one the edit box names (checked first, refused with a
// message that says why); a found row by a double click, or selected and OK.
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
  // The least width: enough for the found list's three columns of a usual installation.
  static constexpr int kLeastWidth = 640;

  FolderDialog(const FolderDialogRequest& request, QWidget* owner);
  // The chosen folder after Accepted; before, the tree's folder.
  std::string SelectedFolder() const;
  // Selects a folder as if the user had clicked it (also used for the start folder).
  void SelectFolder(const QString& path);
  QPushButton* okButton() const { return ok_; }
  // The tree's folder, shortened in the middle only where it does not fit.
  QLabel* statusLine() const { return status_; }
  // Why a typed folder was refused, or the note the dialog was opened with; hidden when empty.
  QLabel* messageLine() const { return message_; }
  // The found folders, one row each (folder, kind, place); hidden while there are none.
  QTreeWidget* offeredList() const { return offeredList_; }
  QTreeView* folderTree() const { return tree_; }
  QLineEdit* editBox() const { return edit_; }

  // OK and Enter: the folder typed in the edit box, else the tree's; a folder that cannot be
  // used shows why and the dialog stays.
  void accept() override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SelectionChanged();
  void EditChanged();
  // The edit box's folder as the request's reader reads it.
  TypedFolder ReadTyped(const std::string& requiredFile) const;
  void ShowOffered(const std::vector<OfferedFolder>& offered);
  void OfferedSelectionChanged();
  void ShowStatus();
  void ShowMessage(const QString& text);
  void ScrollToCurrent();
  void FitOfferedColumns();
  void UpdateOk();

  FolderDialogRequest request_;
  QFileSystemModel* model_;
  QTreeView* tree_;
  QLabel* status_;
  QLabel* message_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QLabel* offeredLabel_;
  QTreeWidget* offeredList_;
  QString current_;
  QString opened_;      // the folder selected when the dialog opened
  QString editBase_;    // what a relative name in the edit box is taken from
  bool typed_ = false;  // the edit box holds what the user typed, not the tree's folder name
  bool followingEdit_ = false;  // the tree is moving to the folder being typed
  bool showingNote_ = false;    // the message line holds the note the dialog opened with
  int widthSet_ = 0;            // the width the dialog gave itself
};
