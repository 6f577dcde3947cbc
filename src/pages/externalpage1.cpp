// Page 4 外部(1): the external viewer.
#include <QPalette>

#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char ExternalPage1::kKeyboardOrder[] =
    "chkViewApp,txtViewApp,comViewApp,chkViewAppCmdLine,txtViewAppCmdLine,"
    "txtViewFileSuffix,txtViewFileHeader,comViewFileHeader,chkDefViewApp,chkViewAppClose";

ExternalPage1::ExternalPage1(QWidget* container) : Page(container, 4) {
  Kit k(this);
  // One frame fills the page: 2 + 280 = 282 of the 283 available.
  QGroupBox* f9 = AddFrame(k.Frame(Indexed("Frame1", 9), QString(), 2, 280));
  Kit a(f9);
  chkViewApp = a.Check("chkViewApp", U("外部ビューア指定"), 8, 8, 200);
  const QLabel* path = a.Label("txtViewApp_Label", U("アプリケーションパス"), 24, 30, 110);
  txtViewApp = a.Text("txtViewApp", 136, 28, 243);
  // The right edge is 383 + 28 = 411, the same as the other rows that reach the right side.
  comViewApp = a.Button("comViewApp", "...", 383, 28, kPickW);
  // The "%1" is shown to the user as it stands; U only converts the text and replaces nothing.
  chkViewAppCmdLine =
      a.Check("chkViewAppCmdLine", U("コマンドライン %1 で渡すファイル名を指定 >>"), 24, 53, 262);
  txtViewAppCmdLine = a.Text("txtViewAppCmdLine", 290, 52, 121);
  const QLabel* suffix =
      a.Label("txtViewFileSuffix_Label", U("外部ビューアに渡すファイル名の拡張子(v0.8.2～) >>"), 24,
              78, 286);
  txtViewFileSuffix = a.Text("txtViewFileSuffix", 316, 76, 95);
  const QLabel* header = a.Label("txtViewFileHeader_Label",
                                 U("外部ビューアに渡すファイルのヘッダ(v0.8.3～)"), 24, 102, 387);
  txtViewFileHeader = a.Text("txtViewFileHeader", 24, 120, 351);
  comViewFileHeader = a.Button("comViewFileHeader", "<<", 378, 120, 33);
  const QLabel* example = a.Label("txtViewFileHeaderPre_Label", U("例）"), 24, 146, 28);
  // Kept as a local of the full type for the settings below and then stored in the member; both
  // point to the same widget.
  QPlainTextEdit* pre = a.Memo("txtViewFileHeaderPre", 54, 144, 357, 82);
  pre->setReadOnly(true);
  // Each header line stays on one row, so a long one is reached by scrolling sideways instead of
  // looking like two headers.
  pre->setLineWrapMode(QPlainTextEdit::NoWrap);
  // With both bars always shown, the visible text area keeps its size whatever the length of the
  // text.
  pre->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pre->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The palette is copied, changed and set again, since palette() gives read access only. Base is
  // the background of the text area; the button colour marks it as not editable, as Kit::Preview
  // does.
  QPalette pal = pre->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  pre->setPalette(pal);
  txtViewFileHeaderPre = pre;
  chkDefViewApp = a.Check("chkDefViewApp", U("外部ビューアをデフォルトにする"), 8, 234, 403);
  chkViewAppClose = a.Check("chkViewAppClose",
                            U("外部ビューアを表示するときに内部ビューアを閉じる"), 8, 255, 403);

  // The path label alone does not say which program is meant, so the check box caption goes in
  // front of it.
  NameAfter(txtViewApp, chkViewApp->text(), path->text());
  NameBeside(comViewApp, txtViewApp);
  NameAfter(txtViewAppCmdLine, chkViewAppCmdLine->text());
  NameAfter(txtViewFileSuffix, suffix->text());
  NameAfter(txtViewFileHeader, header->text());
  NameBeside(comViewFileHeader, txtViewFileHeader);
  // NameAfter cleans only the caption, not the detail, so the closing bracket of "例）" is cut off
  // here and the name ends in "例".
  NameAfter(pre, header->text(), example->text().chopped(1));
}

}  // namespace pages
