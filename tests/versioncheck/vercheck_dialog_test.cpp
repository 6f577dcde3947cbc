// frmVerCheck without a network: its controls, the response parser, the proxy setting and the
// download link.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "platform/codepage.h"
#include "servers.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "versioncheck/frmvercheck.h"
#include "versioncheck/wsk.h"

namespace {

// Both overloads return UTF-8, so a box compares directly with a string literal. toPlainText gives
// a line break as a single LF, which is why the expected comments further down use \n and not
// \r\n.
std::string Text(QLineEdit* box) { return box->text().toStdString(); }
std::string Text(QPlainTextEdit* box) { return box->toPlainText().toStdString(); }

// A response with a Content-Length that matches the body's CP932 bytes.
std::string Response(const std::string& status, const std::string& body) {
  // The length comes from the CP932 form and not from body.size(), because the strings here are
  // UTF-8. For example, 日本語のコメント has eight characters: 24 bytes in UTF-8 but 16 in CP932, and 16
  // is what the header has to say.
  return status +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(Cp932Length(body)) +
         "\r\n\r\n" + body;
}

// Builds a dialog that is not shown unless a test does so. The dialog works on the fixture's own
// settings and scripted dialogs, so a test can change own or queue an answer after construction
// and see the effect on the next click.
class Dialog : public ::testing::Test {
 protected:
  // This is the version the tool claims to have. A response with ver=01.04.02 therefore counts as
  // the latest one, and a different text counts as an update.
  Dialog() : dlg(dialogs, own, "01.04.02") {}
  // Fits indexes 0, 2 and 3. Box 1 is a plain text edit, so it needs Comment() instead.
  QLineEdit* Info(int i) { return Control<QLineEdit>(&dlg, pages::Indexed("txtInfo", i)); }
  QPlainTextEdit* Comment() { return Control<QPlainTextEdit>(&dlg, "txtInfo(1)"); }
  QPushButton* Button(const char* name) { return Control<QPushButton>(&dlg, name); }
  QTimer* Timer(const char* name) { return dlg.findChild<QTimer*>(name); }
  QColor Colour(QWidget* w) { return w->palette().color(QPalette::Text); }

  // The order of these members matters: dlg is built from the two before it, and as the last
  // member it is destroyed first, while they still exist.
  ScriptedDialogs dialogs;
  OwnSettings own;
  frmVerCheck dlg;
};

TEST_F(Dialog, LoadsIdleWithEveryControlInPlace) {
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Tavi カスタマイザ [Online Version Check]");
  EXPECT_TRUE(dlg.isModal());
  EXPECT_TRUE(dlg.windowFlags() & Qt::Tool);
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Twips at 96 dpi; the log starts hidden, so the dialog has its short height.
  EXPECT_EQ(dlg.size(), QSize(357, 193));
  // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());

  const struct {
    const char* name;
    const char* caption;
    QRect place;
  } buttons[] = {
      {"comCheck", "チェック開始", {272, 8, 81, 25}},
      {"comStop", "キャンセル", {272, 40, 81, 25}},
      {"comSetup", "設定", {272, 88, 81, 25}},
      {"comClose", "閉じる", {272, 120, 81, 25}},
  };
  for (const auto& b : buttons) {
    QPushButton* button = Button(b.name);
    ASSERT_TRUE(button) << b.name;
    EXPECT_EQ(button->text().toStdString(), b.caption);
    EXPECT_EQ(button->geometry(), b.place) << b.name;
  }
  EXPECT_TRUE(Button("comCheck")->isDefault());
  EXPECT_TRUE(Button("comCheck")->isEnabled());
  EXPECT_TRUE(Button("comSetup")->isEnabled());
  EXPECT_FALSE(Button("comStop")->isEnabled());

  auto* frame = Control<QGroupBox>(&dlg, "framCheck");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->title().toStdString(), "最新情報");
  EXPECT_EQ(frame->geometry(), QRect(8, 0, 257, 145));
  EXPECT_FALSE(frame->isHidden());
  // The index does not follow the position on screen: box 3 has its top at 32, between box 0 at 16
  // and box 1 at 48.
  const QRect boxes[4] = {{8, 16, 241, 17}, {8, 48, 241, 65}, {8, 120, 241, 17}, {8, 32, 241, 17}};
  for (int i = 0; i < 4; ++i) {
    QWidget* box = Control<QWidget>(&dlg, pages::Indexed("txtInfo", i));
    ASSERT_TRUE(box) << i;
    EXPECT_EQ(box->parentWidget(), frame);
    EXPECT_EQ(box->geometry(), boxes[i]) << i;
  }
  EXPECT_TRUE(Info(0)->isReadOnly());
  EXPECT_TRUE(Comment()->isReadOnly());
  EXPECT_EQ(Info(2)->toolTip().toStdString(), "最新ファイルがアップロードされているページ");
  EXPECT_EQ(Colour(Info(2)), QColor(0, 0, 255));
  EXPECT_EQ(Info(2)->cursor().shape(), Qt::PointingHandCursor);

  auto* label = Control<QLabel>(&dlg, "Label1");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text().toStdString(), "しばしお待ちください・・・");
  EXPECT_EQ(label->pos(), QPoint(80, 64));
  auto* log = Control<QListWidget>(&dlg, "lstLog");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->count(), 0);
  EXPECT_EQ(log->geometry(), QRect(8, 176, 345, 100));
  auto* chk = Control<QCheckBox>(&dlg, "chkLog");
  ASSERT_TRUE(chk);
  EXPECT_EQ(chk->text().toStdString(), "詳細表示");
  EXPECT_FALSE(chk->isChecked());
  EXPECT_EQ(chk->geometry(), QRect(8, 152, 105, 12));

  ASSERT_TRUE(Timer("Timer1"));
  EXPECT_EQ(Timer("Timer1")->interval(), 800);
  EXPECT_FALSE(Timer("Timer1")->isActive());
  ASSERT_TRUE(Timer("tmrTimeout"));
  EXPECT_FALSE(Timer("tmrTimeout")->isActive());
  // Qt's default coarse timers may fire up to five percent off their interval, so the type is
  // checked as well as the idle state.
  EXPECT_EQ(Timer("tmrTimeout")->timerType(), Qt::PreciseTimer);
  // This widget is the window that the socket layer is started on. It serves as the target of
  // notifications and is not meant to be seen.
  EXPECT_TRUE(Control<QWidget>(&dlg, "picSockIn")->isHidden());
}

// The log occupies y 176 to 276. The short height of 193 would cut through it and the tall one of
// 303 holds it whole, so the log has to be hidden as well as the dialog shortened.
TEST_F(Dialog, LogBoxSwitchesBetweenTheTwoHeights) {
  auto* chk = Control<QCheckBox>(&dlg, "chkLog");
  auto* log = Control<QListWidget>(&dlg, "lstLog");
  // Whatever shows lies wholly inside the dialog: the short form shows no strip of the log.
  auto expectNothingCut = [&](const char* state) {
    for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // isVisibleTo tells whether the widget would show if the dialog did. The dialog is not shown
      // in this test, so isVisible would be false throughout and the loop would check nothing.
      if (!w->isVisibleTo(&dlg)) continue;
      EXPECT_TRUE(dlg.rect().contains(w->geometry()))
          << state << " " << w->objectName().toStdString();
    }
  };
  EXPECT_FALSE(log->isVisibleTo(&dlg));
  expectNothingCut("at load");
  chk->setChecked(true);
  EXPECT_EQ(dlg.size(), QSize(357, 303));
  EXPECT_TRUE(log->isVisibleTo(&dlg));
  expectNothingCut("ticked");
  chk->setChecked(false);
  EXPECT_EQ(dlg.size(), QSize(357, 193));
  EXPECT_FALSE(log->isVisibleTo(&dlg));
  expectNothingCut("cleared");
}

// The three ways reach the dialog through different paths: a button's click, a key event and a
// request to close the window. The layer has to be stopped on each of them, or it would stay
// started on a closed dialog's window.
TEST(DialogClose, EveryWayOfClosingShutsTheSocketLayerDown) {
  const char* ways[] = {"comClose", "Esc", "close box"};
  for (const char* way : ways) {
    // Closing ends the socket layer, so each way needs a new dialog with a layer that is running.
    ScriptedDialogs dialogs;
    OwnSettings own;
    frmVerCheck dlg(dialogs, own, "01.04.02");
    dlg.show();
    QWidget* window = Control<QWidget>(&dlg, "picSockIn");
    // The layer has to be running beforehand, or the check after closing would pass without
    // proving anything.
    ASSERT_TRUE(dlg.SocketLayer().WskIsStartedOn(window)) << way;
    // The conversion to std::string makes this a comparison of text; two plain char pointers would
    // be compared by address.
    if (way == std::string("comClose")) {
      Control<QPushButton>(&dlg, "comClose")->click();
    } else if (way == std::string("Esc")) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(&dlg, &esc);
    } else {
      dlg.close();
    }
    EXPECT_FALSE(dlg.SocketLayer().WskIsStartedOn(window)) << way;
    EXPECT_FALSE(dlg.isVisible()) << way;
    // Closing must not report Accepted to a caller that looks at the result.
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << way;
  }
}

// One response and the state of the dialog after parsing it. A failed parse is recognised by its
// text in the comment box together with an empty version line, since the dialog is new for each
// case.
struct ParseCase {
  const char* what;
  std::string response;
  // Expected boxes after the parse: status line, comment box (line breaks as LF), link,
  // version line.
  std::string status, comment, link, version;
  // The colour expected for the status line, looked at only where a status is expected, and
  // whether Timer1 runs afterwards.
  bool red, blinking;
};

// The table fixes these rules: the version is compared as text for equality, so an older one also
// counts as an update; section and key names must match exactly, including case and spaces; the
// body must have the length that Content-Length gives in CP932 bytes; and a code other than 200 is
// reported as a server error, with 0 when the status line lacks its reason.
TEST_F(Dialog, ParsesResponsesAsTheToolAlwaysHas) {
  // This text is pure ASCII, so latest.size() is its CP932 length too. The case with the
  // lower-case header therefore gives a correct number and fails on the spelling of the name
  // alone.
  const std::string latest = "[Tavi Cust]\r\nver=01.04.02\r\ndate=2002/01/19\r\n";
  const std::string error404 = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found";
  // Expected in both the status box and the link box when a check fails; the reason then stands in
  // the comment box.
  const std::string failed = "";
  // The last case shows what happens without an empty line. The response has 15 + 2 + 18 = 35
  // characters, and the body is taken from the fourth one on, which leaves 32, just the length
  // stated. The parse succeeds, finds no section and reports an update with an empty version and
  // date.
  const ParseCase cases[] = {
      {"same version", Response("HTTP/1.0 200 OK", latest), "\t* 最新です *", "", "",
       "最新Ver : 01.04.02   更新日 : 2002/01/19", false, false},
      {"newer version",
       Response("HTTP/1.1 200 OK",
                "[Tavi Cust]\r\nver=01.04.03\r\ndate=2002/03/01\r\ncomment=新しい版です\r\n"
                "dlpage=http://www.tavicust.example/dl.html\r\n"),
       "\t* 更新されてます *", "新しい版です", "http://www.tavicust.example/dl.html",
       "最新Ver : 01.04.03   更新日 : 2002/03/01", true, true},
      {"older version", Response("HTTP/1.0 200 OK", "[Tavi Cust]\r\nver=01.04.01\r\ndate=d\r\n"),
       "\t* 更新されてます *", "", "", "最新Ver : 01.04.01   更新日 : d", true, true},
      {"no section", Response("HTTP/1.0 200 OK", "[Other]\r\nver=01.04.02\r\ndate=x\r\n"),
       "\t* 更新されてます *", "", "", "最新Ver :    更新日 : ", true, true},
      {"section name is exact",
       Response("HTTP/1.0 200 OK",
                "[tavi cust]\r\nver=01.04.02\r\n[Tavi Cust] \r\nver=01.04.02\r\n"),
       "\t* 更新されてます *", "", "", "最新Ver :    更新日 : ", true, true},
      {"other sections and keys are ignored, the last value wins",
       Response("HTTP/1.0 200 OK",
                "ver=9\r\n[Tavi Cust]\r\nver=01.04.01\r\nVer=7\r\nver = 8\r\nver=01.04.02\r\n"
                "[Next]\r\nver=5\r\n"),
       "\t* 最新です *", "", "", "最新Ver : 01.04.02   更新日 : ", false, false},
      {"multi-line comment",
       Response("HTTP/1.0 200 OK", latest + "comment=line1\\nline2\\tend\r\n"), "\t* 最新です *",
       "line1\nline2\tend", "", "最新Ver : 01.04.02   更新日 : 2002/01/19", false, false},
      {"Content-Length counts CP932 bytes",
       Response("HTTP/1.0 200 OK", latest + "comment=日本語のコメント\r\n"), "\t* 最新です *",
       "日本語のコメント", "", "最新Ver : 01.04.02   更新日 : 2002/01/19", false, false},
      {"Content-length in lower case is not the length",
       "HTTP/1.0 200 OK\r\nContent-length: " + std::to_string(latest.size()) + "\r\n\r\n" + latest,
       failed, "情報を全種得出来ませんでした", failed, "", false, false},
      {"body shorter than its Content-Length",
       "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n" + latest, failed,
       "情報を全種得出来ませんでした", failed, "", false, false},
      {"no Content-Length and a body", "HTTP/1.0 200 OK\r\n\r\n" + latest, failed,
       "情報を全種得出来ませんでした", failed, "", false, false},
      {"404", error404, failed, "サーバからエラーが帰ってきました\nCode = 404", failed, "", false,
       false},
      {"status line without a reason", Response("HTTP/1.0 200", latest), failed,
       "サーバからエラーが帰ってきました\nCode = 0", failed, "", false, false},
      {"a later status line overrides", Response("HTTP/1.0 200 OK\r\nHTTP/1.0 302 Found", latest),
       failed, "サーバからエラーが帰ってきました\nCode = 302", failed, "", false, false},
      {"no status line", "Content-Length: 0\r\n\r\n", failed,
       "ProxyサーバがHTTP用ではない可能性が有ります", failed, "", false, false},
      {"empty response", "", failed, "ProxyサーバがHTTP用ではない可能性が有ります", failed, "",
       false, false},
      {"no empty line: the body starts at the fourth character", "HTTP/1.0 200 OK", failed,
       "情報を全種得出来ませんでした", failed, "", false, false},
      {"no empty line and a length that fits what follows the third character",
       "HTTP/1.0 200 OK\r\nContent-Length: 32", "\t* 更新されてます *", "", "",
       "最新Ver :    更新日 : ", true, true},
  };
  // Each case gets a new dialog because a failure leaves the former version line in place. In a
  // shared dialog the cases that expect an empty version line would see the text of an earlier
  // case.
  for (const ParseCase& c : cases) {
    ScriptedDialogs d;
    OwnSettings o;
    frmVerCheck fresh(d, o, "01.04.02");
    fresh.ParseVersionResponse(c.response);
    auto* s = Control<QLineEdit>(&fresh, "txtInfo(0)");
    EXPECT_EQ(Text(s), c.status) << c.what;
    EXPECT_EQ(Text(Control<QPlainTextEdit>(&fresh, "txtInfo(1)")), c.comment) << c.what;
    EXPECT_EQ(Text(Control<QLineEdit>(&fresh, "txtInfo(2)")), c.link) << c.what;
    auto* v = Control<QLineEdit>(&fresh, "txtInfo(3)");
    EXPECT_EQ(Text(v), c.version) << c.what;
    EXPECT_EQ(fresh.findChild<QTimer*>("Timer1")->isActive(), c.blinking) << c.what;
    if (!c.status.empty()) {
      EXPECT_EQ(s->palette().color(QPalette::Text), c.red ? QColor(255, 0, 0) : QColor(0, 0, 0))
          << c.what;
      // The version line is red for the latest version too; c.red describes the status line alone.
      EXPECT_EQ(v->palette().color(QPalette::Text), QColor(255, 0, 0)) << c.what;
    }
  }
}

// A download page longer than its box is shown from its first character.
TEST_F(Dialog, DownloadPageShowsItsStart) {
  // The address has 28 + 120 + 8 = 156 characters, far more than fit into a box 241 pixels wide.
  const std::string page = "http://www.tavicust.example/" + std::string(120, 'd') + "/dl.html";
  dlg.show();
  dlg.ParseVersionResponse(
      Response("HTTP/1.0 200 OK", "[Tavi Cust]\r\nver=01.04.03\r\ndlpage=" + page + "\r\n"));
  QLineEdit* box = Info(2);
  ASSERT_EQ(Text(box), page);
  // A precondition: a text that fits its box would not scroll, and the checks below would hold
  // whatever the dialog did.
  ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width());
  // QLineEdit::setText leaves the cursor at the end of the text, which brings the tail of a long
  // address into view. The dialog has to move the cursor back to 0 after setting it.
  EXPECT_EQ(box->cursorPosition(), 0);
  // The cursor (at the text's start) stands at the box's left edge: nothing is scrolled away.
  EXPECT_LT(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8);
}

TEST_F(Dialog, FailureKeepsTheLastVersionLine) {
  dlg.ParseVersionResponse(Response(
      "HTTP/1.0 200 OK",
      "[Tavi Cust]\r\nver=01.04.03\r\ndate=2002/03/01\r\ncomment=c\r\ndlpage=http://a/\r\n"));
  ASSERT_EQ(Text(Info(0)), "\t* 更新されてます *");
  dlg.ParseVersionResponse("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(Text(Info(0)), "");
  EXPECT_EQ(Text(Comment()), "サーバからエラーが帰ってきました\nCode = 500");
  EXPECT_EQ(Text(Info(2)), "");
  // The version line is the one box a failed check leaves alone, so the last known version stays
  // readable beside the error.
  EXPECT_EQ(Text(Info(3)), "最新Ver : 01.04.03   更新日 : 2002/03/01");
  // The dialog is idle again.
  EXPECT_TRUE(Button("comCheck")->isEnabled());
  EXPECT_TRUE(Button("comSetup")->isEnabled());
  EXPECT_FALSE(Button("comStop")->isEnabled());
  // Running the end of the check again, as the close notification does, changes nothing.
  dlg.FinishCheck(false);
  EXPECT_EQ(Text(Comment()), "サーバからエラーが帰ってきました\nCode = 500");
}

TEST_F(Dialog, StatusLineBlinksWhileANewerVersionIsShown) {
  dlg.ParseVersionResponse(Response("HTTP/1.0 200 OK", "[Tavi Cust]\r\nver=01.04.03\r\n"));
  QTimer* blink = Timer("Timer1");
  ASSERT_TRUE(blink->isActive());
  EXPECT_EQ(blink->interval(), 800);
  // The starting phase is read and not assumed. Two changes from it then prove that the timer both
  // hides and shows the line, which takes about 1.6 seconds at 800 ms a step.
  const bool hidden = Info(0)->isHidden();
  ASSERT_TRUE(WaitFor([&] { return Info(0)->isHidden() != hidden; }));
  ASSERT_TRUE(WaitFor([&] { return Info(0)->isHidden() == hidden; }));

  // Leave it hidden mid-blink; the next "latest" result must show it steadily.
  if (!Info(0)->isHidden()) dlg.Timer1_Timer();
  // No event loop runs between the manual toggle and this check, so the timer cannot flip the line
  // back in between.
  ASSERT_TRUE(Info(0)->isHidden());
  dlg.ParseVersionResponse(Response("HTTP/1.0 200 OK", "[Tavi Cust]\r\nver=01.04.02\r\n"));
  EXPECT_FALSE(blink->isActive());
  EXPECT_FALSE(Info(0)->isHidden());
  EXPECT_EQ(Colour(Info(0)), QColor(0, 0, 0));
}

// An answer typed into the proxy prompt and the settings it leads to. A port of -1 stands for no
// usable port.
struct ProxyCase {
  const char* answer;
  std::string host;
  int port;
};

// With a colon both parts are trimmed, so " P : 3128 " gives P and 3128. Without one the answer is
// stored as typed, and " P " keeps its spaces. A port that is missing or no number becomes -1, and
// "a:1:2" ends as host a without a port.
TEST_F(Dialog, ProxyAnswers) {
  const ProxyCase cases[] = {
      {"P:8080", "P", 8080}, {"P", "P", -1}, {" P : 3128 ", "P", 3128}, {"P:abc", "P", -1},
      {" P ", " P ", -1},    {"", "", -1},   {"P:", "P", -1},           {"a:1:2", "a", -1},
  };
  for (const ProxyCase& c : cases) {
    // Start values that differ from the expected results, so a setting that the click left
    // unchanged would be noticed.
    own = OwnSettings{"", "old.example", 8000};
    dialogs.Clear();
    dialogs.AnswerInput(std::string(c.answer));
    Button("comSetup")->click();
    EXPECT_EQ(own.Host, c.host) << c.answer;
    EXPECT_EQ(own.Port, c.port) << c.answer;
  }
}

TEST_F(Dialog, ProxyCancelChangesNothing) {
  own = OwnSettings{"NotePad.exe", "old.example", 8000};
  // nullopt stands for a cancelled prompt. It differs from an empty answer, which is accepted and
  // empties the host.
  dialogs.AnswerInput(std::nullopt);
  Button("comSetup")->click();
  EXPECT_EQ(own.Host, "old.example");
  EXPECT_EQ(own.Port, 8000);
  EXPECT_EQ(own.OpenExe, "NotePad.exe");
}

// The port is shown only when it is usable: -1 and 0 both leave the bare host. Without a host the
// port is left out as well, and the prompt says 使用しない while the input field starts empty.
TEST_F(Dialog, ProxyPromptShowsTheCurrentSetting) {
  const struct {
    OwnSettings own;
    std::string current;
    std::string shown;
  } cases[] = {
      {{"", "proxy.example", 8080}, "proxy.example:8080", "proxy.example:8080"},
      {{"", "proxy.example", -1}, "proxy.example", "proxy.example"},
      {{"", "proxy.example", 0}, "proxy.example", "proxy.example"},
      {{"", "", 8080}, "", "使用しない"},
  };
  for (const auto& c : cases) {
    own = c.own;
    // Drops the calls recorded for the case before, so that exactly one is left to examine at
    // index 0.
    dialogs.Clear();
    dlg.comSetup_Click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const DialogCall& call = dialogs.calls[0];
    EXPECT_EQ(call.kind, "InputText");
    EXPECT_EQ(call.title, "Tavi カスタマイザ [設定]");
    EXPECT_EQ(call.defaultText, c.current);
    EXPECT_EQ(call.text,
              "Proxyを入力（未使用時は空白に）してください\r\n\r\n\t指定書式　Proxy:ポート "
              "※ポートは省略可\r\n\r\n\t今の設定　" +
                  c.shown);
  }
}

// Answers are used up in the order they were queued. The two calls show that a caller can tell a
// cancelled prompt from an empty entry.
TEST_F(Dialog, InputTextGivesTheFailureMarkerOnCancel) {
  dialogs.AnswerInput(std::nullopt);
  dialogs.AnswerInput(std::string());
  // The marker is a string of one NUL character. It is built by count because the literal "\0"
  // would convert to an empty string, the very value it must differ from.
  EXPECT_EQ(dlg.InputText("p", "t", "d"), std::string(1, '\0'));
  EXPECT_EQ(dlg.InputText("p", "t", "d"), "");
}

}  // namespace

// Records the addresses the desktop is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> opened;
 public slots:
  // QDesktopServices calls this slot by its name through the meta-object system, so a new name has
  // to go into the "Open" string in Links::SetUp as well.
  void Open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

namespace {

// Routes the listed schemes to the recorder for the length of a test, so a click on a link is
// noted and no program is started on the machine.
class Links : public Dialog {
 protected:
  void SetUp() override {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
  }
  // The handlers are registered for the whole process. They have to go before the recorder does,
  // or Qt would keep a receiver that no longer exists.
  void TearDown() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }
  // Delivers press and release straight to the widget, synchronously and without the window
  // system. On release the set of held buttons is already empty, hence NoButton there.
  void Click(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
  }
  // The refused schemes are registered too: if the dialog did open one of them, the recorder would
  // see it and the test would fail.
  static constexpr const char* kSchemes[] = {"http", "https",      "mailto", "file",
                                             "ftp",  "javascript", "smb",    "tavi"};
  UrlRecorder recorder;
};

TEST_F(Links, DownloadAddressOpensOnlyWebAddresses) {
  const struct {
    const char* dlpage;
    bool opens;
  } cases[] = {
      {"http://www.tavicust.example/dl.html", true},
      {"https://www.tavicust.example/dl.html", true},
      {"HTTP://www.tavicust.example/", true},
      {"", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@tavicust.example", false},
      {"ftp://ftp.tavicust.example/x", false},
      {"smb://host/share", false},
      {"tavi:run", false},
      {"http://", false},
      {"http://exa mple/", false},
  };
  for (const auto& c : cases) {
    recorder.opened.clear();
    dlg.ParseVersionResponse(
        Response("HTTP/1.0 200 OK", std::string("[Tavi Cust]\r\ndlpage=") + c.dlpage + "\r\n"));
    // A refused address is still displayed as it came; the decision falls at the click.
    ASSERT_EQ(Text(Info(2)), c.dlpage);
    Click(Info(2));
    if (c.opens) {
      ASSERT_EQ(recorder.opened.size(), 1u) << c.dlpage;
      EXPECT_EQ(QUrl(QString::fromStdString(recorder.opened[0])),
                QUrl(QString::fromUtf8(c.dlpage)));
    } else {
      EXPECT_TRUE(recorder.opened.empty()) << c.dlpage;
    }
  }
  // The other boxes open nothing.
  dlg.ParseVersionResponse(
      Response("HTTP/1.0 200 OK", "[Tavi Cust]\r\ncomment=http://a.example/\r\ndlpage=\r\n"));
  recorder.opened.clear();
  Click(Info(0));
  Click(Info(3));
  // A plain text edit receives its mouse events through its viewport, so the click has to go
  // there. The comment holds a web address at this point, and it must not act as a link.
  Click(Comment()->viewport());
  EXPECT_TRUE(recorder.opened.empty());
}

TEST(VersionFile, UrlIsOursOnAReservedDomain) {
  const std::string url = VersionFileUrl;
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(url.rfind("http://", 0), 0u);
  // Names under .example are reserved for documentation and belong to no real site.
  EXPECT_EQ(UrlHost(url), "www.tavicust.example");
  EXPECT_TRUE(url.ends_with("/file/softsdata.ini"));
}

}  // namespace

#include "vercheck_dialog_test.moc"
