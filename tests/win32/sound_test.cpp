// PlayWaveFile: the first player on PATH, started detached, a new sound stopping the old one.
#include "win32/sound.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/tempdir.h"
#include "support/wait.h"

namespace {

class PathVar {
 public:
  explicit PathVar(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~PathVar() {
    if (old_)
      setenv("PATH", old_->c_str(), 1);
    else
      unsetenv("PATH");
  }

 private:
  std::optional<std::string> old_;
};

// A player that writes its pid and arguments, then plays for a long while.
void MakePlayer(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  WriteBytes(path,
             "#!/bin/sh\necho $$ \"$@\" > \"$0.$$.tmp\"\n/bin/mv \"$0.$$.tmp\" \"$0.$$\"\n"
             "exec /bin/sleep 30\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The single "name.<pid>" file a player wrote, waiting for it.
std::optional<std::string> WaitForRecord(const TempDir& dir, const std::string& name,
                                         const std::string& except = "") {
  std::optional<std::string> found;
  WaitFor([&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string file = entry.path().filename().string();
      if (file.rfind(name + ".", 0) == 0 && !file.ends_with(".tmp") && file != except) found = file;
    }
    return found.has_value();
  });
  return found;
}

// A stopped player is reparented and reaped, which may take a while on a loaded machine.
bool Ends(pid_t pid) {
  return WaitFor([pid] { return ::kill(pid, 0) != 0; });
}

}  // namespace

TEST(Sound, FirstPlayerOnPathPlaysAndANewSoundStopsTheOld) {
  TempDir bin;
  MakePlayer(bin, "paplay");
  MakePlayer(bin, "aplay");
  PathVar path(bin.path());

  ASSERT_TRUE(PlayWaveFile("/sounds/-first.wav", kSndAsync));
  const auto first = WaitForRecord(bin, "paplay");
  ASSERT_TRUE(first);
  EXPECT_EQ(ReadBytes(bin.File(*first)), first->substr(7) + " -- /sounds/-first.wav\n");
  const pid_t firstPid = std::stoi(first->substr(7));
  EXPECT_TRUE(::kill(firstPid, 0) == 0);

  ASSERT_TRUE(PlayWaveFile("/sounds/second.wav", kSndAsync));
  const auto second = WaitForRecord(bin, "paplay", *first);
  ASSERT_TRUE(second);
  const pid_t secondPid = std::stoi(second->substr(7));
  EXPECT_TRUE(Ends(firstPid));
  EXPECT_EQ(::kill(secondPid, 0), 0);
  ::kill(secondPid, SIGTERM);
  // aplay stands later on the list and never ran.
  for (const auto& entry : std::filesystem::directory_iterator(bin.path()))
    EXPECT_NE(entry.path().filename().string().rfind("aplay.", 0), 0u) << entry.path();
}

TEST(Sound, NoPlayerInstalledReportsFalse) {
  TempDir bin;
  PathVar path(bin.path());
  EXPECT_FALSE(PlayWaveFile("/sounds/bell.wav"));
}
