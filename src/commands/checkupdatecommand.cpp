// tavicust check-update: the online version check of the version dialog without its window —
// the same request to the same server or the proxy of the own settings, the same answers —
// on the socket layer driven by the command's own event loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include "commands/commandcontext.h"
#include "common/helpers.h"
#include "platform/ownfolder.h"
#include "platform/text.h"
#include "profile/ini.h"
#include "shell/appcontext.h"
#include "versioncheck/frmvercheck.h"
#include "versioncheck/versionfile.h"
#include "versioncheck/wsk.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct CheckResult {
  bool ok = false;
  std::string error;  // the dialog's failure text
  VersionFileInfo info;
};

// The dialog's steps: connect to the proxy (Host/Port of the own settings) or the version file's
// server on port 80, send the GET, gather what comes until the server closes, read the answer.
// A refused connection or a lookup that fails ends with the dialog's time-out, as there.
CheckResult RunCheck(const std::string& host, int ownPort) {
  CheckResult result;
  QEventLoop loop;
  QObject socketWindow;
  WskSocketLayer wsk;
  std::string response;
  bool finished = false;
  auto finish = [&](bool error) {
    if (finished) return;
    finished = true;
    if (error) {
      result.ok = false;
      result.error = wsk.WskLastError;
    }
    wsk.WskClose();
    loop.quit();
  };
  wsk.WskStartup(&socketWindow, [&](int, std::int32_t lParam) {
    switch (lParam & 0xFFFF) {
      case FD_CONNECT:
        response.clear();
        if (wsk.WskSend(BuildGetRequest(kVersionCheckAgent, VersionFileUrl)) < 0) finish(true);
        break;
      case FD_READ: {
        const std::string text = wsk.WskReceive();
        if (text != kFailureMarker) response += text;
        if (wsk.WskReceiveLimitReached()) {
          wsk.WskLastError = kReceiveLimitText;
          finish(true);
        }
        break;
      }
      case FD_CLOSE: {
        const VersionAnswer answer = ParseVersionAnswer(response);
        if (!answer.ok) {
          wsk.WskLastError = answer.error;
          finish(true);
          return;
        }
        result.ok = true;
        result.info = answer.info;
        finish(false);
        break;
      }
      default:
        break;
    }
  });
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, [&] {
    wsk.WskLastError = "タイムアウト";
    finish(true);
  });
  timeout.start(kVersionCheckTimeoutMs);
  const int port = ownPort >= 0 ? ownPort : 80;
  const std::string server = !host.empty() ? host : UrlHost(VersionFileUrl);
  if (wsk.WskOpen(server, port) < 0) finish(true);
  if (!finished) loop.exec();
  wsk.WskShutdown();
  return result;
}

}  // namespace

int RunCheckUpdateCommand(CommandContext& c) {
  if (c.Words().size() > 1)
    return c.Finish(ExitStatus::Usage, c.Say({"usage: tavicust check-update [--json]",
                                              "使い方: tavicust check-update [--json]"}));
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  const std::string own = AddBackslash(OwnFilesFolder(exe.absolutePath().toStdString())) +
                          exe.completeBaseName().toStdString() + ".ini";
  const std::string host = ReadIni(own, "General", "Host", "");
  const int port = ToNumber(ReadIni(own, "General", "Port", "")).value_or(-1);
  const CheckResult result = RunCheck(host, port);
  if (!result.ok) return c.Finish(ExitStatus::Failed, result.error);
  // The dialog's rule: any other version than this one's is the newer one.
  const bool newer = result.info.ver != kToolVersion;
  c.Answer()["newer"] = newer;
  c.Answer()["version"] = Q(result.info.ver);
  c.Answer()["date"] = Q(result.info.date);
  c.Answer()["comment"] = Q(ExpandEscapes(result.info.comment));
  c.Answer()["page"] = Q(result.info.dlpage);
  c.Answer()["current"] = kToolVersion;
  c.Line(newer ? c.Say({"a newer version is out", "* 更新されてます *"})
               : c.Say({"this is the newest version", "* 最新です *"}));
  c.Line(c.Say({"newest version: ", "最新Ver : "}) + result.info.ver +
         c.Say({"   of ", "   更新日 : "}) + result.info.date);
  if (!result.info.comment.empty())
    c.Line(ReplaceAll(ExpandEscapes(result.info.comment), "\r\n", "\n"));
  if (!result.info.dlpage.empty()) c.Line(result.info.dlpage);
  return c.Finish(ExitStatus::Done);
}
