// The information page (page 9): version lines, the four link rows, the Online Check button and the
// edge around the panel.
#pragma once
#include <QObject>
#include <QWidget>
#include <functional>
#include <string>

#include "common/dialogs.h"
#include "common/target.h"
#include "pages/pages.h"

class frmVerCheck;

// Kinds of drawn edges, as bits of an outer and an inner line; the four kinds made of two
// lines are 2 pixels thick, the others 1.
enum EdgeKind : int {
  BDR_RAISEDOUTER = 1,
  BDR_SUNKENOUTER = 2,
  BDR_RAISEDINNER = 4,
  BDR_SUNKENINNER = 8,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
  EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
  EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};

// Frames control with the edge, drawn on its container around the control's rectangle grown
// by the edge's thickness. The edge is a widget of its own below the control, so it is kept
// across repaints. Drawing again replaces the previous edge.
void DrawPanelEdge(QWidget* control, EdgeKind kind);

inline constexpr const char* kTaviVersion = "0.9.4";
inline constexpr const char* kTaviQVersion = "0.4.2";
// The four link rows: the tool's page, the author's e-mail address, the two clients' pages.
inline constexpr const char* kLinkAddresses[4] = {
    "http://www.tavicust.example/", "author@tavicust.example", "http://www.tavi-mail.example/",
    "http://www.taviq.example/"};

class InfoPage : public QObject {
  Q_OBJECT
 public:
  // Works on the controls of page 9. owner is the main window (the dialog's parent); own and
  // toolVersion are the window's, so a proxy change lasts while the tool runs.
  InfoPage(QWidget* owner, const pages::VersionPage& page, Dialogs& dialogs, OwnSettings& own,
           std::string toolVersion);

  // Start-up: the version texts, the addresses, tooltips, pointers and pictures of the link
  // rows, the main window's icon and the edge around the panel.
  void Fill();
  // Opens the address of a link row; row 1 is the e-mail address.
  void OpenLink(int row);
  void cmdOLCheck_Click();

  // Shows the version check dialog; tests replace it so no modal dialog runs.
  std::function<void(frmVerCheck&)> showDialog;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* owner_;
  const pages::VersionPage& page_;
  Dialogs& dialogs_;
  OwnSettings& own_;
  std::string toolVersion_;
};
