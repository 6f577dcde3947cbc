// Socket layer over non-blocking POSIX sockets: QSocketNotifier stands in for WSAAsyncSelect,
// QHostInfo for WSAAsyncGetHostByName.
#include "versioncheck/wsk.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/codepage.h"

std::string WskLastError;

namespace {

struct ErrorEntry {
  int code;
  const char* text;
};

const ErrorEntry kErrorTexts[] = {
    {10004, "呼び出しが取り消された。"},  // WSAEINTR
    {10013,
     "指定されたアドレスは、ブロードキャストパケットの送信をサポートしていない。"},  // WSAEACCES
    {10014, "32ビットインターネットアドレス指定に誤りがあります。"},                 // WSAEFAULT
    {10022, "関数の呼び出し順番に誤りがある。"},                                     // WSAEINVAL
    {10024, "利用可能なファイル番号が存在しない。"},                                 // WSAEMFILE
    {10035, "このソケットはノンブロッキング型である。"},              // WSAEWOULDBLOCK
    {10036, "ブロッキング呼び出し進行中。"},                          // WSAEINPROGRESS
    {10037, "ノンブロッキング型の処理を処理中。"},                    // WSAEALREADY
    {10038, "ソケット以外を指定した。"},                              // WSAENOTSOCK
    {10039, "リモートアドレスが指定されていない。"},                  // WSAEDESTADDRREQ
    {10040, "データがバッファより大きいので切りつめられた。"},        // WSAEMSGSIZE
    {10041, "ソケットは指定されたプロトコルをサポートしていない。"},  // WSAEPROTOTYPE
    {10042, "プロトコルのオプションに誤りがある。"},                  // WSAENOPROTOOPT
    {10043, "指定されたプロトコルはサポートされていない。"},          // WSAEPROTONOSUPPORT
    {10044, "指定されたソケットタイプはサポートされていない。"},      // WSAESOCKTNOSUPPORT
    {10045, "指定されたソケットがサポートしていない操作である。"},    // WSAEOPNOTSUPP
    {10046, "指定されたアドレスファミリがサポートされていない。"},    // WSAEPFNOSUPPORT
    {10047,
     "指定されたプロトコルでは、指定されたアドレスファミリがサポートされていない。"},  // WSAEAFNOSUPPORT
    {10048, "指定されたアドレスは使用中。"},                                  // WSAEADDRINUSE
    {10049, "指定されたアドレスは使用できない。"},                            // WSAEADDRNOTAVAIL
    {10050, "ネットワークがダウンしている。"},                                // WSAENETDOWN
    {10051, "リモートホストのネットワークに接続できない。"},                  // WSAENETUNREACH
    {10052, "ネットワークから切断された。"},                                  // WSAENETRESET
    {10053, "ネットワーク不良で接続が中止された。"},                          // WSAECONNABORTED
    {10054, "リモートホストから切断された。"},                                // WSAECONNRESET
    {10055, "バッファ領域不足。"},                                            // WSAENOBUFS
    {10056, "ソケットはすでに接続されている。"},                              // WSAEISCONN
    {10057, "ソケットが接続されていない。"},                                  // WSAENOTCONN
    {10058, "ソケットがシャットダウンされている。"},                          // WSAESHUTDOWN
    {10060, "接続処理タイムアウト。"},                                        // WSAETIMEDOUT
    {10061, "接続が拒否された。"},                                            // WSAECONNREFUSED
    {10064, "リモートホストがダウンしている。"},                              // WSAEHOSTDOWN
    {10065, "ホストへのルートが存在しない。"},                                // WSAEHOSTUNREACH
    {10067, "プロセスが多すぎます。"},                                        // WSAEPROCLIM
    {10091, "ネットワークサブシステムに通信するための準備ができていない。"},  // WSASYSNOTREADY
    {10092, "指定されたバージョンがサポートされていない。"},                  // WSAVERNOTSUPPORTED
    {10093, "WSAStartup関数を呼び出していないか、失敗しています。"},          // WSANOTINITIALISED
    {11001, "ホストが見つからない。"},                                        // WSAHOST_NOT_FOUND
    {11002, "権限があるホストが見つからない。"},                              // WSATRY_AGAIN
    {11003, "修復不可能なエラーが発生した。"},                                // WSANO_RECOVERY
    {11004, "データレコードの型が要求されていない。"},                        // WSANO_DATA
};

// Module state, one set for the whole program as with the original window-message layer.
struct Layer {
  bool started = false;
  QPointer<QObject> window;
  WskEventHandler events;
  int socket = -1;
  std::int32_t port = 0;
  QPointer<QSocketNotifier> readNotifier;
  QPointer<QSocketNotifier> writeNotifier;
  bool connected = false;
  bool watching = false;  // false after FD_CLOSE or a failed connect: nothing more will come
  // Bumped whenever the socket changes, so that a handler that closed the socket in the
  // middle of a notification is recognised when the notification unwinds.
  unsigned generation = 0;
  int lookupId = -1;
  std::vector<std::uint32_t> hostEntry;  // the addresses of the finished lookup
  std::string pendingBytes;              // a lead byte whose trail byte has not arrived yet
  std::size_t received = 0;
  bool limitReached = false;
};

Layer& L() {
  static Layer layer;
  return layer;
}

void DropNotifier(QPointer<QSocketNotifier>& n) {
  if (n) {
    n->setEnabled(false);
    n->deleteLater();
  }
  n = nullptr;
}

void CloseSocket() {
  Layer& l = L();
  DropNotifier(l.readNotifier);
  DropNotifier(l.writeNotifier);
  if (l.socket >= 0) ::close(l.socket);
  l.socket = -1;
  l.connected = false;
  l.watching = false;
  l.pendingBytes.clear();
  ++l.generation;
}

void AbortLookup() {
  Layer& l = L();
  if (l.lookupId >= 0) QHostInfo::abortHostLookup(l.lookupId);
  l.lookupId = -1;
}

void Dispatch(int fd, std::int32_t event, int error);

void OnWritable(int fd, unsigned generation) {
  Layer& l = L();
  if (generation != l.generation || fd != l.socket || l.connected || !l.watching) return;
  int soError = 0;
  socklen_t len = sizeof soError;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
  if (soError == EINPROGRESS || soError == EALREADY) return;
  DropNotifier(l.writeNotifier);
  if (soError != 0) {
    l.watching = false;
    Dispatch(fd, FD_CONNECT, WsaErrorFromErrno(soError));
    return;
  }
  l.connected = true;
  Dispatch(fd, FD_CONNECT, 0);
}

void OnReadable(int fd, unsigned generation) {
  Layer& l = L();
  if (generation != l.generation || fd != l.socket || !l.connected || !l.watching) return;
  char probe;
  const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    Dispatch(fd, FD_READ, 0);
  } else if (n == 0) {
    l.watching = false;
    Dispatch(fd, FD_CLOSE, 0);
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    l.watching = false;
    Dispatch(fd, FD_CLOSE, WsaErrorFromErrno(errno));
  }
}

// Windows posts the next FD_READ only after the handler has read, so the notifiers stay
// off while a handler runs; handlers let events run in their middle and would otherwise
// be entered again for the same data.
void Dispatch(int fd, std::int32_t event, int error) {
  Layer& l = L();
  const unsigned generation = l.generation;
  if (l.readNotifier) l.readNotifier->setEnabled(false);
  if (l.writeNotifier) l.writeNotifier->setEnabled(false);
  WskWindowProc(l.window.data(), kSocketMessage, static_cast<std::uintptr_t>(fd),
                MakeEventParam(event, error));
  if (generation != l.generation || fd != l.socket) return;  // closed by the handler
  if (!l.watching) {
    DropNotifier(l.readNotifier);
    DropNotifier(l.writeNotifier);
    return;
  }
  if (l.connected) {
    if (!l.readNotifier) {
      l.readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, l.window.data());
      QObject::connect(l.readNotifier, &QSocketNotifier::activated, l.readNotifier,
                       [fd, generation] { OnReadable(fd, generation); });
    }
    l.readNotifier->setEnabled(true);
  } else if (l.writeNotifier) {
    l.writeNotifier->setEnabled(true);
  }
}

void OnLookupFinished(const QHostInfo& info) {
  Layer& l = L();
  if (!l.started || info.lookupId() != l.lookupId) return;
  l.lookupId = -1;
  l.hostEntry.clear();
  int error = 0;
  if (info.error() != QHostInfo::NoError) {
    error = WSAHOST_NOT_FOUND;
  } else {
    for (const QHostAddress& a : info.addresses())
      if (a.protocol() == QAbstractSocket::IPv4Protocol)
        l.hostEntry.push_back(htonl(a.toIPv4Address()));
  }
  WskWindowProc(l.window.data(), kHostLookupMessage, static_cast<std::uintptr_t>(info.lookupId()),
                MakeEventParam(0, error));
}

// Joins the bytes of this read to a lead byte held back from the last one and keeps a new
// trailing lead byte for the next read, so no double-byte character is cut in two.
std::string DecodeChunk(std::string bytes, bool final) {
  Layer& l = L();
  bytes.insert(0, l.pendingBytes);
  l.pendingBytes.clear();
  std::size_t complete = 0;
  while (complete < bytes.size()) {
    if (IsCp932LeadByte(static_cast<unsigned char>(bytes[complete]))) {
      if (complete + 1 >= bytes.size()) break;
      complete += 2;
    } else {
      ++complete;
    }
  }
  if (!final) {
    l.pendingBytes = bytes.substr(complete);
    bytes.resize(complete);
  }
  return FromCp932(bytes);
}

}  // namespace

bool WskStartup(QObject* window, WskEventHandler events) {
  if (!window) return false;
  Layer& l = L();
  if (l.started) WskShutdown();
  l.window = window;
  l.events = std::move(events);
  l.started = true;
  return true;
}

void WskShutdown() {
  Layer& l = L();
  AbortLookup();
  CloseSocket();
  l.started = false;
  l.window = nullptr;
  l.events = nullptr;
}

bool WskIsStartedOn(const QObject* window) {
  return L().started && window && L().window.data() == window;
}

int WskOpen(const std::string& host, std::int32_t port) {
  Layer& l = L();
  l.port = port;
  const std::string ansiHost = ToCp932(host);
  const in_addr_t address = ::inet_addr(ansiHost.c_str());
  if (address == INADDR_NONE) {
    AbortLookup();
    if (l.started && l.window) {
      l.lookupId = QHostInfo::lookupHost(QString::fromStdString(host), l.window.data(),
                                         [](const QHostInfo& info) { OnLookupFinished(info); });
    }
    return 0;
  }
  return WskConnect(address);
}

int WskConnect(std::uint32_t address) {
  Layer& l = L();
  WskLastError = "";
  CloseSocket();  // one connection at a time
  l.received = 0;
  l.limitReached = false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    WskLastError = "Socket:生成ができませんでした。";
    return -1;
  }
  l.socket = fd;
  ++l.generation;
  if (address == kInaddrNone) {
    WskLastError = "Connect:サーバに接続出来ませんでした";
    CloseSocket();
    return -1;
  }
  sockaddr_in record{};
  record.sin_family = AF_INET;
  record.sin_port = htons(static_cast<std::uint16_t>(l.port & 0xFFFF));
  record.sin_addr.s_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 &&
      errno != EINPROGRESS) {
    CloseSocket();
    return -1;
  }
  // A connection that completed at once is still announced by FD_CONNECT, as on Windows.
  l.watching = true;
  if (l.started && l.window) {
    const unsigned generation = l.generation;
    l.writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, l.window.data());
    QObject::connect(l.writeNotifier, &QSocketNotifier::activated, l.writeNotifier,
                     [fd, generation] { OnWritable(fd, generation); });
  }
  return fd;
}

int WskSend(const std::string& text) {
  Layer& l = L();
  const std::string bytes = ToCp932(text);
  ssize_t n = -1;
  int err = EBADF;
  if (l.socket >= 0) {
    do {
      n = ::send(l.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    err = errno;
  }
  if (n < 0) {
    WskLastError = "send:" + WskErrorText(WsaErrorFromErrno(err));
    CloseSocket();
    return -1;
  }
  return static_cast<int>(n);
}

std::string WskReceive() {
  Layer& l = L();
  if (l.socket < 0) {
    WskLastError = "read:" + WskErrorText(WSAENOTSOCK);
    return kFailureMarker;
  }
  std::string bytes;
  bool peerClosed = false;
  char buffer[1024];
  for (;;) {
    const ssize_t n = ::recv(l.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      l.received += static_cast<std::size_t>(n);
      if (l.received > kWskReceiveLimit) {
        l.limitReached = true;
        l.pendingBytes.clear();
        WskLastError = kReceiveLimitText;
        return kFailureMarker;
      }
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      peerClosed = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    WskLastError = "read:" + WskErrorText(WsaErrorFromErrno(errno));
    l.pendingBytes.clear();
    return kFailureMarker;
  }
  return DecodeChunk(std::move(bytes), peerClosed);
}

bool WskReceiveLimitReached() { return L().limitReached; }

void WskClose() {
  AbortLookup();
  CloseSocket();
}

std::intptr_t WskWindowProc(QObject* window, int message, std::uintptr_t wParam,
                            std::int32_t lParam) {
  Layer& l = L();
  if (!l.started || window != l.window.data()) return 0;
  const int error = static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFFu);
  if (message == kHostLookupMessage) {
    if (error == 0) WskConnect(l.hostEntry.empty() ? kInaddrNone : l.hostEntry.front());
  } else if (message == kSocketMessage) {
    // A refused or reset connection is dropped here; the dialog's time-out reports it.
    if (error == 0 && l.events) {
      WskEventHandler events = l.events;  // the handler may shut the layer down
      events(static_cast<int>(wParam), lParam);
    }
  }
  return 0;
}

std::string WskErrorText(int code) {
  for (const ErrorEntry& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "(" + std::to_string(code) + ")";
}

int WsaErrorFromErrno(int err) {
  switch (err) {
    case EINTR:
      return 10004;
    case EACCES:
    case EPERM:
      return 10013;
    case EFAULT:
      return 10014;
    case EINVAL:
      return 10022;
    case EMFILE:
    case ENFILE:
      return 10024;
    case EWOULDBLOCK:
      return 10035;
    case EINPROGRESS:
      return 10036;
    case EALREADY:
      return 10037;
    case ENOTSOCK:
    case EBADF:
      return 10038;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return 10040;
    case EPROTOTYPE:
      return 10041;
    case ENOPROTOOPT:
      return 10042;
    case EPROTONOSUPPORT:
      return 10043;
    case ESOCKTNOSUPPORT:
      return 10044;
    case EOPNOTSUPP:
      return 10045;
    case EPFNOSUPPORT:
      return 10046;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRINUSE:
      return 10048;
    case EADDRNOTAVAIL:
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ENETRESET:
      return 10052;
    case ECONNABORTED:
      return 10053;
    case ECONNRESET:
    case EPIPE:
      return 10054;
    case ENOBUFS:
    case ENOMEM:
      return 10055;
    case EISCONN:
      return 10056;
    case ENOTCONN:
      return 10057;
    case ESHUTDOWN:
      return 10058;
    case ETIMEDOUT:
      return 10060;
    case ECONNREFUSED:
      return 10061;
    case EHOSTDOWN:
      return 10064;
    case EHOSTUNREACH:
      return 10065;
    default:
      return err;
  }
}

std::string BuildGetRequest(const std::string& agent, const std::string& url) {
  return "GET " + url + " HTTP/1.0\r\n" + "Accept: text/plain\r\n" + "Accept-Language: ja\r\n" +
         "User-Agent: " + agent + "\r\n" + "Host: " + UrlHost(url) + "\r\n" +
         "pragma: no-cache\r\n" + "\r\n";
}

std::string UrlHost(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t end = url.find('/', start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
