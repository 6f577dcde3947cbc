// Text boxes whose values reach CP932 files take no character that CP932 cannot hold: typed,
// pasted, dropped or composed, such a character is refused with a short note at the box.
#pragma once

class QWidget;

// The note shown at the box when a character is refused.
inline constexpr const char* kCp932RefusedNote = "この文字は使えません（Shift_JISにない文字）";

// Guards every line box in root (those of editable lists included, number boxes left to their
// own checks) while it is editable; the window's multi-line boxes are read-only previews. Only what
// the user inserts is checked: text set by the program, undecodable bytes of a loaded value
// included, stays as it is and the box stays editable around it. Boxes guarded before are skipped.
void GuardCp932Input(QWidget* root);
