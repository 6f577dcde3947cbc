// The information page: its start-up texts and links, the Online Check, and the drawn panel edge.
#include "shell/infopage.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "pages/ownpictures.h"
#include "versioncheck/frmvercheck.h"
#include "versioncheck/weblink.h"

namespace {

// Fills the information page, opens its links, starts the version check and draws a frame around a
// panel. The InfoPage constructor hooks the rows and the button, Fill writes the texts, and from
// then on clicks arrive through eventFilter and end in OpenLink. DrawPanelEdge keeps one PanelEdge
// per control: a sibling widget found again by its control pointer, which only paints and lets the
// mouse through.
class PanelEdge : public QWidget {
 public:
  PanelEdge(QWidget* container, const QWidget* control, int kind)
      : QWidget(container), control_(control), kind_(kind) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(control->objectName() + "_Edge");
  }
  // The edge drawn around control, or nullptr.
  static PanelEdge* Of(const QWidget* control) {
    for (QObject* child : control->parentWidget()->children())
      if (auto* edge = dynamic_cast<PanelEdge*>(child); edge && edge->control_ == control)
        return edge;
    return nullptr;
  }
  void SetKind(int kind) {
    kind_ = kind;
    update();
  }

 protected:
  // Draws at most one outer and one inner line, each a rectangle. The offset o grows only after a
  // line is drawn, so EDGE_BUMP (1 + 8) puts its outer line at 0 and its inner line at 1, while a
  // single inner bit is drawn at 0.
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
  const QWidget* control_;
  int kind_;
};

}  // namespace

// Calling it again reuses the edge and fits it to the control's present rectangle. The edge does
// not follow the control by itself, so a moved or resized control needs another call.
void DrawPanelEdge(QWidget* control, EdgeKind kind) {
  if (!control || !control->parentWidget()) return;
  const int thickness =
      kind == EDGE_RAISED || kind == EDGE_ETCHED || kind == EDGE_BUMP || kind == EDGE_SUNKEN ? 2
                                                                                             : 1;
  QWidget* container = control->parentWidget();
  PanelEdge* edge = PanelEdge::Of(control);
  if (!edge) {
    edge = new PanelEdge(container, control, kind);
  } else {
    edge->SetKind(kind);
  }
  // With EDGE_BUMP, a control at 32, 8 sized 345 by 241 gets an edge at 30, 6 sized 349 by 245.
  edge->setGeometry(control->geometry().adjusted(-thickness, -thickness, thickness, thickness));
  edge->stackUnder(control);
  edge->show();
  container->update();
}

// page, dialogs and own are held by reference and must outlive this object; toolVersion is kept as
// its own string.
InfoPage::InfoPage(QWidget* owner, const pages::VersionPage& page, Dialogs& dialogs,
                   OwnSettings& own, std::string toolVersion)
    : QObject(owner),
      owner_(owner),
      page_(page),
      dialogs_(dialogs),
      own_(own),
      toolVersion_(std::move(toolVersion)) {
  setObjectName("InfoPage");
  showDialog = [](frmVerCheck& dialog) { dialog.exec(); };
  for (std::size_t i = 0; i < 4; ++i) {
    page_.WebInfo[i]->installEventFilter(this);
    page_.txtMyAddress[i]->installEventFilter(this);
  }
  connect(page_.cmdOLCheck, &QPushButton::clicked, this, &InfoPage::cmdOLCheck_Click);
}

void InfoPage::Fill() {
  auto replace = [](QPlainTextEdit* box, const char* field, const std::string& value) {
    box->setPlainText(
        box->toPlainText().replace(QString::fromUtf8(field), QString::fromStdString(value)));
  };
  replace(page_.txtVerinfo, "$VER", toolVersion_);
  replace(page_.txtTaviVer, "$TAVIVER", kTaviVersion);
  replace(page_.txtTaviQVer, "$TAVIQVER", kTaviQVersion);

  // Row 0 is the model: rows 1 to 3 take its pointer, and rows 2 and 3 its picture, so row 1 keeps
  // its own.
  QWidget* first = page_.WebInfo[0];
  for (std::size_t i = 0; i < 4; ++i) {
    QWidget* row = page_.WebInfo[i];
    QLineEdit* address = page_.txtMyAddress[i];
    address->setText(QString::fromUtf8(kLinkAddresses[i]));
    if (i <= 1) address->setToolTip(row->toolTip());
    if (i >= 1) row->setCursor(first->cursor());
    if (i >= 2) page_.RowPicture[i]->setPixmap(page_.RowPicture[0]->pixmap());
  }

  // The icon falls back from the owner's window to the application, then to a built-in picture.
  QIcon own = owner_ ? owner_->window()->windowIcon() : QIcon();
  if (own.isNull()) own = QApplication::windowIcon();
  page_.imgMeIcon->setPixmap(own.isNull() ? LoadOwnPicture(OwnPicture::Computer32)
                                          : own.pixmap(32, 32));

  DrawPanelEdge(page_.picInfo, EDGE_BUMP);
}

void InfoPage::OpenLink(int row) {
  if (row < 0 || row >= static_cast<int>(page_.txtMyAddress.size())) return;
  // The text is read from the box, so what the row displays is what gets opened. Row 1 holds a
  // bare mail address and needs the scheme in front.
  std::string text = page_.txtMyAddress[static_cast<std::size_t>(row)]->text().toStdString();
  if (row == 1) text = "mailto:" + text;
  // Nothing is shown when the address cannot be opened.
  OpenWebAddress(text, /*allowMailto=*/true);
}

void InfoPage::cmdOLCheck_Click() {
  // The dialog ends with this method, so a replaced showDialog must not keep the reference.
  frmVerCheck dialog(dialogs_, own_, toolVersion_, owner_);
  showDialog(dialog);
}

bool InfoPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (watched == page_.WebInfo[i] || watched == page_.txtMyAddress[i]) {
        OpenLink(static_cast<int>(i));
        break;
      }
    }
  }
  // The base filter returns false, so the clicked widget still handles the event itself.
  return QObject::eventFilter(watched, event);
}
