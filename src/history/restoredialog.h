// The restore list as a Qt dialog: the generations with their time, size and changed keys, the
// selected one's changes below, and the buttons to restore it or to close.
#pragma once
#include <QDialog>
#include <optional>
#include <vector>

#include "history/restore.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class RestoreDialog : public QDialog {
  Q_OBJECT
 public:
  // describe puts a change in the window's words (see ChangeDetailRows).
  RestoreDialog(const std::vector<RestoreEntry>& entries, QWidget* parent = nullptr,
                DescribeKeyChange describe = {});
  // The entry whose line is selected, nullopt when none is.
  std::optional<std::size_t> Selected() const;

  QTreeWidget* list = nullptr;           // lstGenerations
  QLabel* detailsText = nullptr;         // txtGenerationDetails: the selected one in a line
  QTreeWidget* details = nullptr;        // lstGenerationDetails: its changes, one per row
  QPushButton* restoreButton = nullptr;  // comRestore
  QPushButton* closeButton = nullptr;    // comRestoreClose

 private:
  void ShowSelected();
  void WidenForDetails();
  const std::vector<RestoreEntry>& entries_;
  DescribeKeyChange describe_;
};

// RestoreChooser through RestoreDialog, shown modal over owner.
class QtRestoreChooser : public RestoreChooser {
 public:
  explicit QtRestoreChooser(QWidget* owner, DescribeKeyChange describe = {})
      : owner_(owner), describe_(std::move(describe)) {}
  std::optional<std::size_t> ChooseGeneration(const std::vector<RestoreEntry>& entries) override;

 private:
  QWidget* owner_;
  DescribeKeyChange describe_;
};
