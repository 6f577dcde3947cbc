// Asynchronous TCP client in the style of WinSock 1.1's window-message form: one connection, driven
// on the window thread, owned by the dialog that uses it.
#pragma once
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// The two private notification messages and the socket events carried in their lParam.
inline constexpr int kHostLookupMessage = 2024;
inline constexpr int kSocketMessage = 2025;
inline constexpr std::int32_t FD_READ = 1;
inline constexpr std::int32_t FD_WRITE = 2;
inline constexpr std::int32_t FD_CONNECT = 16;
inline constexpr std::int32_t FD_CLOSE = 32;

// WinSock error codes the layer reports (the ones errno values are mapped to).
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

inline constexpr std::uint32_t kInaddrNone = 0xFFFFFFFFu;

// The one-character text with code 0: a failed read (and a cancelled input box).
inline const std::string kFailureMarker(1, '\0');

// A connection never keeps more than this many received bytes; past it WskReceive fails
// with kReceiveLimitText, so a hostile or broken server cannot fill memory.
inline constexpr std::size_t kWskReceiveLimit = 1024 * 1024;
inline constexpr const char* kReceiveLimitText = "受信データが大きすぎます（上限1MB）";

// lParam of a notification: the event (or lookup handle part) in the low word, the error in
// the high word.
constexpr std::int32_t MakeEventParam(std::int32_t event, int error) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(error) << 16) |
                                   (static_cast<std::uint32_t>(event) & 0xFFFFu));
}

// Called for every socket event that arrived without error.
using WskEventHandler = std::function<void(int socket, std::int32_t lParam)>;

struct WskLookup;

// One socket, its notifications and its host lookup. Everything runs on the thread that made
// the layer; only a host lookup runs on a worker thread of its own, which hands its result
// back through a queued call and is forgotten when the lookup is cancelled.
class WskSocketLayer {
 public:
  WskSocketLayer();
  ~WskSocketLayer();
  WskSocketLayer(const WskSocketLayer&) = delete;
  WskSocketLayer& operator=(const WskSocketLayer&) = delete;

  // Description of the last failure; the version check dialog writes its own texts here too.
  std::string WskLastError;

  // Starts the layer on a notification window (its thread receives every event).
  bool WskStartup(QObject* window, WskEventHandler events);
  // Stops every notification, drops a pending host lookup and closes the socket.
  void WskShutdown();
  // True while the layer is started on this window.
  bool WskIsStartedOn(const QObject* window) const;
  // 0 when a host lookup was started; else the result of WskConnect.
  int WskOpen(const std::string& host, std::int32_t port);
  // address: IPv4 in network byte order. The socket while the connection is under way, else -1.
  int WskConnect(std::uint32_t address);
  // Bytes sent, -1 on failure (the socket is then closed).
  int WskSend(const std::string& text);
  // Everything waiting on the socket as text, or kFailureMarker on a read error.
  std::string WskReceive();
  // True once the current connection has brought more than kWskReceiveLimit bytes.
  bool WskReceiveLimitReached() const { return limitReached_; }
  // True while the socket may still bring events: its connection is under way or open and
  // has neither failed nor been closed.
  bool WskAwaitsEvents() const { return watching_; }
  void WskClose();
  // The notification dispatcher: host lookups connect, socket events without error reach the
  // event handler, events with an error in the high word are dropped.
  std::intptr_t WskWindowProc(QObject* window, int message, std::uintptr_t wParam,
                              std::int32_t lParam);

 private:
  void CloseSocket();
  void AbortLookup();
  void OnLookupFinished(int lookupId, int error, std::vector<std::uint32_t> addresses);
  void OnWritable(int fd, unsigned generation);
  void OnReadable(int fd, unsigned generation);
  void Dispatch(int fd, std::int32_t event, int error);
  std::string DecodeChunk(std::string bytes, bool final);

  // Parent of the notifiers and receiver of a finished lookup: both go with the layer.
  QObject context_;
  bool started_ = false;
  QPointer<QObject> window_;
  WskEventHandler events_;
  int socket_ = -1;
  std::int32_t port_ = 0;
  QPointer<QSocketNotifier> readNotifier_;
  QPointer<QSocketNotifier> writeNotifier_;
  bool connected_ = false;
  bool watching_ = false;  // false after FD_CLOSE or a failed connect: nothing more will come
  // Bumped whenever the socket changes, so that a handler that closed the socket in the
  // middle of a notification is recognised when the notification unwinds.
  unsigned generation_ = 0;
  int lastLookupId_ = 0;
  std::shared_ptr<WskLookup> lookup_;     // the pending host lookup, if any
  std::vector<std::uint32_t> hostEntry_;  // the addresses of the finished lookup
  std::string pendingBytes_;              // a lead byte whose trail byte has not arrived yet
  std::size_t received_ = 0;
  bool limitReached_ = false;
};

// The host lookups whose worker thread has not ended yet, cancelled ones included: a worker
// cannot be stopped and ends when the resolver answers. Once it is zero, every lookup has
// handed back what it was going to (tests wait for it before they check that nothing came).
int WskLookupsRunning();

// The Japanese message of a WinSock error code, "(" + code + ")" for unknown ones.
std::string WskErrorText(int code);
// The WinSock code that stands for a POSIX errno value.
int WsaErrorFromErrno(int err);

// HTTP/1.0 GET of the whole URL, each line ended by CR LF, with the closing empty line.
std::string BuildGetRequest(const std::string& agent, const std::string& url);
// The text after the first "://" up to the next "/".
std::string UrlHost(const std::string& url);
