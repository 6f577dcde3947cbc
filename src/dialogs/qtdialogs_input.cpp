// Input box behind Dialogs::InputText: a Qt input dialog with the prompt, the title and the default
// text.
#include <QInputDialog>

#include "common/dialogs.h"
#include "dialogs/cp932input.h"

std::optional<std::string> QtDialogs::InputText(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) {
  QInputDialog box(owner_);
  box.setInputMode(QInputDialog::TextInput);
  box.setWindowTitle(QString::fromStdString(title));
  QString label = QString::fromStdString(prompt);
  label.replace("\r\n", "\n");
  box.setLabelText(label);
  box.setTextValue(QString::fromStdString(defaultText));
  // What is typed here reaches the client's files.
  GuardCp932Input(&box);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}
