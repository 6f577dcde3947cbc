// Loopback servers for the version check tests: a scripted TCP server, nginx and tinyproxy in
// temporary folders.
#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <string>

#include "support/tempdir.h"

// A loopback port nobody listens on at the moment.
int FreePort();

// A TCP server on 127.0.0.1 that answers in one of a few ways.
class ScriptServer : public QObject {
 public:
  enum class Mode {
    Silent,       // accepts and never answers
    Respond,      // after the request's empty line: sends the response, then closes
    RespondSlow,  // the same, with the response in two parts 300 ms apart
    Flood,        // sends without end (up to 16 MiB) and never closes
  };
  explicit ScriptServer(Mode mode, QByteArray response = {});
  int port() const { return server_.serverPort(); }
  // Everything the clients sent.
  const QByteArray& received() const { return received_; }
  qint64 sent() const { return sent_; }
  int connections() const { return connections_; }
  // Connections that have ended, closed by either side: nothing more goes to their clients.
  int ended() const { return ended_; }

 private:
  void OnConnection();
  void Feed(QTcpSocket* socket);
  Mode mode_;
  QByteArray response_;
  QByteArray received_;
  qint64 sent_ = 0;
  int connections_ = 0;
  int ended_ = 0;
  QTcpServer server_;
};

// A child process that is stopped when the object goes.
class ChildServer {
 public:
  ~ChildServer();
  bool running() const { return process_ && process_->state() == QProcess::Running; }
  int port() const { return port_; }
  std::string log() const;  // what the child wrote to stdout and stderr

 protected:
  // Starts program with args, built by makeArgs for a fresh port, until it listens there.
  bool Start(const std::string& program, const std::function<QStringList(int port)>& makeArgs);
  TempDir dir_;
  int port_ = 0;

 private:
  std::unique_ptr<QProcess> process_;
};

// nginx publishing the shipped version file with the shipped site configuration.
class NginxServer : public ChildServer {
 public:
  // Empty when it runs, else why it does not.
  std::string Launch();
  // The access log: one line per request, "request|user agent|host|via".
  std::string AccessLog() const;
};

// tinyproxy on loopback.
class TinyProxy : public ChildServer {
 public:
  std::string Launch();
};
