// The online version check dialog: proxy setting, the HTTP exchange through the socket layer and
// the result boxes.
#include "versioncheck/frmvercheck.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "common/helpers.h"
#include "dialogs/textcolor.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "versioncheck/versionfile.h"
#include "versioncheck/weblink.h"
#include "versioncheck/wsk.h"

namespace {

// The dialog was designed in twips; at 96 dpi fifteen twips make a pixel.
constexpr int Px(int twips) { return twips / 15; }
// In twips: Px makes them 357 pixels for the width, and 303 or 193 for the height with or without
// the log.
constexpr int kWidth = 5355;
constexpr int kHeightWithLog = 4545;
constexpr int kHeightWithoutLog = 2895;

// The info lines sit on the button-face colour: their plain text is the button text colour,
// a designed colour is kept readable on it.
void SetTextColor(QWidget* w, const QColor& designed) {
  // The background is read back from the widget's palette, so its Base colour must be set before
  // this call. MakeInfoLine does that for the one-line boxes.
  QPalette p = w->palette();
  const QColor background = p.color(QPalette::Base);
  p.setColor(QPalette::Text, DesignedTextColor(designed, background));
  w->setPalette(p);
}

// Takes back a colour set by SetTextColor: the status line may still be red from an earlier check.
void SetPlainTextColor(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Text, p.color(QPalette::ButtonText));
  w->setPalette(p);
}

// Read-only one-line box without a border on the button-face colour.
QLineEdit* MakeInfoLine(QWidget* parent, int index, int x, int y, int w, int h) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString("txtInfo(%1)").arg(index));
  box->setReadOnly(true);
  box->setFrame(false);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  box->setPalette(p);
  box->setGeometry(Px(x), Px(y), Px(w), Px(h));
  return box;
}

// The buttons share one column and differ only in y. It starts at pixel 272, just right of the
// frame, which ends at 265.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int y) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setGeometry(Px(4080), Px(y), Px(1215), Px(375));
  return button;
}

}  // namespace

// exchange_ is built from wsk_ and versionUrl_, so both must stay declared before it in the class.
// Its callbacks use widgets that only the constructor's body creates, so none of them may run
// before that body is done.
frmVerCheck::frmVerCheck(Dialogs& dialogs, OwnSettings& own, std::string toolVersion,
                         QWidget* parent, std::string versionUrl, int timeoutMs)
    : QDialog(parent),
      dialogs_(dialogs),
      own_(own),
      toolVersion_(std::move(toolVersion)),
      versionUrl_(std::move(versionUrl)),
      timeoutMs_(timeoutMs),
      exchange_(wsk_, versionUrl_,
                {[this](const std::string& line) { AddLog(line); },
                 [this](const std::string& response) {
                   // If the answer can't be used, ParseVersionResponse has already called
                   // FinishCheck(true); the FinishCheck(false) that follows leaves the error text
                   // in the boxes.
                   ParseVersionResponse(response);
                   FinishCheck(false);
                 },
                 [this] { FinishCheck(true); }}) {
  setObjectName("frmVerCheck");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  // Holds only until LoadForm calls chkLog_Click, which sets the height by the state of the log
  // box.
  setFixedSize(Px(kWidth), Px(4230));
  // The order matters: ConnectHandlers needs the widgets and timers to exist, and LoadForm needs
  // picSockIn, chkLog, lstLog and comStop.
  BuildCheckFrame();
  BuildButtonsAndLog();
  BuildTimersAndSocketWindow();
  ConnectHandlers();
  LoadForm();
}

void frmVerCheck::BuildCheckFrame() {
  // Behind the frame: it shows while the frame is hidden during a check.
  Label1 = new QLabel(QString::fromUtf8("しばしお待ちください・・・"), this);
  Label1->setObjectName("Label1");
  Label1->move(Px(1200), Px(960));
  Label1->adjustSize();

  framCheck = new QGroupBox(QString::fromUtf8("最新情報"), this);
  framCheck->setObjectName("framCheck");
  framCheck->setGeometry(Px(120), Px(0), Px(3855), Px(2175));
  // Label1 starts at pixel (80, 64), inside the frame's area of 8 to 265 by 0 to 145. Without a
  // filled background the waiting text would show through the frame.
  framCheck->setAutoFillBackground(true);
  framCheck->raise();

  // The box numbers don't follow the layout: from top to bottom they are 0, 3, 1, 2.
  txtInfo0 = MakeInfoLine(framCheck, 0, 120, 240, 3615, 255);
  txtInfo3 = MakeInfoLine(framCheck, 3, 120, 480, 3615, 255);
  txtInfo1 = new QPlainTextEdit(framCheck);
  txtInfo1->setObjectName("txtInfo(1)");
  txtInfo1->setReadOnly(true);
  txtInfo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtInfo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtInfo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtInfo1->setGeometry(Px(120), Px(720), Px(3615), Px(975));
  txtInfo2 = MakeInfoLine(framCheck, 2, 120, 1800, 3615, 255);
  SetTextColor(txtInfo2, QColor(0, 0, 255));
  txtInfo2->setCursor(Qt::PointingHandCursor);
  txtInfo2->setToolTip(QString::fromUtf8("最新ファイルがアップロードされているページ"));
  for (QWidget* box : {static_cast<QWidget*>(txtInfo0), static_cast<QWidget*>(txtInfo1),
                       static_cast<QWidget*>(txtInfo2), static_cast<QWidget*>(txtInfo3)}) {
    box->installEventFilter(this);
    // A text edit gets its mouse events through its viewport, so a filter on the box alone would
    // miss clicks on the text.
    if (auto* area = qobject_cast<QPlainTextEdit*>(box)) area->viewport()->installEventFilter(this);
  }
}

void frmVerCheck::BuildButtonsAndLog() {
  comCheck = MakeButton(this, "comCheck", "チェック開始", 120);
  comCheck->setDefault(true);
  comStop = MakeButton(this, "comStop", "キャンセル", 600);
  comSetup = MakeButton(this, "comSetup", "設定", 1320);
  comClose = MakeButton(this, "comClose", "閉じる", 1800);

  chkLog = new QCheckBox(QString::fromUtf8("詳細表示"), this);
  chkLog->setObjectName("chkLog");
  chkLog->setGeometry(Px(120), Px(2280), Px(1575), Px(180));
  lstLog = new QListWidget(this);
  lstLog->setObjectName("lstLog");
  lstLog->setGeometry(Px(120), Px(2640), Px(5175), Px(1500));
}

// The two timers and the hidden window the socket layer sends its notifications to.
void frmVerCheck::BuildTimersAndSocketWindow() {
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Each tick flips the status line once, so a full blink takes 1.6 s. ParseVersionResponse starts
  // the timer when the versions differ.
  Timer1->setInterval(800);
  tmrTimeout = new QTimer(this);
  tmrTimeout->setObjectName("tmrTimeout");
  // A coarse timer may fire up to 5 % early: the time-out is the full 30 s.
  tmrTimeout->setTimerType(Qt::PreciseTimer);

  picSockIn = new QWidget(this);
  picSockIn->setObjectName("picSockIn");
  picSockIn->hide();
}

void frmVerCheck::ConnectHandlers() {
  connect(comCheck, &QPushButton::clicked, this, &frmVerCheck::comCheck_Click);
  connect(comStop, &QPushButton::clicked, this, &frmVerCheck::comStop_Click);
  connect(comSetup, &QPushButton::clicked, this, &frmVerCheck::comSetup_Click);
  connect(comClose, &QPushButton::clicked, this, &frmVerCheck::comClose_Click);
  connect(chkLog, &QCheckBox::toggled, this, &frmVerCheck::chkLog_Click);
  connect(Timer1, &QTimer::timeout, this, &frmVerCheck::Timer1_Timer);
  connect(tmrTimeout, &QTimer::timeout, this, &frmVerCheck::tmrTimeout_Timer);
}

// Form Load.
void frmVerCheck::LoadForm() {
  setWindowTitle(QString::fromStdString(MakeTitle("Online Version Check")));
  // picSockIn also identifies this dialog's use of the layer: done() shuts the layer down only if
  // it is started on that widget.
  wsk_.WskStartup(picSockIn,
                  [this](int socket, std::int32_t lParam) { WSK_Events(socket, lParam); });
  // The box starts unchecked and has sent no toggled signal yet, so the handler is called by hand
  // to set the short height and hide the list.
  chkLog_Click();
  comStop->setEnabled(false);
}

frmVerCheck::~frmVerCheck() = default;

// The close button, Esc and the window's close box all end here through reject(). The timers are
// stopped so that no tick reaches FinishCheck or the status line after the dialog has closed.
void frmVerCheck::done(int result) {
  if (wsk_.WskIsStartedOn(picSockIn)) wsk_.WskShutdown();
  Timer1->stop();
  tmrTimeout->stop();
  QDialog::done(result);
}

bool frmVerCheck::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == txtInfo2)
      txtInfo_Click(2);
    else if (watched == txtInfo0)
      txtInfo_Click(0);
    else if (watched == txtInfo3)
      txtInfo_Click(3);
    else if (watched == txtInfo1 || watched == txtInfo1->viewport())
      txtInfo_Click(1);
  }
  // The release is passed on even after a click was handled, so selecting text in the boxes still
  // works.
  return QDialog::eventFilter(watched, event);
}

void frmVerCheck::SetInfo(int index, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  switch (index) {
    case 0:
      txtInfo0->setText(shown);
      txtInfo0->setCursorPosition(0);
      break;
    case 1: {
      // The texts use CR LF line ends; the box breaks lines at LF.
      QString lines = shown;
      lines.replace("\r\n", "\n");
      txtInfo1->setPlainText(lines);
      break;
    }
    case 2:
      // A line box shows the text around its cursor: from the start, so "http:" is seen.
      txtInfo2->setText(shown);
      txtInfo2->setCursorPosition(0);
      break;
    case 3:
      txtInfo3->setText(shown);
      txtInfo3->setCursorPosition(0);
      break;
  }
}

// FinishCheck reverses these steps, so they come before Start. If the exchange ended within Start,
// steps placed after it would leave the dialog waiting with no check running.
void frmVerCheck::comCheck_Click() {
  comCheck->setEnabled(false);
  comSetup->setEnabled(false);
  comStop->setEnabled(true);
  framCheck->hide();
  // One time limit covers the whole check, not each step of it; FinishCheck ends it.
  tmrTimeout->setInterval(timeoutMs_);
  tmrTimeout->start();
  exchange_.Start(own_.Host, own_.Port);
}

void frmVerCheck::WSK_Events(int, std::int32_t lParam) { exchange_.OnEvent(lParam); }

void frmVerCheck::ParseVersionResponse(const std::string& response) {
  const VersionAnswer answer = ParseVersionAnswer(response);
  if (!answer.ok) {
    // FinishCheck(true) takes its message from WskLastError, so the parser's error is put there
    // first.
    wsk_.WskLastError = answer.error;
    FinishCheck(true);
    return;
  }
  const VersionFileInfo& info = answer.info;
  // The version texts are compared for equality, not order: "1.0" and "1.00" would count as
  // different.
  const bool differs = info.ver != toolVersion_;
  SetInfo(0, differs ? "\t* 更新されてます *" : "\t* 最新です *");
  if (differs)
    SetTextColor(txtInfo0, QColor(255, 0, 0));
  else
    SetPlainTextColor(txtInfo0);
  if (differs) {
    Timer1->start();
  } else {
    Timer1->stop();
    // A blink stopped half-way must not leave the status line hidden.
    txtInfo0->setVisible(true);
  }
  SetInfo(3, "最新Ver : " + info.ver + "   更新日 : " + info.date);
  SetTextColor(txtInfo3, QColor(255, 0, 0));
  SetInfo(1, ExpandEscapes(info.comment));
  // This text is also what a click opens: txtInfo_Click reads the address back from the box.
  SetInfo(2, info.dlpage);
}

// The common end of a check, reached by an answer, a failed exchange, the cancel button and the
// time-out. With error true the caller must have made sure that WskLastError holds the message;
// with false the boxes keep what ParseVersionResponse wrote.
void frmVerCheck::FinishCheck(bool error) {
  if (error) {
    SetInfo(0, "");
    SetInfo(1, wsk_.WskLastError);
    SetInfo(2, "");
  }
  wsk_.WskClose();
  // The timer repeats, so if left running it would later replace the result with the time-out
  // message.
  tmrTimeout->stop();
  comStop->setEnabled(false);
  comCheck->setEnabled(true);
  comSetup->setEnabled(true);
  framCheck->show();
}

void frmVerCheck::AddLog(const std::string& text) {
  lstLog->addItem(QString::fromStdString(text));
  // Lets the list repaint during the exchange. It also delivers waiting clicks and timer ticks, so
  // comStop_Click or tmrTimeout_Timer may run before AddLog returns.
  QCoreApplication::processEvents();
}

std::string frmVerCheck::InputText(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
  const std::optional<std::string> answer = dialogs_.InputText(prompt, title, defaultText);
  // Cancel must differ from an empty answer, which comSetup_Click takes as "no proxy".
  return answer ? *answer : kFailureMarker;
}

void frmVerCheck::comStop_Click() {
  wsk_.WskLastError = "ユーザーにより作業を中断しました";
  FinishCheck(true);
}

void frmVerCheck::comSetup_Click() {
  std::string current;
  if (!own_.Host.empty()) {
    current = own_.Host;
    // Host "proxy" with port 8080 is offered as "proxy:8080"; with port -1, meaning none given, it
    // is just "proxy".
    if (own_.Port > 0) current += ':' + std::to_string(own_.Port);
  }
  const std::string prompt =
      "Proxyを入力（未使用時は空白に）してください\r\n\r\n\t指定書式　Proxy:ポート "
      "※ポートは省略可\r\n\r\n\t今の設定　" +
      (current.empty() ? std::string("使用しない") : current);
  const std::string answer = InputText(prompt, MakeTitle("設定"), current);
  // Cancel leaves the stored proxy as it was.
  if (answer == kFailureMarker) return;
  if (answer.empty()) {
    own_.Host = "";
    own_.Port = -1;
    return;
  }
  const std::size_t colon = answer.find(':');
  if (colon == std::string::npos) {
    own_.Host = answer;
    own_.Port = -1;
    return;
  }
  // The answer is split at its first colon, so "proxy:8080" gives host "proxy" and port 8080. A
  // port that ToNumber can't read becomes -1, as if it had been left out.
  own_.Host = std::string(TrimSpaces(std::string_view(answer).substr(0, colon)));
  own_.Port =
      ToNumber(std::string(TrimSpaces(std::string_view(answer).substr(colon + 1)))).value_or(-1);
}

void frmVerCheck::comClose_Click() { reject(); }

void frmVerCheck::chkLog_Click() {
  const bool shown = chkLog->isChecked();
  // The list begins at pixel 176, so 17 pixels of it would fall within the short height of 193.
  setFixedSize(Px(kWidth), Px(shown ? kHeightWithLog : kHeightWithoutLog));
  // The short height is the outer height of the original window; as our client height it
  // would still show the top of the list, so the list is hidden with it.
  lstLog->setVisible(shown);
}

void frmVerCheck::txtInfo_Click(int index) {
  // eventFilter reports clicks on all four boxes, but only the download page line acts on them.
  if (index != 2) return;
  // The address comes from the network: only a web address is handed to the desktop.
  OpenWebAddress(txtInfo2->text().toStdString());
}

// isHidden() tells the line's own state. isVisible() would also be false while framCheck is hidden
// during a check, and the blink would then not alternate.
void frmVerCheck::Timer1_Timer() { txtInfo0->setHidden(!txtInfo0->isHidden()); }

void frmVerCheck::tmrTimeout_Timer() {
  wsk_.WskLastError = "タイムアウト";
  FinishCheck(true);
}
