// Page 9 バージョン情報: the information panel with its version, link and client rows, and the
// two reset buttons.
#include <QLabel>
#include <QPalette>
#include <QTextBlock>
#include <algorithm>

#include "dialogs/textcolor.h"
#include "pages/ownpictures.h"
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {
namespace {

// The texts are kept with CR LF line ends; the boxes break lines at LF.
QString Shown(QString text) { return text.replace("\r\n", "\n"); }

constexpr const char* kRowTips[4] = {"作者のホームページへ行きたい場合はクリックしてください",
                                     "作者へメールを送りたい場合はクリックしてください",
                                     "作者のホームページへ行きたい場合はクリックしてください",
                                     "作者のホームページへ行きたい場合はクリックしてください"};
constexpr int kRowTop[4] = {72, 96, 160, 216};
constexpr const char* kIconTip = "当ソフトのアイコンです";
constexpr const char* kVersionTip = "バージョン情報";

QLabel* Picture(QWidget* parent, const char* name, int x, int y, const char* tip) {
  auto* image = new QLabel(parent);
  image->setObjectName(name);
  image->setGeometry(x, y, 32, 32);
  image->setScaledContents(true);
  image->setToolTip(U(tip));
  return image;
}

// A borderless, locked text box on the panel (in the palette's base colour, as the panel).
QPlainTextEdit* Memo(QWidget* parent, const char* name, int x, int y, int w, int h,
                     const char* text, const char* tip) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(name);
  box->setGeometry(x, y, w, h);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->document()->setDocumentMargin(0);
  box->setPlainText(Shown(U(text)));
  if (tip) box->setToolTip(U(tip));
  return box;
}

QLineEdit* Line(QWidget* parent, const QString& name, int x, int y, int w, int h) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(x, y, w, h);
  box->setFrame(false);
  box->setTextMargins(0, 0, 0, 0);
  return box;
}

}  // namespace

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char VersionPage::kKeyboardOrder[] =
    "txtMyAddress(0),txtMyAddress(1),txtMyAddress(2),txtMyAddress(3),cmdOLCheck,comDef,"
    "comUnInstall";

VersionPage::VersionPage(QWidget* container) : Page(container, 9) {
  BuildInfoPanel();
  BuildLinkRows();
  BuildClientRows();
  BuildCheckButton();
  BuildResetButtons();
  // Three link rows share one tooltip, so each is named after the block it belongs to as
  // well: the tool's version lines, or the credit line of a client above it.
  const QString tool = txtVerinfo->document()->firstBlock().text();
  const QString owners[4] = {tool, tool, Text[0]->text(), Text[1]->text()};
  for (std::size_t i = 0; i < 4; ++i) NameAfter(txtMyAddress[i], owners[i], U(kRowTips[i]));
  for (QLineEdit* credit : Text) NameAfter(credit, credit->text());
  // The version boxes show only a value; they are named after what they tell.
  NameAfter(txtVerinfo, U(kVersionTip));
  NameAfter(txtTaviVer, Text[0]->text(), U("最終対応バージョン"));
  NameAfter(txtTaviQVer, Text[1]->text(), U("最終対応バージョン"));
}

// The panel picInfo with the tool's icon and version lines.
void VersionPage::BuildInfoPanel() {
  picInfo = new QWidget(this);
  picInfo->setObjectName("picInfo");
  picInfo->setGeometry(32, 8, 345, 241);
  // The designed white panel is the palette's base colour: white in a light palette, and
  // the text boxes on it keep their text colour readable in a dark one.
  picInfo->setBackgroundRole(QPalette::Base);
  picInfo->setAutoFillBackground(true);

  imgMeIcon = Picture(picInfo, "imgMeIcon", 32, 32, kIconTip);
  txtVerinfo = Memo(picInfo, "txtVerinfo", 96, 16, 201, 65,
                    "Tavi(Q)  カスタマイザ\r\nVer $VER\r\nLinux 版 (Qt 6)", kVersionTip);
}

// The four link rows WebInfo(0) ... WebInfo(3) on the panel, each a picture and an address.
void VersionPage::BuildLinkRows() {
  QWidget* p = picInfo;
  const QPixmap web = LoadOwnPicture(OwnPicture::Web16);
  const QPixmap mail = LoadOwnPicture(OwnPicture::Mail16);
  for (std::size_t i = 0; i < 4; ++i) {
    const int n = static_cast<int>(i);
    auto* row = new QWidget(p);
    WebInfo[i] = row;
    row->setObjectName(Indexed("WebInfo", n));
    row->setGeometry(96, kRowTop[i], 224, 16);
    row->setAutoFillBackground(true);
    row->setBackgroundRole(QPalette::Base);
    row->setFont(QFont("MS UI Gothic", 9));
    row->setToolTip(U(kRowTips[i]));
    auto* picture = new QLabel(row);
    RowPicture[i] = picture;
    picture->setObjectName(Indexed("RowPicture", n));
    picture->setGeometry(0, 0, 16, 16);
    // A click on the picture is a click on its row.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (i == 0) {
      picture->setPixmap(web);
      row->setCursor(Qt::PointingHandCursor);
    } else if (i == 1) {
      picture->setPixmap(mail);
    }
    QLineEdit* address = Line(row, Indexed("txtMyAddress", n), 24, 0, 200, 16);
    txtMyAddress[i] = address;
    QPalette colours = address->palette();
    const QColor designed = i == 1 ? QColor(0, 128, 0) : QColor(54, 83, 169);
    colours.setColor(QPalette::Text, DesignedTextColor(designed, colours.color(QPalette::Base)));
    address->setPalette(colours);
  }
}

void VersionPage::BuildClientRows() {
  QWidget* p = picInfo;
  // The two client rows: an icon, a locked credit line, and the supported-version line (a
  // plain text box like the addresses; only the version text and the credits are locked).
  struct ClientRow {
    const char *image, *credit, *creditText, *version, *versionText;
    int y, versionWidth;
  };
  static const ClientRow kClientRows[] = {
      {"Image1", "Text2", "メールソフト Tavi（Tavi 開発チーム）", "txtTaviVer",
       "最終対応バージョン ： $TAVIVER\r\n", 128, 177},
      {"Image2", "Text3", "メールソフト TaviQ（TaviQ 開発チーム）", "txtTaviQVer",
       "最終対応バージョン ： $TAVIQVER\r\n", 184, 185},
  };
  const QPixmap client = LoadOwnPicture(OwnPicture::Information32);
  QPlainTextEdit** versionBoxes[] = {&txtTaviVer, &txtTaviQVer};
  for (std::size_t i = 0; i < std::size(kClientRows); ++i) {
    const ClientRow& row = kClientRows[i];
    Image[i] = Picture(p, row.image, 32, row.y, kIconTip);
    QLineEdit* credit = Line(p, row.credit, 88, row.y, 217, 17);
    Text[i] = credit;
    credit->setReadOnly(true);
    credit->setText(U(row.creditText));
    credit->setCursorPosition(0);
    credit->setToolTip(U(kVersionTip));
    QPlainTextEdit* version =
        Memo(p, row.version, 96, row.y + 16, row.versionWidth, 17, row.versionText, nullptr);
    version->setReadOnly(false);
    LeaveOutOfKeyboardOrder(version);
    *versionBoxes[i] = version;
    Image[i]->setPixmap(client);
  }
}

void VersionPage::BuildCheckButton() {
  QWidget* p = picInfo;
  cmdOLCheck = new QPushButton(U("Online Check"), p);
  cmdOLCheck->setObjectName("cmdOLCheck");
  // The original's 73 pixels clip the caption in this style: the button is as wide as its
  // caption needs and grows to the left, so that it stays inside the panel.
  const int right = p->width() - 4, width = std::max(73, cmdOLCheck->sizeHint().width());
  cmdOLCheck->setGeometry(std::min(264, right - width), 16, width, 41);
  cmdOLCheck->raise();
}

// Below the panel, on the page itself.
void VersionPage::BuildResetButtons() {
  Kit k(this);
  comDef = k.Button("comDef", U("全設定を標準に戻す"), 32, 256, 153, 25,
                    U("当ソフトにて設定した項目を全て標準に戻します"));
  comUnInstall = k.Button("comUnInstall", U("レジストリを元に戻す"), 224, 256, 153, 25,
                          U("当ソフトにより設定したレジストリ項目を全てリセットします。"));
}

}  // namespace pages
