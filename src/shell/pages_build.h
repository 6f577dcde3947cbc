// The ten pages of the main window: their tab captions and the building of every page control.
#pragma once
#include <QString>

class QComboBox;
class QWidget;

namespace pages {

inline constexpr int kPageCount = 10;
inline constexpr int kFrameCount = 17;

// Caption of the tab that shows page k.
QString TabCaption(int page);

// Builds the tab strip host TabStrip1, the page container picMainTable with picTable(0) ...
// picTable(9), the frames Frame1(0) ... Frame1(16) and every control of every page, as
// children of window. Lists and combo boxes are left empty unless their entries are fixed
// ("Tavi", "TaviQ" of cmbMail and cmbApps, which are handed back).
void BuildAllPages(QWidget* window, QComboBox*& cmbMail, QComboBox*& cmbApps);

}  // namespace pages
