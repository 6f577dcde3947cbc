// Qt file dialogs behind Dialogs::OpenFile / SaveFile.
#include "common/dialogs.h"

std::string QtDialogs::OpenFile(const FileDialogRequest&) { return {}; }
std::string QtDialogs::SaveFile(const FileDialogRequest&) { return {}; }
