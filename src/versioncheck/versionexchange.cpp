#include "versioncheck/versionexchange.h"

#include "versioncheck/frmvercheck.h"

void VersionExchange::Start(const std::string& proxyHost, int proxyPort) {
  const int port = proxyPort >= 0 ? proxyPort : 80;
  const std::string server = !proxyHost.empty() ? proxyHost : UrlHost(url_);
  Log("<サーバに接続");
  if (wsk_.WskOpen(server, port) < 0) steps_.failed();
}

void VersionExchange::OnEvent(std::int32_t lParam) {
  switch (lParam & 0xFFFF) {
    case FD_CONNECT:
      response_.clear();
      if (wsk_.WskSend(BuildGetRequest(kVersionCheckAgent, url_)) < 0) steps_.failed();
      Log(">接続完了");
      Log("<ファイル要求送信");
      break;
    case FD_READ: {
      const std::string text = wsk_.WskReceive();
      if (text != kFailureMarker) response_ += text;
      Log(">データ受信");
      if (wsk_.WskReceiveLimitReached()) {
        response_.clear();
        wsk_.WskLastError = kReceiveLimitText;
        steps_.failed();
      }
      break;
    }
    case FD_CLOSE:
      steps_.closed(response_);
      Log(">サーバから切断");
      break;
    default:
      break;
  }
}
