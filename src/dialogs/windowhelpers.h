// Small helpers on single controls: drop-down width, list scroll width, digits-only input,
// selection by index.
#pragma once
#include <cstdint>

class QComboBox;
class QListWidget;
class QLineEdit;

// Widens the drop-down list so every entry followed by "■■■" fits in the box's font;
// never narrower than the combo box itself.
void FitDropWidth(QComboBox* box);
// FitDropWidth when the drop-down list next opens, so that a long list is measured only if it
// is ever shown; the entries it has then are the ones measured.
void FitDropWidthOnFirstOpen(QComboBox* box);
// Lets the list scroll horizontally far enough to show its widest entry followed by "■■".
void SetListScrollWidth(QListWidget* list);
// SetListScrollWidth now when the list is on the screen, else when it is next shown, so that a
// list on a page the user never opens is never measured; the entries it has then count.
void SetListScrollWidthWhenShown(QListWidget* list);
// The box takes digits only from the keyboard; text set by the program is not checked.
void SetNumericInput(QLineEdit* box);
// Selects the entry at index, or clears the selection when index is outside the list.
void SetListIndex(QComboBox* box, std::int64_t index);
void SetListIndex(QListWidget* list, std::int64_t index);
