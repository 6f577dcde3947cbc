// Page 8 その他: the address book exchange, the two registrations, the repair and the log.
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "common/helpers.h"
#include "common/target.h"
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char OtherPage::kKeyboardOrder[] =
    "chkOldAddress,comCsvtoAdd,comAddtoCsv,cmbMail,comMail(0),comMail(1),cmbApps,"
    "comApps(0),comApps(1),comColumHead,comOpenLog,comOpenLogOP";

OtherPage::OtherPage(QWidget* container) : Page(container, 8) {
  Kit k(this);
  // The caption is replaced each time the page is shown; the check box sits at the right
  // end of the caption line, where the caption's arrow points in the state that shows it.
  addressFrame = AddFrame(k.Frame(Indexed("Frame1", 7), U("アドレス帳"), 2, 50));
  Kit a(addressFrame);
  chkOldAddress = a.Check("chkOldAddress", QString(), kFrameWidth - 24, 0, 18, 18);
  chkOldAddress->hide();
  comAddtoCsv = a.Button("comAddtoCsv", U("アドレス帳→CSVファイル"), 8, 19, 198, 24,
                         U("OutLook Expressがインポート出来るCSV形式をエクスポート出来ます"));
  comCsvtoAdd = a.Button("comCsvtoAdd", U("CSVファイル→アドレス帳"), 213, 19, 198, 24,
                         U("OutLook Expressがエクスポート出来るCSV形式をインポート出来ます"));

  auto registration = [&](int index, const char* caption, int y, const char* combo,
                          const char* button, const QString& tip,
                          std::array<QPushButton*, 2>& buttons) {
    QGroupBox* f = AddFrame(k.Frame(Indexed("Frame1", index), U(caption), y, 48));
    Kit b(f);
    QComboBox* box = b.Combo(combo, 8, 20, 90);
    box->addItems({"Tavi", "TaviQ"});
    box->setCurrentIndex(-1);
    buttons[0] = b.Button(Indexed(button, 0), U("する"), 106, 19, 80, 22, tip);
    buttons[1] = b.Button(Indexed(button, 1), U("はずす"), 192, 19, 80, 22);
    NameAfter(box, f->title());
    for (QPushButton* one : buttons) NameAfter(one, f->title(), one->text());
    return box;
  };
  cmbMail =
      registration(12, "標準のメーラーに指定", 56, "cmbMail", "comMail",
                   U("Internet Explore上でメールアドレスをクリックした時、アドレスが入った状態で"
                     "起動します"),
                   comMail);
  cmbApps = registration(13, "「ファイル名を指定して実行」に登録", 108, "cmbApps", "comApps",
                         U("「ファイル名を指定して実行」にて\"Tavi\" \"TaviQ\"だけで起動出来るよう"
                           "になります"),
                         comApps);

  QGroupBox* f14 = AddFrame(k.Frame(Indexed("Frame1", 14), U("修復"), 160, 52));
  Kit c(f14);
  comColumHead = c.Button("comColumHead", U("カラムヘッダのサイズをリセット"), 8, 19, 190, 24);
  c.Note("comColumHead_Note", U("※項目が何も見えなくなった時使用してみてください。"), 206, 17, 205,
         30);

  QGroupBox* f15 = AddFrame(k.Frame(Indexed("Frame1", 15), QString(), 216, 44));
  Kit d(f15);
  comOpenLog = d.Button("comOpenLog", U("ログファイルを見る"), 8, 10, 150, 24);
  comOpenLogOP =
      d.Button("comOpenLogOP", "...", 162, 10, kPickW + 2, 24, U("ビュワを設定（通常はメモ帳）"));
  // Beside the log's buttons, shown only when the earlier versions cannot be kept.
  lblStateFolder = d.Note("lblStateFolder", QString(), 200, 4, kFrameWidth - 204, 36);
  // The check box has no caption of its own: the frame's caption points at it when it shows.
  NameAfter(chkOldAddress, U(kOldAddressCaption));
  NameAfter(comOpenLogOP, comOpenLogOP->toolTip());

  // Below the frames, filled in for each client folder: the registrations' target, and on
  // the same row the count of our desktop entries that no longer start their client.
  lblRegTarget = k.Label("lblRegTarget", QString(), 6, 264, kFrameWidth - 8);
  lblStaleDesktop = k.Label("lblStaleDesktop", QString(), 6, 264, kFrameWidth - 8);
  lblStaleDesktop->hide();
  lblStateFolder->hide();
}

void OtherPage::OnShow(const TargetClient& target) {
  const std::string& folder = target.ClientFolder;
  auto present = [&](const char* file) { return !folder.empty() && FileExists(folder + file); };
  comOpenLog->setEnabled(present("Tavi.log"));
  const int state = (present("Address.lst") ? 2 : 0) + (present("Address.dat") ? 1 : 0);
  static const char* const kStateTexts[4] = {
      "エクスポートするアドレス帳が見つかりません",
      "旧式\"Address.dat\"のアドレス帳を処理します",
      "新式\"Address.lst\"のアドレス帳を処理します",
      kOldAddressCaption,
  };
  comAddtoCsv->setEnabled(state != 0);
  addressFrame->setTitle(U("アドレス帳（") + U(kStateTexts[state]) + U("）"));
  PlaceOldAddressCheck();
  chkOldAddress->setVisible(state == 3);
}

void OtherPage::PlaceOldAddressCheck() {
  QStyleOptionGroupBox opt;
  opt.initFrom(addressFrame);
  opt.text = addressFrame->title();
  opt.lineWidth = 1;
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect label = addressFrame->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                            QStyle::SC_GroupBoxLabel, addressFrame);
  const int w = chkOldAddress->sizeHint().width();
  const int x = std::min(label.right() + 3, addressFrame->width() - w - 4);
  chkOldAddress->setGeometry(x, std::max(0, label.center().y() - 9), w, 18);
}

}  // namespace pages
