// The Qt font dialog behind QtDialogs::ChooseFont, built apart from showing it.
#pragma once
#include <QFontDialog>
#include <memory>

#include "common/dialogs.h"

// The dialog started from the request's face name and size (9 points when the height is 0),
// offering only sizes within the request's limits.
std::unique_ptr<QFontDialog> MakeFontDialog(const FontRequest& request, QWidget* owner);
// What the dialog returns for a chosen font: the height is the character height (negative)
// at 0.75 point per pixel, the size kept within the limits.
FontResponse FontResponseOf(const QFont& chosen, const FontRequest& request);
// Sizes the dialog's size list shows.
QList<int> OfferedSizes(QFontDialog& dialog);
