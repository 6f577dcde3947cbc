// cTabStrip: a multi-row tab strip hosted by a borderless panel, raising Click after a user's
// change.
#pragma once
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class TabStripWindow;

class cTabStrip : public QObject {
  Q_OBJECT
 public:
  explicit cTabStrip(QObject* parent = nullptr);
  ~cTabStrip() override;

  // Creation settings; they take effect when a host is attached.
  void SetStyle(int style) { style_ = style; }  // 0 tabs, 1 buttons, 2 flat buttons
  void SetHotTracking(bool on) { hotTracking_ = on; }
  void SetMultiRow(bool on) { multiRow_ = on; }
  // 2: every tab as wide as the widest; 0 and 1 add nothing.
  void SetTabWidthStyle(int style) { tabWidthStyle_ = style; }
  // Accepted and ignored: tabs are always laid out at the top, one selected at a time,
  // without separators, and the tab style has no effect.
  void SetMultiSelect(bool) {}
  void SetPlacement(int) {}
  void SetSeparators(bool) {}
  void SetTabStyle(int) {}

  // Attaches to the host (replacing an earlier tab window) and creates the tab window over
  // the whole host, in the host's font. The host's focus passes on to the tab window. The
  // page keys (Ctrl+Tab, Ctrl+PgDn, Ctrl+Shift+Tab, Ctrl+PgUp) work anywhere in the host's
  // window, and assistive technology sees a page tab list with one named tab per page.
  void SetPictureBox(QWidget* host);

  void DeselectAll();
  // Inserts a tab before index (clamped to the count) and returns the new tab's index.
  int TabsAdd(int index, const QString& caption);
  int TabsCount() const;
  // 1-based; 0 when no tab is selected. Setting raises no event; an index outside 1 ... count
  // changes nothing.
  int SelectedItem() const { return selected_ + 1; }
  void SetSelectedItem(int item);
  // Moves the selection by step tabs, wrapping around, as a user's change (raises Click).
  void StepSelection(int step);

  // The display area below the tabs in the host's container coordinates, as last computed.
  double ClientLeft() const { return clientLeft_; }
  double ClientTop() const { return clientTop_; }
  double ClientWidth() const { return clientWidth_; }
  double ClientHeight() const { return clientHeight_; }

  // Layout as drawn, for tests and the dump: rows of tabs and each tab's rectangle in the
  // tab window's coordinates.
  int RowCount() const { return rows_; }
  QRect TabRect(int index) const;
  QString TabCaption(int index) const;
  // A mark painted in a tab beside its caption (a page with unsaved edits). The caption and
  // the layout stay as they are, so nothing moves when the mark comes or goes.
  void SetTabMarked(int index, bool marked);
  bool TabMarked(int index) const;

 signals:
  // The selection is about to change; the value left in cancel is not used.
  void BeforeClick(bool& cancel);
  // The selection has changed through the user (mouse or keyboard).
  void Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TabStripWindow;
  struct Tab {
    QString caption;
    QRect rect;
    int row = 0;
    int captionWidth = -1;  // in measuredFont_; -1 until measured
    bool marked = false;
  };
  void UserSelect(int index);
  void NotifySelection();
  void Layout();
  void ComputeDisplayArea();
  void ReleaseWindow();
  // The tab at a 0-based index the caller has checked (indices are ints, as Qt's are).
  const Tab& TabAt(int index) const { return tabs_[static_cast<std::size_t>(index)]; }

  int style_ = 0;
  bool hotTracking_ = false;
  bool multiRow_ = false;
  int tabWidthStyle_ = 0;

  QPointer<QWidget> host_;
  QPointer<TabStripWindow> window_;
  std::vector<Tab> tabs_;
  QFont measuredFont_;  // the font the captions' widths were measured in
  int selected_ = -1;
  int rows_ = 0;
  int rowHeight_ = 0;
  bool dispatching_ = false;
  double clientLeft_ = 0, clientTop_ = 0, clientWidth_ = 0, clientHeight_ = 0;
};
