// The marks on the controls whose values differ from the definition file's defaults, and the
// reset of one value from a marked control's context menu.
#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "pages/pages.h"
#include "settings/settingseditor.h"

class QMenu;

class DefaultMarks : public QObject {
 public:
  using ControlPart = SettingsEditor::ControlPart;
  // definitionFilePath is read at each use: start-up sets it after the window is built.
  DefaultMarks(const pages::Pages& pages, SettingsEditor& editor,
               const std::string& definitionFilePath, QObject* parent);

  // On: marks the differing controls and follows every change of a setting control until
  // turned off. Off: no mark, no overlay and no watch remains.
  void SetOn(bool on);
  bool IsOn() const { return watch_ != nullptr; }
  // The marked control parts, in catalogue order.
  const std::vector<ControlPart>& Marked() const { return marked_; }
  // The context menu of a marked part with its "標準に戻す"; nullptr for an unmarked part.
  // The caller owns the menu.
  QMenu* MenuFor(ControlPart part);
  // The tooltip of a marked part, "標準値: " and the default as the control shows it; empty
  // for an unmarked part.
  QString ToolTipFor(ControlPart part) const;
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch();
  void ScheduleRefresh();
  bool ShowToolTip(QObject* watched, QEvent* event);

  pages::Pages pages_;
  SettingsEditor& editor_;
  const std::string& definitionFilePath_;
  QObject* watch_ = nullptr;  // parent of the connections made while on
  std::vector<ControlPart> marked_;
  std::array<QPointer<QWidget>, pages::kPageCount> overlays_{};
  QHash<QObject*, QWidget*> controlOf_;  // a watched widget (a list's viewport) -> its control
  bool refreshPending_ = false;
};
