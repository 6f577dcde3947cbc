// Qt message boxes and the folder dialog behind the Dialogs interface.
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "common/dialogs.h"
#include "dialogs/folderdialog.h"

// Puts the program's message and folder questions to the user through Qt dialogs owned by owner_.
// Message turns a button set into standard buttons, adds wording or extra buttons for the two
// special sets, and translates what was clicked back into a MsgResult. BrowseFolder runs a
// FolderDialog and returns the chosen path, or an empty string when it is cancelled. Both block
// until the user answers.
MsgResult QtDialogs::Message(const std::string& text, const std::string& title, MsgIcon icon,
                             MsgButtons buttons, MsgDefault defaultButton) {
  // Indexed by the value of MsgIcon, so the order must match that enum and a new icon needs an
  // entry here.
  static const QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                             QMessageBox::Information, QMessageBox::Question,
                                             QMessageBox::Warning};
  // Each set's buttons in the order MsgDefault counts them.
  std::vector<QMessageBox::StandardButton> b;
  switch (buttons) {
    case MsgButtons::Ok:
      b = {QMessageBox::Ok};
      break;
    case MsgButtons::OkCancel:
      b = {QMessageBox::Ok, QMessageBox::Cancel};
      break;
    case MsgButtons::YesNo:
      b = {QMessageBox::Yes, QMessageBox::No};
      break;
    case MsgButtons::YesNoCancel:
      b = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
      break;
    case MsgButtons::SaveDiscardCancel:
      // Labelled below as save and do not save, but callers get Yes and No back.
      b = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
      break;
    case MsgButtons::ReloadOverwriteReviewCancel:
      b = {QMessageBox::Cancel};  // the other three are added below
      break;
  }
  QMessageBox::StandardButtons set;
  for (QMessageBox::StandardButton one : b) set |= one;
  QMessageBox box(kIcons[static_cast<int>(icon)], QString::fromStdString(title),
                  QString::fromStdString(text).replace("\r\n", "\n"), set, owner_);
  // A default past the end of the set falls back to the first button: index 2 in a two-button set
  // gives b[0].
  const auto index = static_cast<std::size_t>(defaultButton);
  box.setDefaultButton(index < b.size() ? b[index] : b.front());
  if (buttons == MsgButtons::SaveDiscardCancel) {
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("保存(&S)"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("保存しない(&N)"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    // Enter on the question must not decide for the user: it keeps the window open.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  QAbstractButton* reload = nullptr;
  QAbstractButton* overwrite = nullptr;
  QAbstractButton* review = nullptr;
  if (buttons == MsgButtons::ReloadOverwriteReviewCancel) {
    reload = box.addButton(QString::fromUtf8("再読み込み(&R)"), QMessageBox::AcceptRole);
    overwrite = box.addButton(QString::fromUtf8("上書き(&O)"), QMessageBox::DestructiveRole);
    review = box.addButton(QString::fromUtf8("変更の確認(&D)"), QMessageBox::ActionRole);
    reload->setObjectName("comReload");
    overwrite->setObjectName("comOverwrite");
    review->setObjectName("comReview");
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    // Each of the three acts on the file; only Cancel is safe for a stray Enter.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  const int answer = box.exec();
  // Added buttons have no standard code, so they are told apart by pointer. The null test matters:
  // in the other sets reload, overwrite and review are null, and a null clickedButton() would
  // match them.
  if (box.clickedButton() && box.clickedButton() == reload) return MsgResult::Reload;
  if (box.clickedButton() && box.clickedButton() == overwrite) return MsgResult::Overwrite;
  if (box.clickedButton() && box.clickedButton() == review) return MsgResult::Review;
  switch (answer) {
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
  // The request is const, so a copy takes the fallback reader; a reader the caller set is kept.
  FolderDialogRequest withReader = request;
  if (!withReader.readTyped) withReader.readTyped = readTyped_;
  FolderDialog dialog(withReader, owner_);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.SelectedFolder();
}
