// Page 1 表示(1): the two fonts, the date and time pictures and the time zone.
#include <QIcon>

#include "pages/ownpictures.h"
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char DisplayPage1::kKeyboardOrder[] =
    "txtFontName,comFontName,txtFontSize,cmbFontCharset,chkLvFontName,txtLvFontName,"
    "comLvFontName,txtLvFontSize,cmbLvFontCharset,chkDateFormat,comINTL(1),txtDateFormat,"
    "comDateFormat,chkTimeFormat,comINTL(0),txtTimeFormat,comTimeFormat,chkTimeZone,"
    "txtTimeZone,cmbTimezone,comTimeZone";

// Builds three frames from top to bottom and gives the controls their accessible names at the end,
// when all captions exist. The object names passed here are the ones kKeyboardOrder lists, so a
// renamed control has to be renamed there too.
DisplayPage1::DisplayPage1(QWidget* container) : Page(container, 1) {
  Kit k(this);
  // The two font frames share their columns: the labels over the first frame's boxes name
  // the boxes of the second frame as well.
  constexpr int xName = 8, wName = 150, xPick = 160, xSize = 192, wSize = 40, xSet = 240,
                wSet = 171;
  // The last two numbers place the frame: top 2 and height 54 end at 56, and the next frame starts
  // at 58. That one ends at 110 and the third starts at 112, so a changed height moves every frame
  // below it.
  QGroupBox* f2 = AddFrame(k.Frame(Indexed("Frame1", 2), U("フォント"), 2, 54));
  Kit a(f2);
  const QLabel* nameColumn = a.Label("txtFontName_Label", U("フォント名："), xName, 15, 140, 14);
  const QLabel* sizeColumn = a.Label("txtFontSize_Label", U("サイズ："), xSize, 15, 46, 14);
  QLabel* setColumn = a.Label("cmbFontCharset_Label", U("キャラクタセット："), xSet, 15, wSet, 14);
  // The name box ends at 8 + 150 = 158, just before its button at 160. The character set column
  // ends at 240 + 171 = 411, the right edge that the other full-width rows keep as well.
  txtFontName = a.Text("txtFontName", xName, 30, wName);
  comFontName = a.Button("comFontName", "...", xPick, 30, kPickW - 2);
  txtFontSize = a.Text("txtFontSize", xSize, 30, wSize);
  cmbFontCharset = a.Combo("cmbFontCharset", xSet, 30, wSet);
  setColumn->setBuddy(cmbFontCharset);

  QGroupBox* f3 = AddFrame(k.Frame(Indexed("Frame1", 3), QString(), 58, 52));
  Kit b(f3);
  // The frame has no title of its own; this check box heads it, and its text later becomes part of
  // the names of the boxes below.
  chkLvFontName = b.Check(
      "chkLvFontName", U("ListViewとメール表示・編集のヘッダのフォント指定(v0.8.3～)"), 8, 7, 403);
  txtLvFontName = b.Text("txtLvFontName", xName, 27, wName);
  comLvFontName = b.Button("comLvFontName", "...", xPick, 27, kPickW - 2);
  txtLvFontSize = b.Text("txtLvFontSize", xSize, 27, wSize);
  cmbLvFontCharset = b.Combo("cmbLvFontCharset", xSet, 27, wSet);

  QGroupBox* f4 = AddFrame(k.Frame(Indexed("Frame1", 4), U("日時表示 (v0.7.6～)"), 112, 170));
  Kit c(f4);
  const QString intlTip = U("地域設定（コントロールパネル）");
  chkDateFormat = c.Check("chkDateFormat", U("日付フォーマットを設定"), 8, 17, 150);
  // The indexes run against the order on the page: comINTL[1] belongs to the date row and
  // comINTL[0] to the time row further down.
  comINTL[1] = c.Button(Indexed("comINTL", 1), QString(), 160, 16, 22, 21, intlTip);
  txtDateFormat = c.Text("txtDateFormat", 186, 16, 190);
  comDateFormat = c.Button("comDateFormat", "<<", 378, 16, 33);
  // The preview starts under its text box and runs to the right edge, 186 + 225 = 411, below the
  // button as well. It is not in kKeyboardOrder.
  lblDateFormat = c.Preview("lblDateFormat", 186, 38, 225);
  chkTimeFormat = c.Check("chkTimeFormat", U("時間フォーマットを設定"), 8, 59, 150);
  comINTL[0] = c.Button(Indexed("comINTL", 0), QString(), 160, 58, 22, 21, intlTip);
  txtTimeFormat = c.Text("txtTimeFormat", 186, 58, 190);
  comTimeFormat = c.Button("comTimeFormat", "<<", 378, 58, 33);
  lblTimeFormat = c.Preview("lblTimeFormat", 186, 80, 225);
  // comINTL(1) gets comINTL(0)'s picture at start-up.
  comINTL[0]->setIcon(QIcon(LoadOwnPicture(OwnPicture::Computer16)));
  comINTL[0]->setIconSize(QSize(16, 16));
  // Set here although this button has no picture yet, so the one it gets later is drawn at the
  // same size.
  comINTL[1]->setIconSize(QSize(16, 16));
  chkTimeZone = c.Check("chkTimeZone", U("タイムゾーンを設定 (例：+0900)"), 8, 103, 200);
  txtTimeZone = c.Text("txtTimeZone", 210, 102, 64);
  QLabel* zones = c.Label("cmbTimezone_Label", U("地域一覧参考："), 24, 126, 260, 14);
  cmbTimezone = c.Combo("cmbTimezone", 24, 142, 268);
  zones->setBuddy(cmbTimezone);
  const QLabel* system = c.Label("comTimeZone_Label", U("パソコンの設定参考："), 300, 126, 111, 14);
  comTimeZone = c.Button("comTimeZone", U("取得"), 300, 142, 56);

  // Each box is named before the button beside it, and the first frame's boxes before the
  // second's, because later calls refer to the earlier controls.
  NameAfter(txtFontName, nameColumn->text());
  NameBeside(comFontName, txtFontName);
  NameAfter(txtFontSize, sizeColumn->text());
  NameAfter(cmbFontCharset, setColumn->text());
  // The second frame's boxes sit under the first frame's column captions.
  const QString lvFont = chkLvFontName->text();
  // Reads back the accessible name of the first frame's box, so it must run after that box has
  // been named; before that, the column part would be missing. The check box text tells the two
  // font frames apart.
  NameAfter(txtLvFontName, lvFont, txtFontName->accessibleName());
  NameBeside(comLvFontName, txtLvFontName);
  NameAfter(txtLvFontSize, lvFont, txtFontSize->accessibleName());
  NameAfter(cmbLvFontCharset, lvFont, cmbFontCharset->accessibleName());
  NameAfter(txtDateFormat, chkDateFormat->text());
  NameBeside(comINTL[1], txtDateFormat);
  NameBeside(comDateFormat, txtDateFormat);
  NameAfter(txtTimeFormat, chkTimeFormat->text());
  NameBeside(comINTL[0], txtTimeFormat);
  NameBeside(comTimeFormat, txtTimeFormat);
  NameAfter(txtTimeZone, chkTimeZone->text());
  NameAfter(cmbTimezone, zones->text());
  // The button's own text only says that something is fetched, so the caption above it is put into
  // the name too.
  NameAfter(comTimeZone, system->text(), comTimeZone->text());
}

}  // namespace pages
