// Describing the page controls as JSON and rendering the pages to pictures.
#include "dump/pages_dump.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs/controls.h"
#include "shell/frmmain.h"
#include "widgets/tabstrip.h"

namespace pages {
namespace {

// The order is x, y, width, height: a 75 by 23 button at (8, 16) becomes [8, 16, 75, 23].
QJsonArray Rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Looks only at the window's direct children and gives null when none matches, which the callers
// test for.
cTabStrip* Strip(const frmMain& window) {
  return window.findChild<cTabStrip*>("clsTabStrip", Qt::FindDirectChildrenOnly);
}

}  // namespace

// The casts also accept subclasses, so a derived control gets the kind of its Qt base. Whatever
// matches none of them, such as a radio button, is a "panel".
QString ControlKind(const QWidget* w) {
  if (qobject_cast<const QCheckBox*>(w)) return "check";
  if (qobject_cast<const QPushButton*>(w)) return "button";
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable() ? "combo" : "dropdown";
  if (qobject_cast<const QListWidget*>(w)) return "list";
  if (qobject_cast<const QLineEdit*>(w)) return "text";
  if (qobject_cast<const QPlainTextEdit*>(w)) return "memo";
  if (qobject_cast<const QLabel*>(w)) return "label";
  if (qobject_cast<const QGroupBox*>(w)) return "frame";
  return "panel";
}

// Keys that do not apply to the widget's class are left out, not written as empty values.
QJsonObject DescribeControl(const QWidget* w, int page, const QWidget* window) {
  QJsonObject o;
  o["page"] = page;
  o["objectName"] = w->objectName();
  o["kind"] = ControlKind(w);
  // This covers check boxes and push buttons alike; the text keeps its "&" shortcut marks.
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) o["caption"] = b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) o["caption"] = l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) o["caption"] = g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) o["text"] = e->text();
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) o["text"] = m->toPlainText();
  o["tooltip"] = w->toolTip();
  o["enabled"] = w->isEnabled();
  // Visible on its page, whichever page is in front.
  const QWidget* panel = w;
  // Climbs to the ancestor directly below picMainTable, or to the topmost widget when there is no
  // such parent, as can happen outside the pages.
  while (panel->parentWidget() && panel->parentWidget()->objectName() != "picMainTable")
    panel = panel->parentWidget();
  // Hiding the panel itself does not count, only hiding something below it. A check box in a shown
  // frame on a page at the back is visible; in a hidden frame it is not.
  o["visible"] = !w->isHidden() && w->isVisibleTo(panel);
  if (auto* c = qobject_cast<const QCheckBox*>(w)) o["checked"] = c->isChecked();
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    // The index is -1 when nothing is selected, and so is the list's current row below.
    o["selected"] = c->currentIndex();
    if (c->isEditable()) o["text"] = c->currentText();
    QJsonArray entries;
    for (int i = 0; i < c->count(); ++i) entries.append(c->itemText(i));
    o["entries"] = entries;
  }
  if (auto* l = qobject_cast<const QListWidget*>(w)) {
    o["selected"] = l->currentRow();
    QJsonArray entries;
    for (int i = 0; i < l->count(); ++i) {
      const QListWidgetItem* item = l->item(i);
      QJsonObject e;
      e["text"] = item->text();
      // Only entries with a check box get this key; a partly checked one is reported as false.
      if (item->flags() & Qt::ItemIsUserCheckable) e["checked"] = item->checkState() == Qt::Checked;
      entries.append(e);
    }
    o["entries"] = entries;
  }
  o["geometry"] = Rect(w->geometry());
  // The window must be an ancestor of the control. A control at (8, 16) in a panel at (100, 40) of
  // the window starts at (108, 56).
  o["windowRect"] = Rect(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
  return o;
}

void SelectPage(frmMain& window, int page) {
  cTabStrip* strip = Strip(window);
  if (!strip) return;
  // Pages count from 0 and strip items from 1, so page 3 is item 4.
  strip->SetSelectedItem(page + 1);
  window.ShowPage();
}

QJsonArray DumpPages(frmMain& window) {
  QJsonArray all;
  window.CompleteDeferredParts();  // every control as it is when shown
  cTabStrip* strip = Strip(window);
  // Read before the loop changes the selection. 0 means there is nothing to restore, since items
  // start at 1.
  const int before = strip ? strip->SelectedItem() : 0;
  // Leaves out unnamed widgets and the helpers Qt itself creates, such as
  // "qt_scrollarea_viewport".
  auto named = [](const QWidget* w) {
    return !w->objectName().isEmpty() && !w->objectName().startsWith("qt_");
  };
  for (int page = 0; page < kPageCount; ++page) {
    SelectPage(window, page);
    QWidget* panel = window.pages.page(page);
    all.append(DescribeControl(panel, page, &window));
    // The search goes through all levels, so controls inside frames are found too.
    for (const QWidget* w : panel->findChildren<QWidget*>())
      if (named(w)) all.append(DescribeControl(w, page, &window));
  }
  for (const QWidget* w : window.bar->findChildren<QWidget*>())
    if (named(w)) all.append(DescribeControl(w, -1, &window));
  if (QWidget* host = window.pages.tabHost) {
    QJsonObject o = DescribeControl(host, -1, &window);
    // Replaces the kind that DescribeControl derived from the widget's class.
    o["kind"] = "tabstrip";
    if (strip) {
      QJsonArray tabs;
      for (int i = 0; i < strip->TabsCount(); ++i) tabs.append(strip->TabCaption(i));
      o["entries"] = tabs;
      // The loop has left the last page selected, so the saved item is reported. It counts from 1,
      // unlike "page".
      o["selected"] = before;
      o["rows"] = strip->RowCount();
      o["client"] = QJsonArray{strip->ClientLeft(), strip->ClientTop(), strip->ClientWidth(),
                               strip->ClientHeight()};
    }
    all.append(o);
  }
  if (strip && before > 0) {
    strip->SetSelectedItem(before);
    window.ShowPage();
  }
  return all;
}

bool SavePagePictures(frmMain& window, const QString& dir) {
  bool ok = true;
  for (int page = 0; page < kPageCount; ++page) {
    SelectPage(window, page);
    // Takes the whole window, not just the page's panel. The last page stays in front afterwards.
    const QPixmap picture = window.grab();
    // The save stands before "&& ok" so that one failure does not skip the pictures of later
    // pages.
    ok = picture.save(dir + "/page" + QString::number(page) + ".png", "PNG") && ok;
  }
  return ok;
}

}  // namespace pages
