// The restore list as a Qt dialog: the generations with their time, size and changed keys, the
// selected one's changes below, and the buttons to restore it or to close.
#pragma once
#include <QDialog>
#include <optional>
#include <vector>

#include "history/restore.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class RestoreDialog : public QDialog {
  Q_OBJECT
 public:
  RestoreDialog(const std::vector<RestoreEntry>& entries, QWidget* parent = nullptr);
  // The entry whose line is selected, nullopt when none is.
  std::optional<std::size_t> Selected() const;

  QTreeWidget* list = nullptr;           // lstGenerations
  QPlainTextEdit* details = nullptr;     // txtGenerationDetails
  QPushButton* restoreButton = nullptr;  // comRestore
  QPushButton* closeButton = nullptr;    // comRestoreClose

 private:
  void ShowSelected();
  const std::vector<RestoreEntry>& entries_;
};

// RestoreChooser through RestoreDialog, shown modal over owner.
class QtRestoreChooser : public RestoreChooser {
 public:
  explicit QtRestoreChooser(QWidget* owner) : owner_(owner) {}
  std::optional<std::size_t> ChooseGeneration(const std::vector<RestoreEntry>& entries) override;

 private:
  QWidget* owner_;
};
