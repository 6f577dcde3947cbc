// The version check end to end on a real event loop: nginx with the shipped files, tinyproxy, and
// misbehaving servers.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "servers.h"
#include "support/scripted_dialogs.h"
#include "support/wait.h"
#include "versioncheck/frmvercheck.h"
#include "versioncheck/wsk.h"

namespace {

// Short enough for a test, long enough for a loaded machine to finish a good exchange.
constexpr int kShortTimeoutMs = 1500;

// Runs a whole check in a dialog that Open creates. A test usually starts its server, puts the
// port into own and calls Open, then follows the check through the boxes, the log and the buttons.
class Check : public ::testing::Test {
 protected:
  // The dialog pointed at a loopback URL; the tool itself always uses VersionFileUrl.
  void Open(const std::string& url, const std::string& toolVersion = "01.04.02",
            int timeoutMs = kVersionCheckTimeoutMs) {
    dlg = std::make_unique<frmVerCheck>(dialogs, own, toolVersion, nullptr, url, timeoutMs);
    dlg->show();
  }
  QPushButton* Button(const char* name) { return Control<QPushButton>(dlg.get(), name); }
  std::string Info(int i) {
    if (i == 1)
      return Control<QPlainTextEdit>(dlg.get(), "txtInfo(1)")->toPlainText().toStdString();
    return Control<QLineEdit>(dlg.get(), pages::Indexed("txtInfo", i))->text().toStdString();
  }
  QLineEdit* Status() { return Control<QLineEdit>(dlg.get(), "txtInfo(0)"); }
  QTimer* Timer(const char* name) { return dlg->findChild<QTimer*>(name); }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    auto* list = Control<QListWidget>(dlg.get(), "lstLog");
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
  bool Idle() { return Button("comCheck")->isEnabled(); }
  // Starts a check and waits for its end.
  void RunCheck(int waitMs = 40000) {
    // The click disables comCheck before it returns, so Idle is false when the wait begins.
    // Otherwise WaitFor would succeed at once, before the check had run.
    Button("comCheck")->click();
    // A failed ASSERT leaves only this helper, and the calling test goes on; its own expectations
    // then fail as well.
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, waitMs)) << "the check did not end";
  }
  void ExpectIdle() {
    EXPECT_TRUE(Button("comCheck")->isEnabled());
    EXPECT_TRUE(Button("comSetup")->isEnabled());
    EXPECT_FALSE(Button("comStop")->isEnabled());
    EXPECT_FALSE(Control<QGroupBox>(dlg.get(), "framCheck")->isHidden());
    EXPECT_FALSE(Timer("tmrTimeout")->isActive());
  }
  // The log of a good check: its fixed lines around one or more receipts.
  void ExpectSuccessfulLog() {
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "<サーバに接続");
    EXPECT_EQ(log[1], ">接続完了");
    EXPECT_EQ(log[2], "<ファイル要求送信");
    for (std::size_t i = 3; i + 1 < log.size(); ++i) EXPECT_EQ(log[i], ">データ受信") << i;
    EXPECT_EQ(log.back(), ">サーバから切断");
  }

  ScriptedDialogs dialogs;
  OwnSettings own;
  // Declared last so that it goes first: the dialog uses dialogs and own.
  std::unique_ptr<frmVerCheck> dlg;
};

TEST_F(Check, DirectFromNginxWithThePortOfTheOwnSettings) {
  NginxServer nginx;
  const std::string problem = nginx.Launch();
  ASSERT_EQ(problem, "");
  // With no proxy host set the check connects to the URL's host, but on the port of the settings.
  // The URL names no port, so this is how the check reaches nginx on its free one.
  own.Port = nginx.port();
  Open("http://127.0.0.1/file/softsdata.ini");
  // Clicks directly instead of using RunCheck, because the state of a running check can be seen
  // only before the event loop goes on.
  Button("comCheck")->click();
  EXPECT_FALSE(Button("comCheck")->isEnabled());
  EXPECT_FALSE(Button("comSetup")->isEnabled());
  EXPECT_TRUE(Button("comStop")->isEnabled());
  EXPECT_TRUE(Control<QGroupBox>(dlg.get(), "framCheck")->isHidden());
  ASSERT_TRUE(WaitFor([&] { return Idle(); }, 40000));

  ExpectSuccessfulLog();
  ExpectIdle();
  EXPECT_EQ(Info(0), "\t* 最新です *");
  EXPECT_EQ(Status()->palette().color(QPalette::Text), QColor(0, 0, 0));
  EXPECT_FALSE(Timer("Timer1")->isActive());
  EXPECT_EQ(Info(3), "最新Ver : 01.04.02   更新日 : 2002/01/19");
  EXPECT_EQ(Info(1), "Tavi カスタマイザの最新版です。\n不具合やご要望は作者までお知らせください。");
  EXPECT_EQ(Info(2), "http://www.tavicust.example/download.html");
  // The request line carries the whole URL, also without a proxy.
  EXPECT_NE(nginx.AccessLog().find("GET http://127.0.0.1/file/softsdata.ini HTTP/1.0|Zek Version "
                                   "Check|127.0.0.1|-\n"),
            std::string::npos)
      << nginx.AccessLog();
}

TEST_F(Check, ThroughTinyproxySetByTheProxyAnswer) {
  NginxServer nginx;
  ASSERT_EQ(nginx.Launch(), "");
  TinyProxy proxy;
  ASSERT_EQ(proxy.Launch(), "");
  // Behind a proxy the URL names the web server's own port.
  Open("http://127.0.0.1:" + std::to_string(nginx.port()) + "/file/softsdata.ini", "01.04.01");
  // The answer replaces the settings after the dialog was built, so the check has to use the
  // values current at the click on comCheck.
  dialogs.AnswerInput("127.0.0.1:" + std::to_string(proxy.port()));
  Button("comSetup")->click();
  ASSERT_EQ(own.Host, "127.0.0.1");
  ASSERT_EQ(own.Port, proxy.port());
  RunCheck();

  ExpectSuccessfulLog();
  ExpectIdle();
  // The dialog was opened as 01.04.01 and the file says 01.04.02, so the texts differ and an
  // update is reported.
  EXPECT_EQ(Info(0), "\t* 更新されてます *");
  EXPECT_EQ(Status()->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(Info(3), "最新Ver : 01.04.02   更新日 : 2002/01/19");
  ASSERT_TRUE(Timer("Timer1")->isActive());
  EXPECT_EQ(Timer("Timer1")->interval(), 800);
  const bool hidden = Status()->isHidden();
  EXPECT_TRUE(WaitFor([&] { return Status()->isHidden() != hidden; }));
  // The request reached nginx through the proxy.
  const std::string log = nginx.AccessLog();
  EXPECT_NE(log.find("|Zek Version Check|127.0.0.1:" + std::to_string(nginx.port()) + "|"),
            std::string::npos)
      << log;
  // The last field of the access log is the Via header, which the proxy adds with its name; a
  // direct request has "-" there.
  EXPECT_NE(log.find("tinyproxy"), std::string::npos) << log;

  // A second check in the same dialog works the same way and keeps the log.
  const std::size_t lines = Log().size();
  RunCheck();
  // The second check adds at least five lines to the kept ones: a log of 5 has to grow to 10 or
  // more, which is greater than 5 + 4.
  EXPECT_GT(Log().size(), lines + 4);
  EXPECT_EQ(Log().back(), ">サーバから切断");
}

// The socket layer passes a refused connection to no handler, so the timeout is what ends this
// check. That is why the log stops at its first line and the short limit is used.
TEST_F(Check, ClosedPortEndsInTimeOut) {
  own.Port = FreePort();
  Open("http://127.0.0.1/file/softsdata.ini", "01.04.02", kShortTimeoutMs);
  RunCheck();
  EXPECT_EQ(Info(1), "タイムアウト");
  EXPECT_EQ(Info(0), "");
  EXPECT_EQ(Info(2), "");
  EXPECT_EQ(Log(), std::vector<std::string>{"<サーバに接続"});
  ExpectIdle();
}

TEST_F(Check, ServerThatNeverAnswersEndsInTimeOut) {
  ScriptServer server(ScriptServer::Mode::Silent);
  own.Port = server.port();
  Open("http://127.0.0.1/file/softsdata.ini", "01.04.02", kShortTimeoutMs);
  RunCheck();
  EXPECT_EQ(Info(1), "タイムアウト");
  // The connection and the request both succeeded, so three lines are present and no receipt
  // follows.
  EXPECT_EQ(Log(), (std::vector<std::string>{"<サーバに接続", ">接続完了", "<ファイル要求送信"}));
  EXPECT_EQ(server.received().toStdString(),
            BuildGetRequest("Zek Version Check", "http://127.0.0.1/file/softsdata.ini"));
  ExpectIdle();
}

// The default timeout stays in force here, so that the button and not the timer ends the check.
TEST_F(Check, CancelEndsTheCheck) {
  ScriptServer server(ScriptServer::Mode::Silent);
  own.Port = server.port();
  Open("http://127.0.0.1/file/softsdata.ini");
  Button("comCheck")->click();
  // The third line says the request has gone out. From then on the check is waiting for an answer
  // that will not come, the state in which to cancel.
  ASSERT_TRUE(WaitFor([&] { return Log().size() == 3; }));
  ASSERT_TRUE(Button("comStop")->isEnabled());
  EXPECT_EQ(Button("comStop")->text().toStdString(), "キャンセル");
  Button("comStop")->click();
  // There is no wait before this: the click finishes the cancellation before it returns.
  EXPECT_EQ(Info(1), "ユーザーにより作業を中断しました");
  ExpectIdle();
  // The cancelled exchange closed its connection and logs nothing more.
  const std::size_t lines = Log().size();
  ASSERT_TRUE(WaitFor([&] { return server.ended() == 1; }));
  // Notifications still in the queue are handed out now; a leftover one would add a log line.
  DeliverPendingEvents();
  EXPECT_EQ(Log().size(), lines);
  EXPECT_FALSE(dlg->SocketLayer().WskAwaitsEvents());
}

// The server does not close the connection, so the check can end early only through the receive
// bound.
TEST_F(Check, ServerSendingMoreThanTheBoundEndsTheCheck) {
  ScriptServer server(ScriptServer::Mode::Flood);
  own.Port = server.port();
  Open("http://127.0.0.1/file/softsdata.ini");
  RunCheck();
  EXPECT_EQ(Info(1), kReceiveLimitText);
  EXPECT_EQ(Info(0), "");
  // What had arrived up to the bound is discarded and not parsed.
  EXPECT_TRUE(dlg->ResponseText().empty());
  // The dialog gives up the connection itself, so the log has no line for a disconnect by the
  // server.
  EXPECT_EQ(Log().back(), ">データ受信");
  ExpectIdle();
}

TEST_F(Check, ProxyThatIsNoWebProxy) {
  // A mail server's greeting has no HTTP status line, which leads to the hint about the proxy.
  ScriptServer server(ScriptServer::Mode::Respond, "220 mail.example ESMTP\r\n");
  own.Host = "127.0.0.1";
  own.Port = server.port();
  // With a proxy host set the connection goes to loopback and the URL is only text in the request.
  // It has to equal VersionFileUrl for the comparison at the end to hold.
  Open("http://www.tavicust.example/file/softsdata.ini");
  RunCheck();
  EXPECT_EQ(Info(1), "ProxyサーバがHTTP用ではない可能性が有ります");
  EXPECT_EQ(Log().back(), ">サーバから切断");
  // The proxy got the request for our own address.
  EXPECT_EQ(server.received().toStdString(), BuildGetRequest("Zek Version Check", VersionFileUrl));
}

}  // namespace
