// Page 2 表示(2): the tray icon and the list view styles.
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char DisplayPage2::kKeyboardOrder[] =
    "chkTrayIconToggle,chkStartHide,cmbLvStyle,lstLvStyleEx";

DisplayPage2::DisplayPage2(QWidget* container) : Page(container, 2) {
  Kit k(this);
  QGroupBox* f5 = AddFrame(k.Frame(Indexed("Frame1", 5), U("タスクトレイ"), 2, 58));
  Kit a(f5);
  chkTrayIconToggle = a.Check("chkTrayIconToggle",
                              U("アイコンをクリックすると表示／非表示を切り替える"), 8, 16, 403);
  chkStartHide = a.Check("chkStartHide", U("起動時にウィンドウを表示しない（上選択時） (v0.9.4～)"),
                         24, 36, 387);

  QGroupBox* f6 = AddFrame(k.Frame(Indexed("Frame1", 6), U("リストビュー(v0.76～)"), 62, 220));
  Kit b(f6);
  QLabel* style = b.Label("cmbLvStyle_Label", U("スタイル"), 8, 18, 60);
  cmbLvStyle = b.Combo("cmbLvStyle", 70, 16, 170);
  style->setBuddy(cmbLvStyle);
  lstLvStyleEx = b.CheckList("lstLvStyleEx", 8, 40, 403, 140);
  b.Note("lstLvStyleEx_Note",
         U("※「大きいアイコン」は飽くまでも「出来る」と言うだけで、実用的ではありません"), 8, 184,
         403, 32);
  NameAfter(cmbLvStyle, style->text());
  NameAfter(lstLvStyleEx, f6->title());
}

}  // namespace pages
