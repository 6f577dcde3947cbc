// Qt file dialogs behind Dialogs::OpenFile / SaveFile.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <memory>
#include <utility>

#include "common/dialogs.h"
#include "common/filedialog.h"
#include "dialogs/qtfiledialog.h"

namespace {

// Qt's dialog takes a save path in a folder that does not exist and leaves the failure to the
// write; the path must exist, as in the open dialog, so it is refused here with Qt's own
// message for a missing folder. A typed name without a suffix gets the chosen entry's before
// Qt asks about overwriting, so the question is about the file that will be written; with the
// entry that chooses a folder, a typed folder's name chooses it instead of opening it.
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* owner, const FileDialogRequest& request)
      : QFileDialog(owner), suffixes_(request.suffixes), folderEntry_(request.folderEntry) {}
  void accept() override {
    QStringList files = selectedFiles();
    const qsizetype entry = nameFilters().indexOf(selectedNameFilter());
    if (acceptMode() == AcceptSave && !files.isEmpty() && entry >= 0) {
      const QFileInfo typed(files.first());
      if (folderEntry_ == entry + 1 && typed.isDir()) {
        QDialog::accept();
        return;
      }
      if (!typed.isDir() && static_cast<std::size_t>(entry) < suffixes_.size()) {
        const std::string path = files.first().toStdString();
        const std::string withSuffix =
            AddMissingSuffix(path, suffixes_[static_cast<std::size_t>(entry)]);
        if (withSuffix != path) {
          selectFile(QString::fromStdString(withSuffix));
          files = selectedFiles();
        }
      }
    }
    if (acceptMode() == AcceptSave && !files.isEmpty()) {
      const QFileInfo info(files.first());
      if (!info.isDir() && !info.absoluteDir().exists()) {
        QMessageBox::warning(this, windowTitle(),
                             QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                             "correct directory name was given.")
                                 .arg(info.absolutePath()));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  std::vector<std::string> suffixes_;
  int folderEntry_ = 0;
};

// Qt's dialog names its boxes by labels that are not their buddies, so a screen reader hears
// a box without its caption; these are the names its form gives them.
void LabelDialogBoxes(QFileDialog& dialog) {
  const std::pair<const char*, const char*> pairs[] = {{"lookInLabel", "lookInCombo"},
                                                       {"fileNameLabel", "fileNameEdit"},
                                                       {"fileTypeLabel", "fileTypeCombo"}};
  for (const auto& [label, box] : pairs) {
    auto* caption = dialog.findChild<QLabel*>(label);
    auto* field = dialog.findChild<QWidget*>(box);
    if (caption && field) caption->setBuddy(field);
  }
}

// An entry of the closed file-type list selected through assistive technology (its
// "Toggle" action, or the list's row selection) is taken as a user's choice of it. While the
// list is open the selection follows the mouse, and only a click or Enter chooses.
void TakeEntriesPickedFromOutside(QComboBox* types) {
  QAbstractItemView* view = types->view();
  if (!view || !view->selectionModel()) return;
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, types,
                   [types, view] {
                     if (view->isVisible()) return;
                     const QModelIndexList rows = view->selectionModel()->selectedRows();
                     if (rows.size() != 1) return;
                     const int row = rows.first().row();
                     if (row == types->currentIndex()) return;
                     types->setCurrentIndex(row);
                     emit types->activated(row);
                     emit types->textActivated(types->itemText(row));
                   });
}

std::string RunFileDialog(QWidget* owner, const FileDialogRequest& request, int* chosenFilter) {
  std::unique_ptr<QFileDialog> dialog(NewFileDialog(owner, request));
  if (dialog->exec() != QDialog::Accepted) return {};
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return {};
  const qsizetype filter = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  if (chosenFilter && filter >= 0) *chosenFilter = static_cast<int>(filter) + 1;
  return files.first().toStdString();
}

}  // namespace

QFileDialog* NewFileDialog(QWidget* owner, const FileDialogRequest& request) {
  auto* dialog = new FileDialog(owner, request);
  ConfigureFileDialog(*dialog, request);
  return dialog;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  // Qt's own dialog, not the desktop's: its file list matches the patterns without
  // regard to letter case, as the client's Windows users expect ("*.Wav" finds bell.wav).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(QString::fromStdString(request.title));
  QStringList filters;
  for (const std::string& f : QtNameFilters(request.filter)) filters << QString::fromStdString(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const bool inRange = request.filterIndex >= 1 && request.filterIndex <= filters.size();
    dialog.selectNameFilter(filters.at(inRange ? request.filterIndex - 1 : 0));
  }
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
  LabelDialogBoxes(dialog);
  if (auto* types = dialog.findChild<QComboBox*>("fileTypeCombo"))
    TakeEntriesPickedFromOutside(types);
}

std::string QtDialogs::OpenFile(const FileDialogRequest& request, int* chosenFilter) {
  FileDialogRequest open = request;
  open.save = false;
  return RunFileDialog(owner_, open, chosenFilter);
}

std::string QtDialogs::SaveFile(const FileDialogRequest& request, int* chosenFilter) {
  FileDialogRequest save = request;
  save.save = true;
  return RunFileDialog(owner_, save, chosenFilter);
}
