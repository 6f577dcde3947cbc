// The socket layer: request text, URL host, error texts, notifications and reads against loopback
// servers.
#include "versioncheck/wsk.h"

#include <gtest/gtest.h>

#include <QObject>
#include <cerrno>
#include <vector>

#include "platform/codepage.h"
#include "servers.h"
#include "support/wait.h"

namespace {

TEST(BuildGetRequest, SevenLinesWithTheWholeUrl) {
  EXPECT_EQ(BuildGetRequest("Zek Version Check", "http://H/file/softsdata.ini"),
            "GET http://H/file/softsdata.ini HTTP/1.0\r\n"
            "Accept: text/plain\r\n"
            "Accept-Language: ja\r\n"
            "User-Agent: Zek Version Check\r\n"
            "Host: H\r\n"
            "pragma: no-cache\r\n"
            "\r\n");
  EXPECT_EQ(BuildGetRequest("A", "http://www.example.com:8080/x/file/softsdata.ini"),
            "GET http://www.example.com:8080/x/file/softsdata.ini HTTP/1.0\r\n"
            "Accept: text/plain\r\nAccept-Language: ja\r\nUser-Agent: A\r\n"
            "Host: www.example.com:8080\r\npragma: no-cache\r\n\r\n");
}

TEST(UrlHost, TextBetweenSchemeAndFirstSlash) {
  const struct {
    const char* url;
    const char* host;
  } cases[] = {
      {"http://www.tavicust.example/file/softsdata.ini", "www.tavicust.example"},
      {"http://127.0.0.1:8080/file/softsdata.ini", "127.0.0.1:8080"},
      {"https://h/", "h"},
      {"http://a/b://c/d", "a"},  // only the first "://" counts
      {"http://nopath", "nopath"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
}

// A code without an entry is shown as its number in parentheses. 10059 lies among the known codes
// and still takes this path, so the table is searched by exact value.
TEST(WskErrorText, KnownCodesAndUnknownOnes) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {10004, "呼び出しが取り消された。"},
      {10035, "このソケットはノンブロッキング型である。"},
      {10054, "リモートホストから切断された。"},
      {10060, "接続処理タイムアウト。"},
      {10061, "接続が拒否された。"},
      {10093, "WSAStartup関数を呼び出していないか、失敗しています。"},
      {11001, "ホストが見つからない。"},
      {11004, "データレコードの型が要求されていない。"},
      {10059, "(10059)"},
      {0, "(0)"},
      {-5, "(-5)"},
  };
  for (const auto& c : cases) EXPECT_EQ(WskErrorText(c.code), c.text) << c.code;
}

// ECONNRESET and EPIPE lead to the same message, because on Linux a send to a peer that has gone
// can fail with either.
TEST(WskErrorText, LinuxErrnoValuesReachTheirWinSockMessages) {
  // Linux numbers its errors differently from WinSock, so each one needs its mapping.
  const struct {
    int err;
    const char* text;
  } cases[] = {
      {ECONNREFUSED, "接続が拒否された。"},
      {ECONNRESET, "リモートホストから切断された。"},
      {EPIPE, "リモートホストから切断された。"},
      {ETIMEDOUT, "接続処理タイムアウト。"},
      {EHOSTUNREACH, "ホストへのルートが存在しない。"},
      {ENETUNREACH, "リモートホストのネットワークに接続できない。"},
      {EAGAIN, "このソケットはノンブロッキング型である。"},
      {EBADF, "ソケット以外を指定した。"},
  };
  for (const auto& c : cases) EXPECT_EQ(WskErrorText(WsaErrorFromErrno(c.err)), c.text) << c.err;
}

TEST(WsaErrorFromErrno, EveryMappedCodeHasItsMessage) {
  // A mapping to a code the message table lacks would show a bare number to the user.
  for (int err = 1; err < 134; ++err) {
    // The loop covers 1 to 133, the range of the Linux error numbers. A value that comes back
    // unchanged has no mapping.
    const int code = WsaErrorFromErrno(err);
    if (code == err) continue;  // not mapped
    // The fallback text starts with a parenthesis, as in "(10059)", so the first character tells
    // whether the table had a message.
    EXPECT_NE(WskErrorText(code).front(), '(') << err << " -> " << code;
  }
}

TEST(SocketLayer, EachLayerKeepsItsOwnLastError) {
  QObject windowA, windowB;
  WskSocketLayer a, b;
  ASSERT_TRUE(a.WskStartup(&windowA, nullptr));
  ASSERT_TRUE(b.WskStartup(&windowB, nullptr));
  // A marker text: if the error were shared between the layers, the failing connect on the other
  // one would overwrite it.
  b.WskLastError = "b's own";
  // kInaddrNone stands for a lookup without a result, so the connect fails at once and needs no
  // network.
  EXPECT_EQ(a.WskConnect(kInaddrNone), -1);
  EXPECT_EQ(a.WskLastError, "Connect:サーバに接続出来ませんでした");
  EXPECT_EQ(b.WskLastError, "b's own");
  EXPECT_TRUE(a.WskIsStartedOn(&windowA));
  EXPECT_FALSE(a.WskIsStartedOn(&windowB));
  a.WskShutdown();
  EXPECT_TRUE(b.WskIsStartedOn(&windowB));
}

TEST(SocketLayer, ALayerGoneDuringItsLookupLeavesNothingBehind) {
  ScriptServer server(ScriptServer::Mode::Silent);
  QObject window;
  int events = 0;
  {
    WskSocketLayer wsk;
    ASSERT_TRUE(wsk.WskStartup(&window, [&](int, std::int32_t) { ++events; }));
    // A return value of 0 means that a name lookup has begun and there is no socket yet. The layer
    // is destroyed right after this, before the event loop has had a chance to deliver the result.
    EXPECT_EQ(wsk.WskOpen("localhost", server.port()), 0);
  }
  // The lookup's worker still finishes and must hand nothing to the layer that is gone.
  ASSERT_TRUE(WaitFor([] { return WskLookupsRunning() == 0; }));
  // The worker may have queued its result before it ended. Delivering the queue first makes the
  // two counts below meaningful.
  DeliverPendingEvents();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(server.connections(), 0);
}

// The layer started on a window of its own, recording every event that reaches the handler
// and running a test's reaction to it.
class Layer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The low word of lParam is the event and the high word the error. The event is recorded
    // before react runs, so it is kept even when the reaction closes the connection.
    ASSERT_TRUE(wsk.WskStartup(&window, [this](int socket, std::int32_t lParam) {
      events.push_back(lParam);
      sockets.push_back(socket);
      if (react) react(lParam & 0xFFFF);
    }));
  }
  // Stops the layer while the window and the vectors used by the handler still exist.
  void TearDown() override { wsk.WskShutdown(); }
  bool Saw(std::int32_t event) const {
    for (std::int32_t e : events)
      if ((e & 0xFFFF) == event) return true;
    return false;
  }
  QObject window;
  WskSocketLayer wsk;
  std::vector<std::int32_t> events;
  std::vector<int> sockets;
  // Runs inside the notification, so a test can send, receive or close at the moment the event
  // arrives.
  std::function<void(std::int32_t)> react;
};

TEST_F(Layer, DottedAddressConnectsAtOnceAndAnnouncesTheConnection) {
  ScriptServer server(ScriptServer::Mode::Silent);
  const int socket = wsk.WskOpen("127.0.0.1", server.port());
  ASSERT_GT(socket, 0);
  EXPECT_EQ(wsk.WskLastError, "");
  ASSERT_TRUE(WaitFor([&] { return Saw(FD_CONNECT); }));
  EXPECT_EQ(events.front(), FD_CONNECT);  // no error in the high word
  EXPECT_EQ(sockets.front(), socket);
}

TEST_F(Layer, HostNameIsLookedUpFirstAndConnectsWhenTheLookupEnds) {
  ScriptServer server(ScriptServer::Mode::Silent);
  EXPECT_EQ(wsk.WskOpen("localhost", server.port()), 0);
  // The result of the lookup needs the event loop, which has not run since WskOpen.
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(WaitFor([&] { return Saw(FD_CONNECT); }));
  // The server counts the connection in an event of its own, which may come after the client's
  // FD_CONNECT.
  EXPECT_TRUE(WaitFor([&] { return server.connections() == 1; }));
}

TEST_F(Layer, RefusedConnectionIsDroppedSilently) {
  const int port = FreePort();
  ASSERT_GT(wsk.WskOpen("127.0.0.1", port), 0);
  // A refusal produces neither an event nor an error text, so the layer no longer awaiting events
  // is the sign that it has arrived.
  ASSERT_TRUE(WaitFor([&] { return !wsk.WskAwaitsEvents(); })) << "the refusal never came";
  DeliverPendingEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(wsk.WskLastError, "");
}

// Feeds made-up messages straight into the window procedure; 7 is just a number that the handler
// should get back.
TEST_F(Layer, NotificationsWithAnErrorReachNoHandler) {
  wsk.WskWindowProc(&window, kSocketMessage, 7, MakeEventParam(FD_READ, 10054));
  wsk.WskWindowProc(&window, kSocketMessage, 7, MakeEventParam(FD_CLOSE, 10053));
  EXPECT_TRUE(events.empty());
  QObject other;
  wsk.WskWindowProc(&other, kSocketMessage, 7, MakeEventParam(FD_READ, 0));
  EXPECT_TRUE(events.empty());
  // The counterpart: the same message without an error and for the right window does arrive. The
  // silence before it is therefore due to the error codes and to the foreign window.
  wsk.WskWindowProc(&window, kSocketMessage, 7, MakeEventParam(FD_READ, 0));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], FD_READ);
  EXPECT_EQ(sockets[0], 7);
}

TEST_F(Layer, FailedLookupConnectsNothing) {
  // The error sits in the high word, as with socket events. The lookup ends there, without an
  // attempt to connect and without an error text.
  wsk.WskWindowProc(&window, kHostLookupMessage, 1, MakeEventParam(0, WSAHOST_NOT_FOUND));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(wsk.WskLastError, "");
}

TEST_F(Layer, LookupWithoutAddressFailsToConnect) {
  wsk.WskLastError = "old";
  EXPECT_EQ(wsk.WskConnect(kInaddrNone), -1);
  EXPECT_EQ(wsk.WskLastError, "Connect:サーバに接続出来ませんでした");
}

TEST_F(Layer, ReadsEverythingAndJoinsCharactersSplitBetweenReads) {
  // The double-byte character straddles the first 1024 bytes, which arrive alone.
  const std::string text = std::string(1023, 'a') + "あ" + std::string(1975, 'b') + "日本";
  // In CP932 the text has 1023 + 2 + 1975 + 4 = 3004 bytes. The byte at index 1023 is the last of
  // the first 1024 and the first half of あ, so the layer has to hold it back until its second half
  // arrives.
  const std::string bytes = ToCp932(text);
  ASSERT_EQ(bytes.size(), 3004u);
  ASSERT_TRUE(IsCp932LeadByte(static_cast<unsigned char>(bytes[1023])));
  ScriptServer server(ScriptServer::Mode::RespondSlow, QByteArray::fromStdString(bytes));
  std::string got;
  int reads = 0;
  react = [&](std::int32_t event) {
    if (event == FD_CONNECT) wsk.WskSend("GET / HTTP/1.0\r\n\r\n");
    if (event == FD_READ) {
      ++reads;
      const std::string part = wsk.WskReceive();
      // Inside the lambda a failed ASSERT ends only this reaction, not the test.
      ASSERT_NE(part, kFailureMarker);
      got += part;
    }
  };
  ASSERT_GT(wsk.WskOpen("127.0.0.1", server.port()), 0);
  ASSERT_TRUE(WaitFor([&] { return Saw(FD_CLOSE); }));
  EXPECT_EQ(got, text);
  // The server sends two parts 300 ms apart, so one read cannot take everything.
  EXPECT_GE(reads, 2);
  EXPECT_EQ(events.front() & 0xFFFF, FD_CONNECT);
  EXPECT_EQ(events.back() & 0xFFFF, FD_CLOSE);
  EXPECT_EQ(server.received(), "GET / HTTP/1.0\r\n\r\n");
}

TEST_F(Layer, ReceiveStopsPastTheBound) {
  ScriptServer server(ScriptServer::Mode::Flood);
  std::size_t kept = 0;
  bool failed = false;
  react = [&](std::int32_t event) {
    if (event != FD_READ) return;
    const std::string part = wsk.WskReceive();
    if (part == kFailureMarker) {
      failed = true;
      // Closing inside the reaction stops further events; the server would otherwise keep sending.
      wsk.WskClose();
      return;
    }
    kept += part.size();
  };
  ASSERT_GT(wsk.WskOpen("127.0.0.1", server.port()), 0);
  ASSERT_TRUE(WaitFor([&] { return failed; }));
  EXPECT_TRUE(wsk.WskReceiveLimitReached());
  EXPECT_EQ(wsk.WskLastError, kReceiveLimitText);
  // kept holds the text handed out before the failure, which must not exceed the bound.
  EXPECT_LE(kept, kWskReceiveLimit);
}

TEST_F(Layer, SendAfterThePeerHasGoneFailsWithItsMessage) {
  ScriptServer server(ScriptServer::Mode::Respond, "bye");
  react = [&](std::int32_t event) {
    if (event == FD_READ) wsk.WskReceive();
  };
  ASSERT_GT(wsk.WskOpen("127.0.0.1", server.port()), 0);
  ASSERT_TRUE(WaitFor([&] { return Saw(FD_CONNECT); }));
  // The empty line completes the request, upon which the server sends its answer and closes.
  ASSERT_GT(wsk.WskSend("hello\r\n\r\n"), 0);
  ASSERT_TRUE(WaitFor([&] { return Saw(FD_CLOSE); }));
  // The first send after the peer closed draws its reset; a later one fails.
  int result = 0;
  // Sends again until one attempt fails. The result of WaitFor is not needed, because the next
  // line checks the value.
  WaitFor([&] { return (result = wsk.WskSend("more")) < 0; });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(wsk.WskLastError, "send:リモートホストから切断された。");
  // The failed send closed the socket.
  EXPECT_EQ(wsk.WskSend("again"), -1);
  EXPECT_EQ(wsk.WskLastError, "send:ソケット以外を指定した。");
  EXPECT_EQ(wsk.WskReceive(), kFailureMarker);
  EXPECT_EQ(wsk.WskLastError, "read:ソケット以外を指定した。");
}

TEST_F(Layer, ClosingStopsEveryNotification) {
  ScriptServer server(ScriptServer::Mode::Respond, "data");
  ASSERT_GT(wsk.WskOpen("127.0.0.1", server.port()), 0);
  ASSERT_TRUE(WaitFor([&] { return Saw(FD_CONNECT); }));
  // Asks for an answer that will arrive after the socket has been closed.
  wsk.WskSend("x\r\n\r\n");
  wsk.WskClose();
  // Removes the events of the connection phase, so that what is found at the end came after the
  // close.
  events.clear();
  // Whatever the server answers has been sent once its end of the connection is gone.
  ASSERT_TRUE(WaitFor([&] { return server.ended() == 1; }));
  DeliverPendingEvents();
  EXPECT_TRUE(events.empty());
}

TEST_F(Layer, ClosingDuringALookupDropsItsConnection) {
  ScriptServer server(ScriptServer::Mode::Silent);
  EXPECT_EQ(wsk.WskOpen("localhost", server.port()), 0);
  // Here the layer lives on while its lookup runs, so it has to recognise the late result as
  // belonging to a closed attempt and open no connection for it.
  wsk.WskClose();
  ASSERT_TRUE(WaitFor([] { return WskLookupsRunning() == 0; }));
  DeliverPendingEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(server.connections(), 0);
}

}  // namespace
