// Qt message boxes and the folder dialog behind the Dialogs interface.
#include <QMessageBox>
#include <QPushButton>

#include "common/dialogs.h"
#include "common/folderdialog.h"

MsgResult QtDialogs::Message(const std::string& text, const std::string& title, MsgIcon icon,
                             MsgButtons buttons) {
  // The icon's numeric value indexes this table, so its order must follow MsgIcon's, and a value
  // past the last entry would read outside it.
  static const QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                             QMessageBox::Information, QMessageBox::Question,
                                             QMessageBox::Warning};
  QMessageBox::StandardButtons b = QMessageBox::Ok;
  switch (buttons) {
    case MsgButtons::Ok:
      b = QMessageBox::Ok;
      break;
    case MsgButtons::OkCancel:
      b = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case MsgButtons::YesNo:
      b = QMessageBox::Yes | QMessageBox::No;
      break;
    // Both kinds share the same three buttons and differ only in labels, default and Escape
    // button, so a caller gets Yes for save and No for discard.
    case MsgButtons::YesNoCancel:
    case MsgButtons::SaveDiscardCancel:
      b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  // ExpandEscapes turns \n into CR LF; each pair becomes one line feed here, while a lone CR
  // stays.
  QMessageBox box(kIcons[static_cast<int>(icon)], QString::fromStdString(title),
                  QString::fromStdString(text).replace("\r\n", "\n"), b, owner_);
  if (buttons == MsgButtons::SaveDiscardCancel) {
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("保存"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("保存しない"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    // Enter on the question must not decide for the user: it keeps the window open.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  // exec() blocks until the box closes and returns the standard button, so the relabelled ones
  // need no cases of their own; whatever is not Yes, No or OK counts as Cancel.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    case QMessageBox::Ok:
      return MsgResult::Ok;
    default:
      return MsgResult::Cancel;
  }
}

std::string QtDialogs::BrowseFolder(const FolderDialogRequest& request) {
  FolderDialog dialog(request, owner_);
  // A dialog that was not accepted gives "", whatever folder was selected in it.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.SelectedFolder();
}
