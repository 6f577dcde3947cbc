// tavicust check-update: the online version check of the version dialog without its window —
// its exchange with the same server or the proxy of the own settings, the same answers — on
// the socket layer driven by the command's own event loop.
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
#include "versioncheck/versionexchange.h"
#include "versioncheck/versionfile.h"
#include "versioncheck/wsk.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct CheckResult {
  bool ok = false;
  std::string error;  // the dialog's failure text
  VersionFileInfo info;
};

// The dialog's exchange, ended by the answer, a failure or the dialog's time-out.
CheckResult RunCheck(const std::string& host, int port) {
  CheckResult result;
  QEventLoop loop;
  QObject socketWindow;
  WskSocketLayer wsk;
  bool finished = false;
  auto finish = [&](bool error) {
    if (finished) return;
    finished = true;
    if (error) result.error = wsk.WskLastError;
    wsk.WskClose();
    loop.quit();
  };
  VersionExchange exchange(wsk, VersionFileUrl,
                           {nullptr,
                            [&](const std::string& response) {
                              const VersionAnswer answer = ParseVersionAnswer(response);
                              if (!answer.ok) wsk.WskLastError = answer.error;
                              result.ok = answer.ok;
                              result.info = answer.info;
                              finish(!answer.ok);
                            },
                            [&] { finish(true); }});
  wsk.WskStartup(&socketWindow, [&](int, std::int32_t lParam) { exchange.OnEvent(lParam); });
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, [&] {
    wsk.WskLastError = "タイムアウト";
    finish(true);
  });
  timeout.start(kVersionCheckTimeoutMs);
  exchange.Start(host, port);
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
