// Every control of the ten pages, with its objectName, caption, label, tooltip and designed place.
#include "shell/pages_build.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include "shell/pages_kit.h"

namespace pages {
namespace {

// Builds the window's ten pages from fixed coordinates. BuildAllPages makes the tab strip host and
// the container, then calls one builder per page through a table; each builder places controls
// with a Kit on the page and further Kits on its frames, whose coordinates count from that frame.
// Other code finds the controls by object name, so a changed name breaks the link to it. Only the
// combo boxes of OtherPage are handed back directly.
QString U(const char* text) { return QString::fromUtf8(text); }

// The order must match the builders table in BuildAllPages, as both are read with the same page
// index.
const char* const kTabCaptions[kPageCount] = {
    "ファイル", "表示(1)",  "表示(2)",          "送受信", "外部(1)",
    "外部(2)",  "文字処理", "Tavi-Qオリジナル", "その他", "バージョン情報",
};

// The "..." and "♪" buttons beside a path box.
constexpr int kPickW = 28;

// Frames are stacked by top and height: the first covers 2 to 182, the second starts at 184.
// Inside a frame the rows end at x 411, for example a text box from 24 to 379, a gap of 4, and a
// button of 28 from 383. Keep that sum when changing a width.
void FilePage(QWidget* page) {
  Kit k(page);
  QGroupBox* f0 = k.Frame(Indexed("Frame1", 0), U("保存箱、送信箱関係"), 2, 180);
  Kit a(f0);
  a.CheckList("lstSave", 8, 16, 403, 72);
  a.Label("cmbLvDefSelectPos_Label", U("未読が無い場合の選択位置(v0.8.4～)"), 8, 94, 228);
  a.Combo("cmbLvDefSelectPos", 240, 92, 171);
  a.Label("cmbLvAutoSort_Label", U("自動ソート方法(v0.8.4～)"), 8, 116, 228);
  a.Combo("cmbLvAutoSort", 240, 114, 171);
  a.Check("chkDataFileDir", U("データ保存先ディレクトリを指定"), 8, 136, 300);
  a.Text("txtDataFileDir", 24, 155, 355);
  a.Button("comDataFileDir", "...", 383, 155, kPickW);

  QGroupBox* f1 = k.Frame(Indexed("Frame1", 1), U("Wavファイル"), 184, 98);
  Kit b(f1);
  b.Check("chkNewMailSoundFile", U("メール到着時に鳴らすwavファイルを指定"), 8, 16, 395);
  b.Text("txtNewMailSoundFile", 24, 34, 323);
  b.Button("comNewMailSoundFile", "...", 351, 34, kPickW);
  b.Button("comNewMailSoundFile_P", U("♪"), 383, 34, kPickW);
  b.Check("chkExecEndSoundFile", U("実行終了時に鳴らすwavファイルを指定"), 8, 56, 395);
  b.Text("txtExecEndSoundFile", 24, 74, 323);
  b.Button("comExecEndSoundFile", "...", 351, 74, kPickW);
  b.Button("comExecEndSoundFile_P", U("♪"), 383, 74, kPickW);
}

// The columns must not overlap: name 8 to 158, button 160 to 186, size 192 to 232, character set
// 240 to 411. The button is 2 pixels narrower than kPickW to fit in.
void DisplayPage1(QWidget* page) {
  Kit k(page);
  // The two font frames share their columns: the labels over the first frame's boxes name
  // the boxes of the second frame as well.
  constexpr int xName = 8, wName = 150, xPick = 160, xSize = 192, wSize = 40, xSet = 240,
                wSet = 171;
  QGroupBox* f2 = k.Frame(Indexed("Frame1", 2), U("フォント"), 2, 54);
  Kit a(f2);
  a.Label("txtFontName_Label", U("フォント名："), xName, 15, 140, 14);
  a.Label("txtFontSize_Label", U("サイズ："), xSize, 15, 46, 14);
  a.Label("cmbFontCharset_Label", U("キャラクタセット："), xSet, 15, wSet, 14);
  a.Text("txtFontName", xName, 30, wName);
  a.Button("comFontName", "...", xPick, 30, kPickW - 2);
  a.Text("txtFontSize", xSize, 30, wSize);
  a.Combo("cmbFontCharset", xSet, 30, wSet);

  QGroupBox* f3 = k.Frame(Indexed("Frame1", 3), QString(), 58, 52);
  Kit b(f3);
  b.Check("chkLvFontName", U("ListViewとメール表示・編集のヘッダのフォント指定(v0.8.3～)"), 8, 7,
          403);
  b.Text("txtLvFontName", xName, 27, wName);
  b.Button("comLvFontName", "...", xPick, 27, kPickW - 2);
  b.Text("txtLvFontSize", xSize, 27, wSize);
  b.Combo("cmbLvFontCharset", xSet, 27, wSet);

  QGroupBox* f4 = k.Frame(Indexed("Frame1", 4), U("日時表示 (v0.7.6～)"), 112, 170);
  Kit c(f4);
  const QString intlTip = U("地域設定（コントロールパネル）");
  c.Check("chkDateFormat", U("日付フォーマットを設定"), 8, 17, 150);
  QPushButton* intl1 = c.Button(Indexed("comINTL", 1), QString(), 160, 16, 22, 21, intlTip);
  c.Text("txtDateFormat", 186, 16, 190);
  c.Button("comDateFormat", "<<", 378, 16, 33);
  c.Preview("lblDateFormat", 186, 38, 225);
  c.Check("chkTimeFormat", U("時間フォーマットを設定"), 8, 59, 150);
  QPushButton* intl0 = c.Button(Indexed("comINTL", 0), QString(), 160, 58, 22, 21, intlTip);
  c.Text("txtTimeFormat", 186, 58, 190);
  c.Button("comTimeFormat", "<<", 378, 58, 33);
  c.Preview("lblTimeFormat", 186, 80, 225);
  // comINTL(1) gets comINTL(0)'s picture at start-up.
  intl0->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
  intl0->setIconSize(QSize(16, 16));
  // Sized here although it has no picture yet, so that both buttons show theirs at 16 by 16 once
  // it is set.
  intl1->setIconSize(QSize(16, 16));
  c.Check("chkTimeZone", U("タイムゾーンを設定 (例：+0900)"), 8, 103, 200);
  c.Text("txtTimeZone", 210, 102, 64);
  c.Label("cmbTimezone_Label", U("地域一覧参考："), 24, 126, 260, 14);
  c.Combo("cmbTimezone", 24, 142, 268);
  c.Label("comTimeZone_Label", U("パソコンの設定参考："), 300, 126, 111, 14);
  c.Button("comTimeZone", U("取得"), 300, 142, 56);
}

// The second check box is indented because its caption makes it depend on the first. Nothing here
// disables it when the first is off.
void DisplayPage2(QWidget* page) {
  Kit k(page);
  QGroupBox* f5 = k.Frame(Indexed("Frame1", 5), U("タスクトレイ"), 2, 58);
  Kit a(f5);
  a.Check("chkTrayIconToggle", U("アイコンをクリックすると表示／非表示を切り替える"), 8, 16, 403);
  a.Check("chkStartHide", U("起動時にウィンドウを表示しない（上選択時） (v0.9.4～)"), 24, 36, 387);

  QGroupBox* f6 = k.Frame(Indexed("Frame1", 6), U("リストビュー(v0.76～)"), 62, 220);
  Kit b(f6);
  b.Label("cmbLvStyle_Label", U("スタイル"), 8, 18, 60);
  b.Combo("cmbLvStyle", 70, 16, 170);
  b.CheckList("lstLvStyleEx", 8, 40, 403, 140);
  b.Note("lstLvStyleEx_Note",
         U("※「大きいアイコン」は飽くまでも「出来る」と言うだけで、実用的ではありません"), 8, 184,
         403, 32);
}

// The list sits in a frame that ends at y 142; the rows below it are placed on the page itself, so
// they use k and not a. Within a row, labels sit 2 pixels and check boxes 1 pixel below y, to line
// up with the text in the field.
void SendReceivePage(QWidget* page) {
  Kit k(page);
  QGroupBox* f8 = k.Frame(Indexed("Frame1", 8), U("送受信関係"), 2, 140);
  Kit a(f8);
  a.CheckList("lstMail", 8, 16, 403, 118);

  // The loose controls below the frame: a caption on the left, its field on the right.
  constexpr int xField = 274, wField = 137, wCaption = 264;
  int y = 146;
  k.Check("chkSendHelo", U("SMTPの HELO に付加する文字列を指定  >>"), 8, y + 1, wCaption);
  k.Text("txtSendHelo", xField, y, wField);
  y += 22;
  k.Check("chkReSubject", U("返信時のSubjectに付加する文字列を指定 >>"), 8, y + 1, wCaption);
  k.Text("txtReSubject", xField, y, wField);
  y += 22;
  // This list's entries are longer than the fields beside it, so it starts a little earlier.
  k.Label("cmbPopBeforeSmtpIsLoginOnly_Label", U("POP before SMTP 使用時の認証方法 >>"), 8, y + 2,
          248);
  k.Combo("cmbPopBeforeSmtpIsLoginOnly", 258, y, 153);
  y += 22;
  k.Label("txtPopBeforeSmtpWait_Label", U("POP before SMTP で認証後の待ち時間 >>"), 8, y + 2,
          wCaption);
  k.Text("txtPopBeforeSmtpWait", xField, y, 60);
  k.Label("txtPopBeforeSmtpWait_Unit", "ms", xField + 64, y + 2, 30);
  // The larger step sets the settings per account apart: the rows above lie at 146, 168, 190 and
  // 212, these two at 238 and 260.
  y += 26;
  k.Label("cmbAccount_Label", U("アカウント毎設定："), 8, y + 2, 110);
  k.Combo("cmbAccount", 120, y, 291);
  y += 22;
  k.Check("chkReplyTo", U("指定されていない場合に付加する Reply-To >>"), 8, y + 1, 270);
  k.Text("txtReplyTo", 280, y, 131);
}

// The frame has no caption; its first check box at y 8 serves as the heading, and the fields that
// belong to it are indented to x 24.
void ExternalPage1(QWidget* page) {
  Kit k(page);
  QGroupBox* f9 = k.Frame(Indexed("Frame1", 9), QString(), 2, 280);
  Kit a(f9);
  a.Check("chkViewApp", U("外部ビューア指定"), 8, 8, 200);
  a.Label("txtViewApp_Label", U("アプリケーションパス"), 24, 30, 110);
  a.Text("txtViewApp", 136, 28, 243);
  a.Button("comViewApp", "...", 383, 28, kPickW);
  a.Check("chkViewAppCmdLine", U("コマンドライン %1 で渡すファイル名を指定 >>"), 24, 53, 262);
  a.Text("txtViewAppCmdLine", 290, 52, 121);
  a.Label("txtViewFileSuffix_Label", U("外部ビューアに渡すファイル名の拡張子(v0.8.2～) >>"), 24, 78,
          286);
  a.Text("txtViewFileSuffix", 316, 76, 95);
  a.Label("txtViewFileHeader_Label", U("外部ビューアに渡すファイルのヘッダ(v0.8.3～)"), 24, 102,
          387);
  a.Text("txtViewFileHeader", 24, 120, 351);
  a.Button("comViewFileHeader", "<<", 378, 120, 33);
  a.Label("txtViewFileHeaderPre_Label", U("例）"), 24, 146, 28);
  // This box only shows an example, so it is read-only and takes the button colour as its
  // background. Without wrapping, each header line stays on one line, and scroll bars that are
  // always on keep the visible area the same size whatever the text.
  QPlainTextEdit* pre = a.Memo("txtViewFileHeaderPre", 54, 144, 357, 82);
  pre->setReadOnly(true);
  pre->setLineWrapMode(QPlainTextEdit::NoWrap);
  pre->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pre->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pal = pre->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  pre->setPalette(pal);
  a.Check("chkDefViewApp", U("外部ビューアをデフォルトにする"), 8, 234, 403);
  a.Check("chkViewAppClose", U("外部ビューアを表示するときに内部ビューアを閉じる"), 8, 255, 403);
}

// Uses the same columns as ExternalPage1 for paths (136), buttons (383) and suffixes (316), so the
// two pages look alike when the user switches between them. Change them together.
void ExternalPage2(QWidget* page) {
  Kit k(page);
  QGroupBox* f10 = k.Frame(Indexed("Frame1", 10), QString(), 2, 146);
  Kit a(f10);
  a.Check("chkEditApp", U("外部エディタ指定"), 8, 8, 200);
  a.Label("txtEditApp_Label", U("アプリケーションパス"), 24, 30, 110);
  a.Text("txtEditApp", 136, 28, 243);
  a.Button("comEditApp", "...", 383, 28, kPickW);
  // The arrow of this caption points down at its text box.
  a.Check("chkEditAppCmdLine", U("↓コマンドライン %1 で渡すファイル名を指定"), 24, 53, 387);
  a.Text("txtEditAppCmdLine", 40, 72, 371);
  a.Label("txtEditFileSuffix_Label", U("外部エディタに渡すファイル名の拡張子(v0.8.2～)"), 24, 98,
          288);
  a.Text("txtEditFileSuffix", 316, 96, 95);
  a.Check("chkDefEditApp", U("外部エディタをデフォルトにする"), 8, 121, 403);

  QGroupBox* f11 = k.Frame(Indexed("Frame1", 11), QString(), 152, 56);
  Kit b(f11);
  b.Check("chkURLApp", U("URLを処理するアプリケーションを指定する"), 8, 8, 403);
  b.Label("txtURLApp_Label", U("アプリケーションパス"), 24, 30, 110);
  b.Text("txtURLApp", 136, 28, 243);
  b.Button("comURLApp", "...", 383, 28, kPickW);
}

// Has no frames: both groups are rows from a table, 24 pixels apart. The first four lie at 10, 34,
// 58 and 82; the extra 12 after the loop starts the second group at 118. A label's name is its
// box's name plus "_Label", so a new table row needs no further code.
void TextPage(QWidget* page) {
  Kit k(page);
  struct Row {
    const char* box;
    const char* label;
  };
  const Row kinsoku[] = {{"txtBura", "行頭禁則 (全角)"},
                         {"txtOida", "行末禁則 (全角)"},
                         {"txtsBura", "行頭禁則 (半角)"},
                         {"txtsOida", "行末禁則 (半角)"}};
  int y = 10;
  for (const Row& r : kinsoku) {
    k.Label(QString(r.box) + "_Label", U(r.label), 10, y + 2, 100);
    k.Text(r.box, 112, y, 301);
    y += 24;
  }
  y += 12;
  struct Combo {
    const char* box;
    const char* label;
    bool editable;
  };
  const Combo sending[] = {
      {"cmbHeadCharset", "送信時のヘッダのキャラクタセット (v0.8.0～) >>", true},
      {"cmbBodyCharset", "送信時の本文のキャラクタセット (v0.8.0～) >>", true},
      {"cmbHeadEncoding", "送信時のヘッダのエンコード方法 (v0.7.9～) >>", false},
      {"cmbBodyEncoding", "送信時の本文のエンコード方法 (v0.7.9～) >>", false}};
  // The two character set boxes are passed as editable, the two encoding boxes as not editable.
  for (const Combo& c : sending) {
    k.Label(QString(c.box) + "_Label", U(c.label), 10, y + 2, 262);
    k.Combo(c.box, 276, y, 137, c.editable);
    y += 24;
  }
}

// Frame numbers are names and do not follow the page order: this page holds Frame1(16), while 7
// and 12 to 15 are on the next one.
void TaviQPage(QWidget* page) {
  Kit k(page);
  QGroupBox* f16 = k.Frame(Indexed("Frame1", 16),
                           U("プレビューへ表示するメールヘッダー情報 (TaviQ v.0.4.0～)"), 2, 150);
  Kit a(f16);
  a.CheckList("lstEVH", 8, 18, 403, 124);
}

// Hands two combo boxes back through its reference parameters, which is why it does not fit the
// builders table and is called separately. The five frames start at 2, 56, 108, 160 and 216, each
// 4 pixels below the end of the one before.
void OtherPage(QWidget* page, QComboBox*& cmbMail, QComboBox*& cmbApps) {
  Kit k(page);
  // The caption is replaced each time the page is shown; the check box sits at the right
  // end of the caption line, where the caption's arrow points in the state that shows it.
  QGroupBox* f7 = k.Frame(Indexed("Frame1", 7), U("アドレス帳"), 2, 50);
  Kit a(f7);
  // Placed at y 0, on the frame's caption line, and 24 pixels in from the right edge. It is hidden
  // explicitly, so showing the page does not reveal it; that takes a call on the box itself.
  QCheckBox* old = a.Check("chkOldAddress", QString(), kFrameWidth - 24, 0, 18, 18);
  old->hide();
  a.Button("comAddtoCsv", U("アドレス帳→CSVファイル"), 8, 19, 198, 24,
           U("OutLook Expressがインポート出来るCSV形式をエクスポート出来ます"));
  a.Button("comCsvtoAdd", U("CSVファイル→アドレス帳"), 213, 19, 198, 24,
           U("OutLook Expressがエクスポート出来るCSV形式をインポート出来ます"));

  // Builds one registration frame: a client list and two buttons, index 0 to register and index 1
  // to remove. AttachRegistry looks up the same names with the same two indexes. The lambda uses k
  // by reference and so must stay within this call.
  auto registration = [&](int index, const char* caption, int y, const char* combo,
                          const char* button, const QString& tip) {
    QGroupBox* f = k.Frame(Indexed("Frame1", index), U(caption), y, 48);
    Kit b(f);
    QComboBox* box = b.Combo(combo, 8, 20, 90);
    box->addItems({"Tavi", "TaviQ"});
    // Adding entries to an empty combo box selects the first one. Setting -1 afterwards leaves no
    // client chosen until something picks one; the order of the two calls matters.
    box->setCurrentIndex(-1);
    b.Button(Indexed(button, 0), U("する"), 106, 19, 80, 22, tip);
    b.Button(Indexed(button, 1), U("はずす"), 192, 19, 80, 22);
    return box;
  };
  cmbMail =
      registration(12, "標準のメーラーに指定", 56, "cmbMail", "comMail",
                   U("Internet Explore上でメールアドレスをクリックした時、アドレスが入った状態で"
                     "起動します"));
  cmbApps = registration(13, "「ファイル名を指定して実行」に登録", 108, "cmbApps", "comApps",
                         U("「ファイル名を指定して実行」にて\"Tavi\" \"TaviQ\"だけで起動出来るよう"
                           "になります"));

  QGroupBox* f14 = k.Frame(Indexed("Frame1", 14), U("修復"), 160, 52);
  Kit c(f14);
  c.Button("comColumHead", U("カラムヘッダのサイズをリセット"), 8, 19, 190, 24);
  c.Note("comColumHead_Note", U("※項目が何も見えなくなった時使用してみてください。"), 206, 17, 205,
         30);

  QGroupBox* f15 = k.Frame(Indexed("Frame1", 15), QString(), 216, 44);
  Kit d(f15);
  d.Button("comOpenLog", U("ログファイルを見る"), 8, 10, 150, 24);
  d.Button("comOpenLogOP", "...", 162, 10, kPickW + 2, 24, U("ビュワを設定（通常はメモ帳）"));
}

// The white panel spans x 32 to 377, and the two buttons below it line up with its left and right
// edges (224 + 153 = 377). The panel is created empty here; its margins on the page leave room for
// the edge that DrawPanelEdge puts on the panel's parent.
void InfoPage(QWidget* page) {
  Kit k(page);
  auto* info = new QWidget(page);
  info->setObjectName("picInfo");
  info->setGeometry(32, 8, 345, 241);
  // A plain QWidget child does not paint its own background, so without this the white set below
  // would not show.
  info->setAutoFillBackground(true);
  QPalette pal = info->palette();
  pal.setColor(QPalette::Window, Qt::white);
  info->setPalette(pal);
  k.Button("comDef", U("全設定を標準に戻す"), 32, 256, 153, 25,
           U("当ソフトにて設定した項目を全て標準に戻します"));
  k.Button("comUnInstall", U("レジストリを元に戻す"), 224, 256, 153, 25,
           U("当ソフトにより設定したレジストリ項目を全てリセットします。"));
}

}  // namespace

// An index outside 0 to 9 gives an empty string and never reads past the table.
QString TabCaption(int page) {
  return page >= 0 && page < kPageCount ? U(kTabCaptions[page]) : QString();
}

// To be called once per window, since every call creates a second set of controls with the same
// names. Both reference parameters are set when the loop reaches page 8, and not before.
void BuildAllPages(QWidget* window, QComboBox*& cmbMail, QComboBox*& cmbApps) {
  auto* host = new QWidget(window);
  host->setObjectName("TabStrip1");

  auto* container = new QWidget(window);
  container->setObjectName("picMainTable");
  container->setAutoFillBackground(true);
  QPalette pal = container->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  container->setPalette(pal);
  container->setGeometry(2, 42, kPageWidth, kPageHeight);

  // Indexed by page number. The null entry at 8 stands for OtherPage, whose signature differs; the
  // loop tests for it before calling.
  void (*const builders[kPageCount])(QWidget*) = {
      FilePage,      DisplayPage1, DisplayPage2, SendReceivePage, ExternalPage1,
      ExternalPage2, TextPage,     TaviQPage,    nullptr,         InfoPage};
  for (int i = 0; i < kPageCount; ++i) {
    auto* page = new QWidget(container);
    page->setObjectName(Indexed("picTable", i));
    page->setGeometry(0, 0, kPageWidth, kPageHeight);
    if (builders[i])
      builders[i](page);
    else
      OtherPage(page, cmbMail, cmbApps);
    // All pages cover the same rectangle in the container, so just one may be visible at a time.
    // Page 0 is left as the starting page, and switching means hiding the old page as well as
    // showing the new one.
    if (i != 0) page->hide();
  }
}

}  // namespace pages
