// One exchange of the online version check on the socket layer, the same for the version
// dialog and the check-update command: connect to the proxy of the own settings or to the
// version file's server, send the GET, gather the answer until the server closes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "versioncheck/wsk.h"

struct VersionExchangeSteps {
  std::function<void(const std::string&)> log;  // a line of the dialog's log
  // The server closed the connection: the whole answer it sent.
  std::function<void(const std::string& response)> closed;
  // The exchange stopped; the socket layer's WskLastError says why.
  std::function<void()> failed;
};

class VersionExchange {
 public:
  VersionExchange(WskSocketLayer& wsk, std::string url, VersionExchangeSteps steps)
      : wsk_(wsk), url_(std::move(url)), steps_(std::move(steps)) {}
  // proxyHost empty: the URL's host; proxyPort below 0: port 80. A refused connection or a
  // host that is not found reports nothing: the caller's time-out ends the check.
  void Start(const std::string& proxyHost, int proxyPort);
  // An event the socket layer hands its handler.
  void OnEvent(std::int32_t lParam);
  const std::string& Response() const { return response_; }

 private:
  void Log(const std::string& line) const {
    if (steps_.log) steps_.log(line);
  }

  WskSocketLayer& wsk_;
  std::string url_;
  VersionExchangeSteps steps_;
  std::string response_;
};
