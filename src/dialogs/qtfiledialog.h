// The Qt file dialog that QtDialogs shows for a FileDialogRequest (common/filedialog.h).
#pragma once
#include "common/dialogs.h"

class QFileDialog;
class QWidget;

// Sets up a Qt file dialog for a request: title, filters (the request's one selected, patterns
// matched without regard to letter case), initial file, open (the file must exist) or
// save (asks before overwriting). QtDialogs shows the dialog so prepared.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);
// The dialog QtDialogs shows, so prepared; a save dialog refuses a path in a folder that does
// not exist with Qt's own message, as the open dialog refuses a missing file. The caller owns it.
QFileDialog* NewFileDialog(QWidget* owner, const FileDialogRequest& request);
