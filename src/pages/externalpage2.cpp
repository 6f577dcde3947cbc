// Page 5 外部(2): the external editor and the URL program.
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char ExternalPage2::kKeyboardOrder[] =
    "chkEditApp,txtEditApp,comEditApp,chkEditAppCmdLine,txtEditAppCmdLine,"
    "txtEditFileSuffix,chkDefEditApp,chkURLApp,txtURLApp,comURLApp";

ExternalPage2::ExternalPage2(QWidget* container) : Page(container, 5) {
  Kit k(this);
  QGroupBox* f10 = AddFrame(k.Frame(Indexed("Frame1", 10), QString(), 2, 146));
  Kit a(f10);
  chkEditApp = a.Check("chkEditApp", U("外部エディタ指定"), 8, 8, 200);
  const QLabel* editPath = a.Label("txtEditApp_Label", U("アプリケーションパス"), 24, 30, 110);
  txtEditApp = a.Text("txtEditApp", 136, 28, 243);
  comEditApp = a.Button("comEditApp", "...", 383, 28, kPickW);
  // The arrow of this caption points down at its text box.
  chkEditAppCmdLine =
      a.Check("chkEditAppCmdLine", U("↓コマンドライン %1 で渡すファイル名を指定"), 24, 53, 387);
  txtEditAppCmdLine = a.Text("txtEditAppCmdLine", 40, 72, 371);
  const QLabel* suffix = a.Label("txtEditFileSuffix_Label",
                                 U("外部エディタに渡すファイル名の拡張子(v0.8.2～)"), 24, 98, 288);
  txtEditFileSuffix = a.Text("txtEditFileSuffix", 316, 96, 95);
  chkDefEditApp = a.Check("chkDefEditApp", U("外部エディタをデフォルトにする"), 8, 121, 403);

  QGroupBox* f11 = AddFrame(k.Frame(Indexed("Frame1", 11), QString(), 152, 56));
  Kit b(f11);
  chkURLApp = b.Check("chkURLApp", U("URLを処理するアプリケーションを指定する"), 8, 8, 403);
  const QLabel* urlPath = b.Label("txtURLApp_Label", U("アプリケーションパス"), 24, 30, 110);
  txtURLApp = b.Text("txtURLApp", 136, 28, 243);
  comURLApp = b.Button("comURLApp", "...", 383, 28, kPickW);

  NameAfter(txtEditApp, chkEditApp->text(), editPath->text());
  NameBeside(comEditApp, txtEditApp);
  NameAfter(txtEditAppCmdLine, chkEditAppCmdLine->text());
  NameAfter(txtEditFileSuffix, suffix->text());
  NameAfter(txtURLApp, chkURLApp->text(), urlPath->text());
  NameBeside(comURLApp, txtURLApp);
}

}  // namespace pages
