// The information page's controls inside picInfo, its start-up texts and links, and the drawn panel
// edge.
#include "shell/infopage.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "common/textcolor.h"
#include "pages/ownpictures.h"
#include "pages/pagekit.h"
#include "versioncheck/frmvercheck.h"
#include "versioncheck/weblink.h"

namespace {

using pages::Indexed;
using pages::U;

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

class PanelEdge : public QWidget {
 public:
  PanelEdge(QWidget* container, int kind) : QWidget(container), kind_(kind) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void SetKind(int kind) {
    kind_ = kind;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    struct Line {
      int bit;
      QPalette::ColorRole topLeft, bottomRight;
    };
    // The colours DrawEdge gives each line: outer lines first.
    const Line lines[] = {
        {BDR_RAISEDOUTER, QPalette::Midlight, QPalette::Shadow},
        {BDR_SUNKENOUTER, QPalette::Dark, QPalette::Light},
        {BDR_RAISEDINNER, QPalette::Light, QPalette::Dark},
        {BDR_SUNKENINNER, QPalette::Shadow, QPalette::Midlight},
    };
    QPainter p(this);
    const int right = width() - 1, bottom = height() - 1;
    int o = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (const Line& line : lines) {
        const bool outer = line.bit == BDR_RAISEDOUTER || line.bit == BDR_SUNKENOUTER;
        if ((pass == 0) != outer || !(kind_ & line.bit)) continue;
        p.setPen(palette().color(line.topLeft));
        p.drawLine(o, o, right - o, o);
        p.drawLine(o, o, o, bottom - o);
        p.setPen(palette().color(line.bottomRight));
        p.drawLine(o, bottom - o, right - o, bottom - o);
        p.drawLine(right - o, o, right - o, bottom - o);
        ++o;
        break;
      }
    }
  }

 private:
  int kind_;
};

}  // namespace

void DrawPanelEdge(QWidget* control, EdgeKind kind) {
  if (!control || !control->parentWidget()) return;
  const int thickness =
      kind == EDGE_RAISED || kind == EDGE_ETCHED || kind == EDGE_BUMP || kind == EDGE_SUNKEN ? 2
                                                                                             : 1;
  QWidget* container = control->parentWidget();
  const QString name = control->objectName() + "_Edge";
  auto* edge =
      static_cast<PanelEdge*>(container->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly));
  if (!edge) {
    edge = new PanelEdge(container, kind);
    edge->setObjectName(name);
  } else {
    edge->SetKind(kind);
  }
  edge->setGeometry(control->geometry().adjusted(-thickness, -thickness, thickness, thickness));
  edge->stackUnder(control);
  edge->show();
  container->update();
}

InfoPage::InfoPage(QWidget* owner, QWidget* picInfo, Dialogs& dialogs, OwnSettings& own,
                   std::string toolVersion)
    : QObject(owner),
      owner_(owner),
      picInfo_(picInfo),
      dialogs_(dialogs),
      own_(own),
      toolVersion_(std::move(toolVersion)) {
  setObjectName("InfoPage");
  showDialog = [](frmVerCheck& dialog) { dialog.exec(); };
  QWidget* p = picInfo_;
  imgMeIcon_ = Picture(p, "imgMeIcon", 32, 32, kIconTip);
  txtVerinfo_ = Memo(p, "txtVerinfo", 96, 16, 201, 65,
                     "Tavi(Q)  カスタマイザ\r\nVer $VER\r\nLinux 版 (Qt 6)", kVersionTip);

  const QPixmap web = LoadOwnPicture(OwnPicture::Web16);
  const QPixmap mail = LoadOwnPicture(OwnPicture::Mail16);
  for (int i = 0; i < 4; ++i) {
    auto* row = new QWidget(p);
    rows_[static_cast<std::size_t>(i)] = row;
    row->setObjectName(Indexed("WebInfo", i));
    row->setGeometry(96, kRowTop[i], 224, 16);
    row->setAutoFillBackground(true);
    row->setBackgroundRole(QPalette::Base);
    row->setFont(QFont("MS UI Gothic", 9));
    row->setToolTip(U(kRowTips[i]));
    auto* picture = new QLabel(row);
    rowPictures_[static_cast<std::size_t>(i)] = picture;
    picture->setObjectName(Indexed("RowPicture", i));
    picture->setGeometry(0, 0, 16, 16);
    // A click on the picture is a click on its row.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (i == 0) {
      picture->setPixmap(web);
      row->setCursor(Qt::PointingHandCursor);
    } else if (i == 1) {
      picture->setPixmap(mail);
    }
    auto* address = Line(row, Indexed("txtMyAddress", i), 24, 0, 200, 16);
    addresses_[static_cast<std::size_t>(i)] = address;
    QPalette colours = address->palette();
    const QColor designed = i == 1 ? QColor(0, 128, 0) : QColor(54, 83, 169);
    colours.setColor(QPalette::Text, DesignedTextColor(designed, colours.color(QPalette::Base)));
    address->setPalette(colours);
    row->installEventFilter(this);
    address->installEventFilter(this);
  }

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
  QPlainTextEdit** versionBoxes[] = {&txtTaviVer_, &txtTaviQVer_};
  for (std::size_t k = 0; k < std::size(kClientRows); ++k) {
    const ClientRow& row = kClientRows[k];
    QLabel* image = Picture(p, row.image, 32, row.y, kIconTip);
    auto* credit = Line(p, row.credit, 88, row.y, 217, 17);
    credit->setReadOnly(true);
    credit->setText(U(row.creditText));
    credit->setCursorPosition(0);
    credit->setToolTip(U(kVersionTip));
    QPlainTextEdit* version =
        Memo(p, row.version, 96, row.y + 16, row.versionWidth, 17, row.versionText, nullptr);
    version->setReadOnly(false);
    *versionBoxes[k] = version;
    image->setPixmap(client);
  }

  auto* check = new QPushButton(U("Online Check"), p);
  check->setObjectName("cmdOLCheck");
  // The original's 73 pixels clip the caption in this style: the button is as wide as its
  // caption needs and grows to the left, so that it stays inside the panel.
  const int right = p->width() - 4, width = std::max(73, check->sizeHint().width());
  check->setGeometry(std::min(264, right - width), 16, width, 41);
  check->raise();
  connect(check, &QPushButton::clicked, this, &InfoPage::cmdOLCheck_Click);
}

void InfoPage::Fill() {
  auto replace = [](QPlainTextEdit* box, const char* field, const std::string& value) {
    box->setPlainText(box->toPlainText().replace(U(field), QString::fromStdString(value)));
  };
  replace(txtVerinfo_, "$VER", toolVersion_);
  replace(txtTaviVer_, "$TAVIVER", kTaviVersion);
  replace(txtTaviQVer_, "$TAVIQVER", kTaviQVersion);

  QWidget* first = rows_[0];
  for (std::size_t i = 0; i < 4; ++i) {
    QWidget* row = rows_[i];
    QLineEdit* address = addresses_[i];
    address->setText(U(kLinkAddresses[i]));
    if (i <= 1) address->setToolTip(row->toolTip());
    if (i >= 1) row->setCursor(first->cursor());
    if (i >= 2) rowPictures_[i]->setPixmap(rowPictures_[0]->pixmap());
  }

  QIcon own = owner_ ? owner_->window()->windowIcon() : QIcon();
  if (own.isNull()) own = QApplication::windowIcon();
  imgMeIcon_->setPixmap(own.isNull() ? LoadOwnPicture(OwnPicture::Computer32) : own.pixmap(32, 32));

  DrawPanelEdge(picInfo_, EDGE_BUMP);
}

void InfoPage::OpenLink(int row) {
  if (row < 0 || row >= static_cast<int>(addresses_.size())) return;
  std::string text = addresses_[static_cast<std::size_t>(row)]->text().toStdString();
  if (row == 1) text = "mailto:" + text;
  // Nothing is shown when the address cannot be opened.
  OpenWebAddress(text, /*allowMailto=*/true);
}

void InfoPage::cmdOLCheck_Click() {
  frmVerCheck dialog(dialogs_, own_, toolVersion_, owner_);
  showDialog(dialog);
}

bool InfoPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (watched == rows_[i] || watched == addresses_[i]) {
        OpenLink(static_cast<int>(i));
        break;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}
