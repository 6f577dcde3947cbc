// In-place rewrites killed part way: the next start puts the previous bytes back from the
// journal, and a journal whose file is gone or another file now leaves that file alone.
// The writers run as an unprivileged user in a folder they may not add files to (root would
// write through the folder's mode and replace the file atomically).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomicfile.h"
#include "support/child.h"
#include "support/fork.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "support/wait.h"

namespace {

// Multi-megabyte contents that differ at every offset, so that any mix of the two shows.
std::string Bytes(char first, std::size_t size) {
  std::string bytes(size, first);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(first + static_cast<int>(i % 23));
  return bytes;
}
const std::string kOld = Bytes('A', 9 << 20);
const std::string kNew = Bytes('a', 12 << 20);

std::vector<std::string> Journals() {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(UnprivilegedStateHome() + "/tavicust", ec))
    found.push_back(e.path().string());
  return found;
}

std::string Recover() {
  return RunUnprivileged({}, [] { return std::to_string(RecoverInterruptedRewrites()); });
}

// A client folder that the unprivileged writer owns and closes to new files, with the file.
struct ClosedFolder {
  SharedTempDir shared;
  std::string folder = shared.File("client");
  std::string file = folder + "/Address.lst";
  ClosedFolder() {
    std::filesystem::create_directory(folder);
    WriteBytes(file, kOld);
    GiveAway({folder});
    UnprivilegedStateHome();  // before the forks, so that every child shares it
  }
};

// Starts an unprivileged child that rewrites file in place with next, and kills it: after
// delay from its start, or with watch after delay from the moment the file's first byte
// changed (the rewrite of the file itself has begun). The child waits once it is done.
void KillDuringRewrite(const ClosedFolder& at, const std::string& next, bool watch,
                       std::chrono::microseconds delay) {
  const int watched = ::open(at.file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(watched, 0);
  char before = 0;
  ASSERT_EQ(::pread(watched, &before, 1, 0), 1);
  const pid_t pid = ForkWithoutPoolThreads();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (BecomeUnprivileged() && ::chmod(at.folder.c_str(), 0555) == 0)
      WriteFileAtomic(at.file, next);
    for (;;) ::pause();
  }
  // Without a pause between the reads: the kill is to land as soon as the rewrite begins.
  bool readable = true;
  if (watch)
    WaitFor(
        [&] {
          char now = before;
          readable = ::pread(watched, &now, 1, 0) == 1;
          return !readable || now != before;
        },
        20000, 0);
  ::close(watched);
  ASSERT_TRUE(readable);
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);  // not reaped yet, so the id is still the child's
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Kills a rewrite of the previous bytes to the new ones as soon as the file starts to change.
// On a busy machine the rewrite can end before the kill lands: then it starts again.
void KillLeavingAJournal(const ClosedFolder& at) {
  for (int attempt = 0; attempt < 20 && Journals().empty(); ++attempt) {
    WriteBytes(at.file, kOld);
    KillDuringRewrite(at, kNew, true, std::chrono::microseconds(0));
  }
}

}  // namespace

// Kills at random moments of the whole write (journal included) and while the file's own bytes
// are being replaced: after the recovery each file holds exactly the previous or the new bytes,
// and no journal is left.
TEST(InPlaceRecovery, KilledRewriteLeavesThePreviousOrTheNewBytes) {
  ClosedFolder at;
  ASSERT_FALSE(at.shared.path().empty());
  std::mt19937 random(29);
  int torn = 0;
  for (int round = 0; round < 24; ++round) {
    const bool watch = round % 2 == 1;
    // Each round rewrites the file from what the last one left, to the other content.
    const std::string current = ReadBytes(at.file);
    const std::string& next = current == kNew ? kOld : kNew;
    const auto delay = std::chrono::microseconds(watch ? random() % 800 : random() % 120000);
    KillDuringRewrite(at, next, watch, delay);
    const std::string killed = ReadBytes(at.file);
    if (killed != kOld && killed != kNew) ++torn;
    EXPECT_EQ(Recover(), killed == current || killed == next ? "0" : "1") << "round " << round;
    const std::string after = ReadBytes(at.file);
    EXPECT_TRUE(after == current || after == next)
        << "round " << round << ": " << after.size() << " bytes, neither previous nor new";
    EXPECT_EQ(Journals(), std::vector<std::string>{}) << "round " << round;
  }
  // The kills that come while the bytes change leave torn files for the recovery to mend;
  // without any, this test would not have seen its main case.
  EXPECT_GT(torn, 0);
}

// A journal whose file went away, or was replaced by another file, or was rewritten by someone
// else since, goes without touching whatever is at the path now.
TEST(InPlaceRecovery, JournalOfAFileThatChangedSinceLeavesItAlone) {
  struct Case {
    const char* name;
    void (*change)(const std::string& file);
  };
  const std::vector<Case> cases = {
      {"file removed", [](const std::string& file) { ::unlink(file.c_str()); }},
      {"another file in its place",
       [](const std::string& file) {
         ::unlink(file.c_str());
         WriteBytes(file, "another book\r\n");
       }},
      {"rewritten by someone else",
       [](const std::string& file) { WriteBytes(file, Bytes('0', 5 << 20)); }},
      {"a link in its place",
       [](const std::string& file) {
         ::unlink(file.c_str());
         WriteBytes(file + ".other", "linked\r\n");
         (void)!::symlink((file + ".other").c_str(), file.c_str());
       }},
  };
  for (const Case& c : cases) {
    ClosedFolder at;
    ASSERT_FALSE(at.shared.path().empty());
    KillLeavingAJournal(at);
    ASSERT_EQ(Journals().size(), 1u) << c.name;
    ::chmod(at.folder.c_str(), 0755);
    c.change(at.file);
    GiveAway({at.folder});  // so that only the recovery's own checks keep it from the file
    struct stat st {};
    const bool existed = ::lstat(at.file.c_str(), &st) == 0;
    const std::string there = ReadBytes(at.file);
    EXPECT_EQ(Recover(), "0") << c.name;
    EXPECT_EQ(::lstat(at.file.c_str(), &st) == 0, existed) << c.name;
    EXPECT_EQ(ReadBytes(at.file), there) << c.name;
    EXPECT_EQ(Journals(), std::vector<std::string>{}) << c.name;
  }
}

// Only the user's own journals are used: one that another user owns stays, with its file.
TEST(InPlaceRecovery, JournalOfAnotherUserIsIgnored) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a journal to another user";
  ClosedFolder at;
  ASSERT_FALSE(at.shared.path().empty());
  KillLeavingAJournal(at);
  const std::vector<std::string> journals = Journals();
  ASSERT_EQ(journals.size(), 1u);
  // Readable to all, so that only its owner sets it apart.
  ASSERT_EQ(::chown(journals[0].c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(journals[0].c_str(), 0644), 0);
  const std::string killed = ReadBytes(at.file);
  EXPECT_EQ(Recover(), "0");
  EXPECT_EQ(ReadBytes(at.file), killed);
  EXPECT_EQ(Journals(), journals);
  ::unlink(journals[0].c_str());
}
