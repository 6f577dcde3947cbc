// The Qt font dialog behind QtDialogs::ChooseFont, built apart from showing it.
#pragma once
#include <QFontDialog>
#include <memory>

#include "common/dialogs.h"

// The dialog started from the request's face name and size (9 points when the height is 0),
// offering only sizes within the request's limits. A face that is not installed is shown by
// its name while the list selects the family the font database matches for it.
std::unique_ptr<QFontDialog> MakeFontDialog(const FontRequest& request, QWidget* owner);
// What the dialog returns for a chosen font: the height is the character height (negative)
// at 0.75 point per pixel, the size kept within the limits.
FontResponse FontResponseOf(const QFont& chosen, const FontRequest& request);
// The same for what the user chose in a dialog made by MakeFontDialog: while the family is
// still the one it started on, the face name is the request's.
FontResponse FontResponseOf(const QFontDialog& dialog, const FontRequest& request);
// Sizes the dialog's size list shows.
QList<int> OfferedSizes(QFontDialog& dialog);
