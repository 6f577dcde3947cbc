// What screen readers hear for a drop-down list: its name, and its current entry as its value.
#pragma once

namespace pages {

// Qt on Linux names a combo box by its current entry, so the name a reader announces would
// change with every choice and the caption it was given would be lost. After this call every
// combo box is named by its accessible name (or, without one, by its label or frame as Qt
// finds them) and its entry is its value. Installed once, before the first combo box is asked.
void UseNamedComboBoxes();

}  // namespace pages
