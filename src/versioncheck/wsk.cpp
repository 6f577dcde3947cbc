// Socket layer over non-blocking POSIX sockets: QSocketNotifier stands in for WSAAsyncSelect, a
// getaddrinfo on a worker thread for WSAAsyncGetHostByName.
#include "versioncheck/wsk.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/codepage.h"

// A host lookup in flight. The worker thread holds it until getaddrinfo returns; the layer
// holds it until the result arrives or the lookup is cancelled, which clears the receiver so
// the worker hands nothing back.
struct WskLookup {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

namespace {

std::atomic<int> lookupsRunning{0};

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

// errno values as the WinSock codes of the table above.
struct ErrnoEntry {
  int err;
  int code;
};

const ErrnoEntry kErrnoCodes[] = {
    {EINTR, 10004},        {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},          {EMFILE, 10024},
    {ENFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
    {EALREADY, 10037},     {ENOTSOCK, 10038},        {EBADF, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {EPIPE, 10054},           {ENOBUFS, 10055},
    {ENOMEM, 10055},       {EISCONN, 10056},         {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},    {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
};

void DropNotifier(QPointer<QSocketNotifier>& n) {
  if (n) {
    n->setEnabled(false);
    n->deleteLater();
  }
  n = nullptr;
}

// The IPv4 addresses of a host name, in network byte order, in the resolver's order.
std::vector<std::uint32_t> LookUpIpv4(const std::string& host, int& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::uint32_t> addresses;
  error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 ? 0 : WSAHOST_NOT_FOUND;
  for (const addrinfo* a = found; a; a = a->ai_next)
    if (a->ai_family == AF_INET && a->ai_addr)
      addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
  if (found) ::freeaddrinfo(found);
  return addresses;
}

}  // namespace

WskSocketLayer::WskSocketLayer() = default;

WskSocketLayer::~WskSocketLayer() { WskShutdown(); }

void WskSocketLayer::CloseSocket() {
  DropNotifier(readNotifier_);
  DropNotifier(writeNotifier_);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  connected_ = false;
  watching_ = false;
  pendingBytes_.clear();
  ++generation_;
}

void WskSocketLayer::AbortLookup() {
  if (!lookup_) return;
  const std::lock_guard<std::mutex> lock(lookup_->mutex);
  lookup_->receiver = nullptr;
  lookup_.reset();
}

void WskSocketLayer::OnWritable(int fd, unsigned generation) {
  if (generation != generation_ || fd != socket_ || connected_ || !watching_) return;
  int soError = 0;
  socklen_t len = sizeof soError;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
  if (soError == EINPROGRESS || soError == EALREADY) return;
  DropNotifier(writeNotifier_);
  if (soError != 0) {
    watching_ = false;
    Dispatch(fd, FD_CONNECT, WsaErrorFromErrno(soError));
    return;
  }
  connected_ = true;
  Dispatch(fd, FD_CONNECT, 0);
}

void WskSocketLayer::OnReadable(int fd, unsigned generation) {
  if (generation != generation_ || fd != socket_ || !connected_ || !watching_) return;
  char probe;
  const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    Dispatch(fd, FD_READ, 0);
  } else if (n == 0) {
    watching_ = false;
    Dispatch(fd, FD_CLOSE, 0);
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    watching_ = false;
    Dispatch(fd, FD_CLOSE, WsaErrorFromErrno(errno));
  }
}

// Windows posts the next FD_READ only after the handler has read, so the notifiers stay
// off while a handler runs; handlers let events run in their middle and would otherwise
// be entered again for the same data.
void WskSocketLayer::Dispatch(int fd, std::int32_t event, int error) {
  const unsigned generation = generation_;
  if (readNotifier_) readNotifier_->setEnabled(false);
  if (writeNotifier_) writeNotifier_->setEnabled(false);
  WskWindowProc(window_.data(), kSocketMessage, static_cast<std::uintptr_t>(fd),
                MakeEventParam(event, error));
  if (generation != generation_ || fd != socket_) return;  // closed by the handler
  if (!watching_) {
    DropNotifier(readNotifier_);
    DropNotifier(writeNotifier_);
    return;
  }
  if (connected_) {
    if (!readNotifier_) {
      readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, &context_);
      QObject::connect(readNotifier_, &QSocketNotifier::activated, readNotifier_,
                       [this, fd, generation] { OnReadable(fd, generation); });
    }
    readNotifier_->setEnabled(true);
  } else if (writeNotifier_) {
    writeNotifier_->setEnabled(true);
  }
}

void WskSocketLayer::OnLookupFinished(int lookupId, int error,
                                      std::vector<std::uint32_t> addresses) {
  if (!started_ || !lookup_) return;
  lookup_.reset();
  hostEntry_ = std::move(addresses);
  WskWindowProc(window_.data(), kHostLookupMessage, static_cast<std::uintptr_t>(lookupId),
                MakeEventParam(0, error));
}

// Joins the bytes of this read to a lead byte held back from the last one and keeps a new
// trailing lead byte for the next read, so no double-byte character is cut in two.
std::string WskSocketLayer::DecodeChunk(std::string bytes, bool final) {
  bytes.insert(0, pendingBytes_);
  pendingBytes_.clear();
  // Only a lead byte that ends the bytes can be the first half of a character still coming.
  std::size_t complete = bytes.size();
  if (!bytes.empty() && IsCp932LeadByte(static_cast<unsigned char>(bytes.back()))) {
    const Cp932Chars chars(bytes);
    for (auto it = chars.begin(); it != chars.end(); ++it)
      if ((*it).size() == 1 && it.offset() + 1 == bytes.size()) complete = it.offset();
  }
  if (!final) {
    pendingBytes_ = bytes.substr(complete);
    bytes.resize(complete);
  }
  return FromCp932(bytes);
}

bool WskSocketLayer::WskStartup(QObject* window, WskEventHandler events) {
  if (!window) return false;
  if (started_) WskShutdown();
  window_ = window;
  events_ = std::move(events);
  started_ = true;
  return true;
}

void WskSocketLayer::WskShutdown() {
  AbortLookup();
  CloseSocket();
  started_ = false;
  window_ = nullptr;
  events_ = nullptr;
}

bool WskSocketLayer::WskIsStartedOn(const QObject* window) const {
  return started_ && window && window_.data() == window;
}

int WskSocketLayer::WskOpen(const std::string& host, std::int32_t port) {
  port_ = port;
  const std::string ansiHost = ToCp932(host);
  const in_addr_t address = ::inet_addr(ansiHost.c_str());
  if (address != INADDR_NONE) return WskConnect(address);
  AbortLookup();
  if (!started_ || !window_) return 0;
  auto lookup = std::make_shared<WskLookup>();
  lookup->receiver = &context_;
  const int lookupId = ++lastLookupId_;
  ++lookupsRunning;
  try {
    // The worker never touches the layer: it only posts to the receiver, and only while the
    // lookup is still wanted. A queued call whose receiver is gone is dropped by Qt.
    std::thread([lookup, lookupId, host, layer = this] {
      // Counted out last, once the answer is posted and the lock released.
      struct Ended {
        ~Ended() { --lookupsRunning; }
      } ended;
      int error = 0;
      std::vector<std::uint32_t> addresses = LookUpIpv4(host, error);
      const std::lock_guard<std::mutex> lock(lookup->mutex);
      if (!lookup->receiver) return;
      QMetaObject::invokeMethod(
          lookup->receiver,
          [layer, lookup, lookupId, error, addresses = std::move(addresses)]() mutable {
            if (layer->lookup_ == lookup)
              layer->OnLookupFinished(lookupId, error, std::move(addresses));
          },
          Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error&) {
    --lookupsRunning;
    return 0;  // no thread: like a lookup that never answers, the dialog's time-out reports it
  }
  lookup_ = std::move(lookup);
  return 0;
}

int WskSocketLayer::WskConnect(std::uint32_t address) {
  WskLastError = "";
  CloseSocket();  // one connection at a time
  received_ = 0;
  limitReached_ = false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    WskLastError = "Socket:生成ができませんでした。";
    return -1;
  }
  socket_ = fd;
  ++generation_;
  if (address == kInaddrNone) {
    WskLastError = "Connect:サーバに接続出来ませんでした";
    CloseSocket();
    return -1;
  }
  sockaddr_in record{};
  record.sin_family = AF_INET;
  record.sin_port = htons(static_cast<std::uint16_t>(port_ & 0xFFFF));
  record.sin_addr.s_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 &&
      errno != EINPROGRESS) {
    CloseSocket();
    return -1;
  }
  // A connection that completed at once is still announced by FD_CONNECT, as on Windows.
  watching_ = true;
  if (started_ && window_) {
    const unsigned generation = generation_;
    writeNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, &context_);
    QObject::connect(writeNotifier_, &QSocketNotifier::activated, writeNotifier_,
                     [this, fd, generation] { OnWritable(fd, generation); });
  }
  return fd;
}

int WskSocketLayer::WskSend(const std::string& text) {
  const std::string bytes = ToCp932(text);
  ssize_t n = -1;
  int err = EBADF;
  if (socket_ >= 0) {
    do {
      n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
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

std::string WskSocketLayer::WskReceive() {
  if (socket_ < 0) {
    WskLastError = "read:" + WskErrorText(WSAENOTSOCK);
    return kFailureMarker;
  }
  std::string bytes;
  bool peerClosed = false;
  char buffer[1024];
  for (;;) {
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      received_ += static_cast<std::size_t>(n);
      if (received_ > kWskReceiveLimit) {
        limitReached_ = true;
        pendingBytes_.clear();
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
    pendingBytes_.clear();
    return kFailureMarker;
  }
  return DecodeChunk(std::move(bytes), peerClosed);
}

void WskSocketLayer::WskClose() {
  AbortLookup();
  CloseSocket();
}

std::intptr_t WskSocketLayer::WskWindowProc(QObject* window, int message, std::uintptr_t wParam,
                                            std::int32_t lParam) {
  if (!started_ || window != window_.data()) return 0;
  const int error = static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFFu);
  if (message == kHostLookupMessage) {
    if (error == 0) WskConnect(hostEntry_.empty() ? kInaddrNone : hostEntry_.front());
  } else if (message == kSocketMessage) {
    // A refused or reset connection is dropped here; the dialog's time-out reports it.
    if (error == 0 && events_) {
      WskEventHandler events = events_;  // the handler may shut the layer down
      events(static_cast<int>(wParam), lParam);
    }
  }
  return 0;
}

int WskLookupsRunning() { return lookupsRunning.load(); }

std::string WskErrorText(int code) {
  for (const ErrorEntry& e : kErrorTexts)
    if (e.code == code) return e.text;
  return '(' + std::to_string(code) + ')';
}

int WsaErrorFromErrno(int err) {
  for (const ErrnoEntry& e : kErrnoCodes)
    if (e.err == err) return e.code;
  return err;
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
