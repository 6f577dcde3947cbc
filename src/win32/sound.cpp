// PlayWaveFile over the desktop's command-line sound players.
#include "win32/sound.h"

#include <signal.h>
#include <sys/types.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "platform/process.h"

namespace {

struct PlayingSound {
  qint64 pid = 0;
  std::string startTime;  // from /proc, to recognise the same process again
};

std::mutex soundMutex;
PlayingSound playing;

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since boot; ""
// when there is no such process.
std::string ProcStartTime(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return {};
  return field;
}

// Stops the earlier sound, but only when its process id still names that player: the
// id may have been reused by another program since the sound ended.
void StopPlaying() {
  if (playing.pid > 0 && !playing.startTime.empty() &&
      ProcStartTime(playing.pid) == playing.startTime)
    ::kill(static_cast<pid_t>(playing.pid), SIGTERM);
  playing = {};
}

}  // namespace

bool PlayWaveFile(const std::string& path, unsigned /*flags*/) {
  // Every call plays asynchronously, the only way the tool asks for a sound.
  std::lock_guard<std::mutex> lock(soundMutex);
  StopPlaying();
  for (const char* name : {"pw-play", "paplay", "aplay"}) {
    const std::string player = FindOnPath(name);
    if (player.empty()) continue;
    // "--" keeps a file name that starts with "-" from being read as an option.
    const std::vector<std::string> args = {"--", path};
    QStringList qargs;
    for (const auto& a : args) qargs << QString::fromStdString(a);
    qint64 pid = 0;
    if (!QProcess::startDetached(QString::fromStdString(player), qargs, QString(), &pid))
      return false;
    playing = {pid, ProcStartTime(pid)};
    return true;
  }
  return false;
}
