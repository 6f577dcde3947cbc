// A description of every page control as JSON, and page pictures, for tests and tools/dump.
#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QWidget;
class frmMain;

namespace pages {

// The kind of a control as the description names it: check, button, combo, dropdown, list,
// text, memo, label, frame or panel.
QString ControlKind(const QWidget* w);

// One control: page, objectName, kind, caption or text, tooltip, enabled, visible, checked
// or selected entry, list entries, geometry in its parent and in the window.
QJsonObject DescribeControl(const QWidget* w, int page, const QWidget* window);

// Shows each of the ten pages in turn (as a click on its tab would) and describes every
// named control on it; the bottom bar comes last with page -1. The page shown before is
// shown again at the end.
QJsonArray DumpPages(frmMain& window);

// Renders each page to dir/page<k>.png (k = 0 ... 9); false when a picture cannot be saved.
bool SavePagePictures(frmMain& window, const QString& dir);

// Brings page k (0 ... 9) to the front through the tab strip, the way a user's click does.
void SelectPage(frmMain& window, int page);

}  // namespace pages
