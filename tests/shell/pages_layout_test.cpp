// The page controls: exact names, kinds, captions and tooltips, and a layout where every caption is
// whole.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "dump/pages_dump.h"
#include "pages/pagekit.h"
#include "pages/pages.h"
#include "shell/pages_fixture.h"

namespace {

// The literals in this file are UTF-8, so captions are decoded explicitly before they are compared
// with a widget's QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// Page of a control: the index k of the picTable(k) it sits on, -1 for none.
int PageOf(const QWidget* w) {
  // The walk starts at the control itself, so a picTable panel reports its own index, and a null
  // pointer falls straight through to -1. Controls inside a frame are found through the frame's
  // parents.
  for (; w; w = w->parentWidget()) {
    const QString n = w->objectName();
    // The prefix "picTable(" is 9 characters and the closing bracket is 1 more, hence size minus
    // 10. For "picTable(3)" the size is 11, so mid(9, 1) yields "3".
    if (n.startsWith("picTable(")) return n.mid(9, n.size() - 10).toInt();
  }
  // Reached for controls outside the page panels, such as those of the bottom bar;
  // FixedListEntriesShowWhole relies on the negative value to leave them out.
  return -1;
}

// One row of the expectation table. The two nullable texts follow different rules: a null caption
// skips the comparison, while a null tooltip demands that the control has none.
struct Expected {
  const char* name;
  // Has to match the word pages::ControlKind gives for the widget. The table also uses "panel",
  // for picInfo, and tells "dropdown" from "combo".
  const char* kind;  // button, check, label-less: text, dropdown, combo, list, memo, frame
  // Compared with PageOf, so it counts from 0 like the picTable index, not from 1 like the strip's
  // selected item.
  int page;
  // An empty string is still compared: Frame1(3) with "" must have an empty title, whereas
  // Frame1(7) with nullptr may have any title.
  const char* caption;  // nullptr: not checked
  const char* tooltip;  // nullptr: none expected
};

// Captions and tooltips of the page controls, as the user sees them.
const Expected kControls[] = {
    {"Frame1(0)", "frame", 0, "保存箱、送信箱関係", nullptr},
    {"Frame1(1)", "frame", 0, "Wavファイル", nullptr},
    {"lstSave", "list", 0, nullptr, nullptr},
    {"cmbLvDefSelectPos", "dropdown", 0, nullptr, nullptr},
    {"cmbLvAutoSort", "dropdown", 0, nullptr, nullptr},
    {"chkDataFileDir", "check", 0, "データ保存先ディレクトリを指定", nullptr},
    {"txtDataFileDir", "text", 0, nullptr, nullptr},
    {"comDataFileDir", "button", 0, "...", nullptr},
    {"chkNewMailSoundFile", "check", 0, "メール到着時に鳴らすwavファイルを指定", nullptr},
    {"txtNewMailSoundFile", "text", 0, nullptr, nullptr},
    {"comNewMailSoundFile", "button", 0, "...", nullptr},
    {"comNewMailSoundFile_P", "button", 0, "♪", nullptr},
    {"chkExecEndSoundFile", "check", 0, "実行終了時に鳴らすwavファイルを指定", nullptr},
    {"txtExecEndSoundFile", "text", 0, nullptr, nullptr},
    {"comExecEndSoundFile", "button", 0, "...", nullptr},
    {"comExecEndSoundFile_P", "button", 0, "♪", nullptr},
    {"Frame1(2)", "frame", 1, "フォント", nullptr},
    {"Frame1(3)", "frame", 1, "", nullptr},
    {"Frame1(4)", "frame", 1, "日時表示 (v0.7.6～)", nullptr},
    {"txtFontName", "text", 1, nullptr, nullptr},
    {"comFontName", "button", 1, "...", nullptr},
    {"txtFontSize", "text", 1, nullptr, nullptr},
    {"cmbFontCharset", "dropdown", 1, nullptr, nullptr},
    {"chkLvFontName", "check", 1, "ListViewとメール表示・編集のヘッダのフォント指定(v0.8.3～)",
     nullptr},
    {"txtLvFontName", "text", 1, nullptr, nullptr},
    {"comLvFontName", "button", 1, "...", nullptr},
    {"txtLvFontSize", "text", 1, nullptr, nullptr},
    {"cmbLvFontCharset", "dropdown", 1, nullptr, nullptr},
    {"chkDateFormat", "check", 1, "日付フォーマットを設定", nullptr},
    {"txtDateFormat", "text", 1, nullptr, nullptr},
    {"comDateFormat", "button", 1, "<<", nullptr},
    {"lblDateFormat", "text", 1, nullptr, nullptr},
    {"comINTL(1)", "button", 1, "", "地域設定（コントロールパネル）"},
    {"chkTimeFormat", "check", 1, "時間フォーマットを設定", nullptr},
    {"txtTimeFormat", "text", 1, nullptr, nullptr},
    {"comTimeFormat", "button", 1, "<<", nullptr},
    {"lblTimeFormat", "text", 1, nullptr, nullptr},
    {"comINTL(0)", "button", 1, "", "地域設定（コントロールパネル）"},
    {"chkTimeZone", "check", 1, "タイムゾーンを設定 (例：+0900)", nullptr},
    {"txtTimeZone", "text", 1, nullptr, nullptr},
    {"cmbTimezone", "dropdown", 1, nullptr, nullptr},
    {"comTimeZone", "button", 1, "取得", nullptr},
    {"Frame1(5)", "frame", 2, "タスクトレイ", nullptr},
    {"Frame1(6)", "frame", 2, "リストビュー(v0.76～)", nullptr},
    {"chkTrayIconToggle", "check", 2, "アイコンをクリックすると表示／非表示を切り替える", nullptr},
    {"chkStartHide", "check", 2, "起動時にウィンドウを表示しない（上選択時） (v0.9.4～)", nullptr},
    {"cmbLvStyle", "dropdown", 2, nullptr, nullptr},
    {"lstLvStyleEx", "list", 2, nullptr, nullptr},
    {"Frame1(8)", "frame", 3, "送受信関係", nullptr},
    {"lstMail", "list", 3, nullptr, nullptr},
    {"chkSendHelo", "check", 3, "SMTPの HELO に付加する文字列を指定  >>", nullptr},
    {"txtSendHelo", "text", 3, nullptr, nullptr},
    {"chkReSubject", "check", 3, "返信時のSubjectに付加する文字列を指定 >>", nullptr},
    {"txtReSubject", "text", 3, nullptr, nullptr},
    {"cmbPopBeforeSmtpIsLoginOnly", "dropdown", 3, nullptr, nullptr},
    {"txtPopBeforeSmtpWait", "text", 3, nullptr, nullptr},
    {"cmbAccount", "dropdown", 3, nullptr, nullptr},
    {"chkReplyTo", "check", 3, "指定されていない場合に付加する Reply-To >>", nullptr},
    {"txtReplyTo", "text", 3, nullptr, nullptr},
    {"Frame1(9)", "frame", 4, "", nullptr},
    {"chkViewApp", "check", 4, "外部ビューア指定", nullptr},
    {"txtViewApp", "text", 4, nullptr, nullptr},
    {"comViewApp", "button", 4, "...", nullptr},
    {"chkViewAppCmdLine", "check", 4, "コマンドライン %1 で渡すファイル名を指定 >>", nullptr},
    {"txtViewAppCmdLine", "text", 4, nullptr, nullptr},
    {"txtViewFileSuffix", "text", 4, nullptr, nullptr},
    {"txtViewFileHeader", "text", 4, nullptr, nullptr},
    {"comViewFileHeader", "button", 4, "<<", nullptr},
    {"txtViewFileHeaderPre", "memo", 4, nullptr, nullptr},
    {"chkDefViewApp", "check", 4, "外部ビューアをデフォルトにする", nullptr},
    {"chkViewAppClose", "check", 4, "外部ビューアを表示するときに内部ビューアを閉じる", nullptr},
    {"Frame1(10)", "frame", 5, "", nullptr},
    {"Frame1(11)", "frame", 5, "", nullptr},
    {"chkEditApp", "check", 5, "外部エディタ指定", nullptr},
    {"txtEditApp", "text", 5, nullptr, nullptr},
    {"comEditApp", "button", 5, "...", nullptr},
    {"chkEditAppCmdLine", "check", 5, "↓コマンドライン %1 で渡すファイル名を指定", nullptr},
    {"txtEditAppCmdLine", "text", 5, nullptr, nullptr},
    {"txtEditFileSuffix", "text", 5, nullptr, nullptr},
    {"chkDefEditApp", "check", 5, "外部エディタをデフォルトにする", nullptr},
    {"chkURLApp", "check", 5, "URLを処理するアプリケーションを指定する", nullptr},
    {"txtURLApp", "text", 5, nullptr, nullptr},
    {"comURLApp", "button", 5, "...", nullptr},
    {"txtBura", "text", 6, nullptr, nullptr},
    {"txtOida", "text", 6, nullptr, nullptr},
    {"txtsBura", "text", 6, nullptr, nullptr},
    {"txtsOida", "text", 6, nullptr, nullptr},
    {"cmbHeadCharset", "combo", 6, nullptr, nullptr},
    {"cmbBodyCharset", "combo", 6, nullptr, nullptr},
    {"cmbHeadEncoding", "dropdown", 6, nullptr, nullptr},
    {"cmbBodyEncoding", "dropdown", 6, nullptr, nullptr},
    {"Frame1(16)", "frame", 7, "プレビューへ表示するメールヘッダー情報 (TaviQ v.0.4.0～)", nullptr},
    {"lstEVH", "list", 7, nullptr, nullptr},
    {"Frame1(7)", "frame", 8, nullptr, nullptr},
    {"chkOldAddress", "check", 8, nullptr, nullptr},
    {"comAddtoCsv", "button", 8, "アドレス帳→CSVファイル",
     "OutLook Expressがインポート出来るCSV形式をエクスポート出来ます"},
    {"comCsvtoAdd", "button", 8, "CSVファイル→アドレス帳",
     "OutLook Expressがエクスポート出来るCSV形式をインポート出来ます"},
    {"Frame1(12)", "frame", 8, "標準のメーラーに指定", nullptr},
    {"cmbMail", "dropdown", 8, nullptr, nullptr},
    {"comMail(0)", "button", 8, "する",
     "Internet Explore上でメールアドレスをクリックした時、アドレスが入った状態で起動します"},
    {"comMail(1)", "button", 8, "はずす", nullptr},
    {"Frame1(13)", "frame", 8, "「ファイル名を指定して実行」に登録", nullptr},
    {"cmbApps", "dropdown", 8, nullptr, nullptr},
    {"comApps(0)", "button", 8, "する",
     "「ファイル名を指定して実行」にて\"Tavi\" \"TaviQ\"だけで起動出来るようになります"},
    {"comApps(1)", "button", 8, "はずす", nullptr},
    {"Frame1(14)", "frame", 8, "修復", nullptr},
    {"comColumHead", "button", 8, "カラムヘッダのサイズをリセット", nullptr},
    {"Frame1(15)", "frame", 8, "", nullptr},
    {"comOpenLog", "button", 8, "ログファイルを見る", nullptr},
    {"comOpenLogOP", "button", 8, "...", "ビュワを設定（通常はメモ帳）"},
    {"picInfo", "panel", 9, nullptr, nullptr},
    {"comDef", "button", 9, "全設定を標準に戻す", "当ソフトにて設定した項目を全て標準に戻します"},
    {"comUnInstall", "button", 9, "レジストリを元に戻す",
     "当ソフトにより設定したレジストリ項目を全てリセットします。"},
};

// QAbstractButton covers both push buttons and check boxes. A widget of another kind yields an
// empty string, so a table row for a list or an edit field should keep its caption at nullptr.
QString CaptionOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return {};
}

// Labels, unit labels and notes the pages carry beside their controls.
const char* const kLabelTexts[][2] = {
    {"0", "未読が無い場合の選択位置(v0.8.4～)"},
    {"0", "自動ソート方法(v0.8.4～)"},
    {"1", "フォント名："},
    {"1", "サイズ："},
    {"1", "キャラクタセット："},
    {"1", "地域一覧参考："},
    {"1", "パソコンの設定参考："},
    {"2", "スタイル"},
    {"2", "※「大きいアイコン」は飽くまでも「出来る」と言うだけで、実用的ではありません"},
    {"3", "POP before SMTP 使用時の認証方法 >>"},
    {"3", "POP before SMTP で認証後の待ち時間 >>"},
    {"3", "ms"},
    {"3", "アカウント毎設定："},
    {"4", "アプリケーションパス"},
    {"4", "外部ビューアに渡すファイル名の拡張子(v0.8.2～) >>"},
    {"4", "外部ビューアに渡すファイルのヘッダ(v0.8.3～)"},
    {"4", "例）"},
    {"5", "アプリケーションパス"},
    {"5", "外部エディタに渡すファイル名の拡張子(v0.8.2～)"},
    {"6", "行頭禁則 (全角)"},
    {"6", "行末禁則 (全角)"},
    {"6", "行頭禁則 (半角)"},
    {"6", "行末禁則 (半角)"},
    {"6", "送信時のヘッダのキャラクタセット (v0.8.0～) >>"},
    {"6", "送信時の本文のキャラクタセット (v0.8.0～) >>"},
    {"6", "送信時のヘッダのエンコード方法 (v0.7.9～) >>"},
    {"6", "送信時の本文のエンコード方法 (v0.7.9～) >>"},
    {"8", "※項目が何も見えなくなった時使用してみてください。"},
};

// Adds nothing to PagesTest but a suite name. GoogleTest builds a new fixture for each test, so
// files touched or pages shown in one test do not reach the next.
class PageControls : public PagesTest {};

TEST_F(PageControls, EveryControlHasItsNameKindPageCaptionAndTooltip) {
  // A missing control ends the whole test, because the lines after the assertion dereference it; a
  // wrong kind, page or text is only recorded, and the loop goes on to the next row.
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    QWidget* w = Find(e.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(pages::ControlKind(w), e.kind);
    EXPECT_EQ(PageOf(w), e.page);
    if (e.caption) {
      EXPECT_EQ(CaptionOf(w), U(e.caption));
    }
    // Checked for rows without a tooltip as well, so adding one to a control means adding it to
    // the table too.
    EXPECT_EQ(w->toolTip(), e.tooltip ? U(e.tooltip) : QString());
  }
}

TEST_F(PageControls, LabelsAndNotesStandOnTheirPages) {
  // Both columns are strings because a row is a plain array of two const char*; the page is turned
  // into a number when it is compared.
  for (const auto& [page, text] : kLabelTexts) {
    SCOPED_TRACE(text);
    // Labels are looked up by text, so the page has to be part of the match: the same application
    // path caption is listed for pages 4 and 5, and a copy on one must not satisfy the row of the
    // other. At least one match is enough, which allows a text to be repeated on its page.
    int found = 0;
    for (const QLabel* l : window->findChildren<QLabel*>())
      if (l->text() == U(text) && PageOf(l) == QString(page).toInt()) ++found;
    EXPECT_GE(found, 1);
  }
}

TEST_F(PageControls, ContainerPagesAndAllSeventeenFramesExist) {
  ASSERT_NE(Find("picMainTable"), nullptr);
  ASSERT_NE(Find("TabStrip1"), nullptr);
  for (int i = 0; i < pages::kPageCount; ++i) {
    // The temporary string lives until the end of this full expression, so the pointer from
    // c_str() is valid during the lookup but must not be kept.
    QWidget* panel = Find(("picTable(" + std::to_string(i) + ")").c_str());
    EXPECT_EQ(panel->parentWidget(), Find("picMainTable"));
    // The page table's row i builds the page that calls itself picTable(i).
    EXPECT_EQ(window->pages.page(i), panel) << i;
    EXPECT_EQ(window->pages.page(i)->index(), i);
  }
  // The nearest indexes outside the range on either side, -1 and kPageCount, must give null and
  // not some page.
  EXPECT_EQ(window->pages.page(-1), nullptr);
  EXPECT_EQ(window->pages.page(pages::kPageCount), nullptr);
  for (int i = 0; i < pages::kFrameCount; ++i)
    EXPECT_NE(Control<QGroupBox>(window.get(), pages::Indexed("Frame1", i)), nullptr) << i;
}

TEST_F(PageControls, InfoPanelAndResetButtonsSitWhereDesigned) {
  QWidget* info = Find("picInfo");
  // Geometry is relative to the parent widget. The numbers line up: the panel ends at 32 + 345 =
  // 377, as does the right button at 224 + 153, and the panel's bottom at 8 + 241 = 249 stays
  // above the buttons at 256.
  EXPECT_EQ(info->geometry(), QRect(32, 8, 345, 241));
  // The designed white panel is drawn in the palette's base colour.
  EXPECT_EQ(info->backgroundRole(), QPalette::Base);
  // The background role alone paints nothing on a child widget; without auto-fill the parent's
  // background would show through.
  EXPECT_TRUE(info->autoFillBackground());
  EXPECT_EQ(Find("comDef")->geometry(), QRect(32, 256, 153, 25));
  EXPECT_EQ(Find("comUnInstall")->geometry(), QRect(224, 256, 153, 25));
}

TEST_F(PageControls, RegistrationKindBoxesAreTheWindowsMembersWithTheirTwoEntries) {
  // Only the first element spells out std::pair; the second is a bare braced list that takes its
  // type from the first.
  for (auto [box, name] : {std::pair{window->pages.other->cmbMail, "cmbMail"},
                           {window->pages.other->cmbApps, "cmbApps"}}) {
    ASSERT_NE(box, nullptr);
    // The member pointer and the widget found by name must be one object, otherwise code using the
    // member would work on a different box from the one on the page.
    EXPECT_EQ(box, Find<QComboBox>(name));
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Tavi");
    EXPECT_EQ(box->itemText(1), "TaviQ");
  }
}

// The window build places the bar, the strip host, the page container, the pages and the frames.
TEST_F(PageControls, WindowFrameFollowsTheTabStripsDisplayArea) {
  cTabStrip* strip = Strip();
  // The heights must add up: the strip host takes 368 - 41 = 327 pixels from the top and the bar
  // the remaining 41, so they meet without gap or overlap.
  EXPECT_EQ(window->size(), QSize(427, 368));
  EXPECT_EQ(window->bar->geometry(), QRect(0, 368 - 41, 427, 41));
  EXPECT_EQ(Find("TabStrip1")->geometry(), QRect(0, 0, 427, 368 - 41));
  ASSERT_EQ(strip->TabsCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(strip->TabCaption(i), pages::TabCaption(i));
  // A literal check beside the loop above, which compares the strip only with pages::TabCaption
  // and would pass if both held the same wrong text.
  EXPECT_EQ(strip->TabCaption(7), U("Tavi-Qオリジナル"));
  EXPECT_GE(strip->RowCount(), 2);
  // Rounded to whole pixels so that it can be compared with widget geometry, which is in integers.
  const QRect area =
      QRectF(strip->ClientLeft(), strip->ClientTop(), strip->ClientWidth(), strip->ClientHeight())
          .toRect();
  EXPECT_EQ(Find("picMainTable")->geometry(), area);
  // All ten panels share one rectangle filling the container, so whichever is in front covers the
  // same area. Geometry can be read from hidden widgets, so no page switch is needed here.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Control<QWidget>(window.get(), pages::Indexed("picTable", i))->geometry(),
              QRect(0, 0, area.width(), area.height()));
  for (int i = 0; i < 17; ++i) {
    auto* f = Control<QGroupBox>(window.get(), pages::Indexed("Frame1", i));
    // With the width below this leaves 2 pixels on each side: in a panel 400 wide, a frame runs
    // from 2 to 398.
    EXPECT_EQ(f->x(), 2) << i;
    EXPECT_EQ(f->width(), area.width() - 4) << i;
  }
}

// Every caption is whole, nothing overlaps its siblings, nothing sticks out of its parent.
TEST_F(PageControls, EveryCaptionFitsAndNoControlOverlapsAnother) {
  for (int page = 0; page < 10; ++page) {
    // Goes through the real page switch, so whatever it shows, hides or refreshes is in place
    // before the page is measured.
    Show(page);
    QWidget* panel = Control<QWidget>(window.get(), pages::Indexed("picTable", page));
    // The search is recursive, so the list also holds controls inside frames and Qt's internal
    // helper widgets, which the next filter drops.
    QList<QWidget*> controls = panel->findChildren<QWidget*>();
    for (QWidget* w : controls) {
      const QString name = w->objectName();
      // isHidden() looks at the widget's own flag and not at its ancestors, so it picks out
      // controls hidden individually. Unnamed widgets and those with Qt's "qt_" prefix are not
      // page controls.
      if (name.isEmpty() || name.startsWith("qt_") || w->isHidden() || PageOf(w) != page) continue;
      if (w->parentWidget()->objectName() == "picInfo") continue;  // the information panel's own
      SCOPED_TRACE(name.toStdString());
      // Both rectangles are in the parent's coordinates. In a parent 100 wide, a control at x 60
      // may be 40 wide but not 41.
      EXPECT_TRUE(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()));
      if (auto* l = qobject_cast<QLabel*>(w)) {
        // A wrapping label can trade width for height, so it is judged by the height its text
        // needs at the current width; a single-line label is judged by width.
        if (l->wordWrap())
          EXPECT_LE(l->heightForWidth(l->width()), l->height());
        else
          EXPECT_LE(l->sizeHint().width(), l->width());
      } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // A box without text has no caption that could be cut off, so its width is not judged.
        if (!c->text().isEmpty()) {
          EXPECT_LE(c->sizeHint().width(), c->width());
        }
      } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        // The style's minimum button width says nothing about the caption itself.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width());
      } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        // The 16 pixels are room demanded beyond the title text: a title 100 wide needs a frame of
        // at least 116.
        EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width());
      }
      for (QWidget* other : controls) {
        // The information panel's drawn edge lies around it by design.
        if (other == w || other->parentWidget() != w->parentWidget() || other->isHidden() ||
            other->objectName().isEmpty() || other->objectName().startsWith("qt_") ||
            other->objectName() == "picInfo_Edge" || name == "picInfo_Edge")
          continue;
        // Only siblings get here, since their geometries share one coordinate system. Rectangles
        // that merely touch do not intersect: one covering x 0 to 9 and one starting at 10 pass.
        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
            << "overlaps " << other->objectName().toStdString();
      }
    }
  }
}

// After start-up has filled them, every fixed entry of a drop-down list shows whole. The zone
// list and the account list hold names from outside and are left out.
TEST_F(PageControls, FixedListEntriesShowWhole) {
  for (QComboBox* box : window->findChildren<QComboBox*>()) {
    const QString name = box->objectName();
    // The page test leaves out boxes that sit on no page, such as cmbShell in the bottom bar.
    if (name == "cmbTimezone" || name == "cmbAccount" || PageOf(box) < 0) continue;
    SCOPED_TRACE(name.toStdString());
    // The style's scroll bar width stands in for the drop-down arrow. With 12 pixels of margin, an
    // entry 100 wide beside an arrow of 16 needs a box of at least 128.
    const int arrow = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    for (int i = 0; i < box->count(); ++i)
      EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)) + arrow + 12, box->width())
          << box->itemText(i).toStdString();
  }
}

// The check box of the address-book frame sits behind the caption's arrow, on its line.
TEST_F(PageControls, OldAddressCheckSitsBehindTheFrameCaption) {
  // The files are made after start-up but before the page switch, so it is the switch to page 8
  // that has to notice both address books and show the check box.
  Touch("Address.lst");
  Touch("Address.dat");
  Show(8);
  auto* frame = Find<QGroupBox>("Frame1(7)");
  auto* check = Find<QCheckBox>("chkOldAddress");
  // initFrom fills in the general state such as rectangle, palette and font metrics, but not the
  // title or the sub-controls. Those are set by hand, as the style needs them to work out where
  // the caption lies.
  QStyleOptionGroupBox opt;
  opt.initFrom(frame);
  opt.text = frame->title();
  opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect label =
      frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
  // isVisible() also needs the ancestors to be visible, so this holds only while page 8 is in
  // front.
  EXPECT_TRUE(check->isVisible());
  // Together with the next line this allows a gap of 1 to 8 pixels: if the caption's last pixel is
  // at 100, the box may start at 101 to 108.
  EXPECT_GT(check->x(), label.right());
  EXPECT_LE(check->x(), label.right() + 8);
  EXPECT_LE(check->geometry().right(), frame->width());
  // The box must span the caption's middle line: its top at or above the line and, in the next
  // check, its bottom at or below it. Exact centring is not demanded.
  EXPECT_LE(check->y(), label.center().y());
  EXPECT_GE(check->geometry().bottom(), label.center().y());
}

}  // namespace
