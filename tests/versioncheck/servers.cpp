// Loopback servers for the version check tests: each test starts its own on free ports and stops it
// again.
#include "servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/wait.h"

// Binding to port 0 lets the kernel choose a free port, which getsockname then reports. The socket
// is closed before returning, so nothing reserves the port afterwards. Returns 0 when either call
// fails.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

namespace {

bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// A file that cannot be opened gives an empty text, so a log that was never written adds nothing
// to a failure message.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string FindProgram(const char* name) {
  QString found = QStandardPaths::findExecutable(name);
  // Server programs often sit in the sbin folders, which a user's PATH may leave out.
  if (found.isEmpty())
    found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
  return found.toStdString();
}

// Changes the first match only. When from is absent, text stays as it was and false tells the
// caller so.
bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

}  // namespace

ScriptServer::ScriptServer(Mode mode, QByteArray response)
    : mode_(mode), response_(std::move(response)) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &ScriptServer::OnConnection);
}

void ScriptServer::OnConnection() {
  // One newConnection signal may stand for several waiting clients, so the queue is emptied each
  // time.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    ++connections_;
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++ended_; });
    if (mode_ == Mode::Flood) {
      // Flood sends without waiting for a request: this first Feed fills the buffer, and each
      // bytesWritten tops it up again.
      connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { Feed(socket); });
      Feed(socket);
      continue;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      received_ += socket->readAll();
      // The request may arrive in pieces, so nothing is sent before the blank line that ends its
      // header. The property keeps later data on the same socket from being answered twice.
      if (mode_ == Mode::Silent || !received_.contains("\r\n\r\n") ||
          socket->property("answered").toBool())
        return;
      socket->setProperty("answered", true);
      if (mode_ == Mode::Respond) {
        sent_ += socket->write(response_);
        socket->disconnectFromHost();
        return;
      }
      // The remaining mode splits the response: 1500 bytes go out as 1024 now and 476 after 300
      // ms. Up to 1024 bytes leave rest empty, and only the close is delayed.
      const QByteArray first = response_.left(1024), rest = response_.mid(1024);
      sent_ += socket->write(first);
      socket->flush();
      // With socket as the context object, the timer's call is dropped if the socket is destroyed
      // first.
      QTimer::singleShot(300, socket, [this, socket, rest] {
        sent_ += socket->write(rest);
        socket->disconnectFromHost();
      });
    });
  }
}

// Queues 64 KiB chunks until 256 KiB are waiting, four of them from an empty buffer, so a slow
// reader does not make memory grow. The 16 MiB limit is on sent_, which all connections of this
// server share.
void ScriptServer::Feed(QTcpSocket* socket) {
  static const QByteArray chunk(64 * 1024, 'x');
  while (socket->state() == QAbstractSocket::ConnectedState &&
         socket->bytesToWrite() < 256 * 1024 && sent_ < 16 * 1024 * 1024)
    sent_ += socket->write(chunk);
}

ChildServer::~ChildServer() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    // The child gets five seconds to end by itself before it is killed.
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
}

std::string ChildServer::log() const {
  // Reading takes the output out of the process buffer, so a second call returns only what has
  // come since.
  return process_ ? process_->readAll().toStdString() : std::string();
}

bool ChildServer::Start(const std::string& program,
                        const std::function<QStringList(int port)>& makeArgs) {
  // A port found free can be taken by a parallel test before the child binds it: try again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    // Replacing the process drops the previous attempt's output, so log() tells of the last
    // attempt only.
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(QString::fromStdString(program), makeArgs(port_));
    if (!process_->waitForStarted(5000)) continue;
    // A child that exits ends the wait early instead of using up the ten seconds. The state is
    // checked once more because the listener that answered may be another program that took the
    // port.
    if (WaitFor([&] { return Listening(port_) || process_->state() != QProcess::Running; },
                10000) &&
        process_->state() == QProcess::Running)
      return true;
    process_->kill();
    process_->waitForFinished(5000);
  }
  return false;
}

std::string NginxServer::Launch() {
  const std::string nginx = FindProgram("nginx");
  if (nginx.empty()) return "nginx is not installed (./test installs it)";
  const std::string d = dir_.path();
  std::filesystem::create_directories(d + "/www/file");
  std::filesystem::copy_file(std::string(TAVI_SOURCE_DIR) + "/deploy/softsdata.ini",
                             d + "/www/file/softsdata.ini");
  const std::string site = ReadText(std::string(TAVI_SOURCE_DIR) + "/deploy/nginx-site.conf");
  bool ok = true;
  auto makeArgs = [&](int port) {
    std::string server = site;
    ok = ReplaceOnce(server, "listen 80;", "listen 127.0.0.1:" + std::to_string(port) + ";") &&
         ReplaceOnce(server, "root /var/www/tavicust;", "root " + d + "/www;");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // nginx starts.
    std::ofstream(d + "/nginx.conf", std::ios::binary)
        << "master_process off;\n"
        << "error_log " << d << "/error.log;\n"
        << "pid " << d << "/nginx.pid;\n"
        << "events { worker_connections 16; }\n"
        << "http {\n"
        << "  log_format tavi '$request|$http_user_agent|$http_host|$http_via';\n"
        << "  access_log " << d << "/access.log tavi;\n"
        << "  client_body_temp_path " << d << "/body;\n"
        << "  proxy_temp_path " << d << "/proxy;\n"
        << "  fastcgi_temp_path " << d << "/fastcgi;\n"
        << "  uwsgi_temp_path " << d << "/uwsgi;\n"
        << "  scgi_temp_path " << d << "/scgi;\n"
        << server << "\n}\n";
    // "daemon off;" keeps nginx in the process that was started, which Start watches and the
    // destructor stops.
    return QStringList{
        "-c", QString::fromStdString(d + "/nginx.conf"), "-p", QString::fromStdString(d + "/"),
        "-e", QString::fromStdString(d + "/error.log"),  "-g", "daemon off;"};
  };
  if (!Start(nginx, makeArgs)) return "nginx did not start: " + log() + ReadText(d + "/error.log");
  if (!ok) return "the shipped site configuration has no 'listen 80;' or root line";
  return "";
}

std::string NginxServer::AccessLog() const { return ReadText(dir_.path() + "/access.log"); }

std::string TinyProxy::Launch() {
  const std::string tinyproxy = FindProgram("tinyproxy");
  if (tinyproxy.empty()) return "tinyproxy is not installed (./test installs it)";
  const std::string d = dir_.path();
  auto makeArgs = [&](int port) {
    std::ofstream(d + "/tinyproxy.conf", std::ios::binary)
        << "Port " << port << "\n"
        << "Listen 127.0.0.1\n"
        << "Timeout 30\n"
        << "Allow 127.0.0.1\n"
        << "MaxClients 4\n"
        << "LogLevel Info\n"
        << "LogFile \"" << d << "/tinyproxy.log\"\n";
    // Here -d keeps tinyproxy in the foreground, for the same reason as nginx's "daemon off;".
    return QStringList{"-d", "-c", QString::fromStdString(d + "/tinyproxy.conf")};
  };
  if (!Start(tinyproxy, makeArgs))
    return "tinyproxy did not start: " + log() + ReadText(d + "/tinyproxy.log");
  return "";
}
