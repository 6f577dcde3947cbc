// Qt file dialogs behind Dialogs::OpenFile / SaveFile.
#include <QFileDialog>
#include <QStringList>

#include "common/dialogs.h"
#include "common/filedialog.h"

namespace {

// Turns a FileDialogRequest into a modal Qt dialog and the answer into one UTF-8 path. OpenFile
// and SaveFile copy the request and set its save flag; RunFileDialog then configures the dialog,
// runs it and returns the first selected file. A cancelled dialog and an empty selection both give
// an empty string.
std::string RunFileDialog(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner);
  ConfigureFileDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : files.first().toStdString();
}

}  // namespace

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  // Qt's own dialog, not the desktop's: its file list matches the patterns without
  // regard to letter case, as the client's Windows users expect ("*.Wav" finds bell.wav).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(QString::fromStdString(request.title));
  QStringList filters;
  for (const std::string& f : QtNameFilters(request.filter)) filters << QString::fromStdString(f);
  // A request without filters keeps Qt's default name filter; first() must not be called on an
  // empty list.
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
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
}

std::string QtDialogs::OpenFile(const FileDialogRequest& request) {
  // The copy lets the method fix the mode itself, whatever save flag the caller left in the
  // request.
  FileDialogRequest open = request;
  open.save = false;
  return RunFileDialog(owner_, open);
}

std::string QtDialogs::SaveFile(const FileDialogRequest& request) {
  FileDialogRequest save = request;
  save.save = true;
  return RunFileDialog(owner_, save);
}
