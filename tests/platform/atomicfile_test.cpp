// Whole-file writes: mode, owner and group kept, in-place rewrite where the folder takes no new
// file, and no temporary file left by a failed, a signalled or a killed write.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "support/child.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> OwnTemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : Names(folder))
    if (IsOwnTemporaryFileName(name)) found.push_back(name);
  return found;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The handlers of the child in ReturningHandlerLetsTheWriteInProgressFinish.
constexpr int kTimerValue = 4711;
std::atomic<int> handled{0};
std::atomic<int> detailsWrong{0};
std::atomic<int> handledSignal{0};
void CountSignal(int) { handled.fetch_add(1); }
void CountSignalAndCheckDetails(int sig, siginfo_t* info, void* context) {
  if (sig != handledSignal.load() || !info || info->si_signo != sig || info->si_code != SI_TIMER ||
      info->si_value.sival_int != kTimerValue || !context)
    detailsWrong.fetch_add(1);
  handled.fetch_add(1);
}

// A megabyte that ends in the number of the write.
std::string Payload(int n) {
  std::string bytes(1 << 20, 'x');
  const std::string tail = "\r\n" + std::to_string(n);
  bytes.replace(bytes.size() - tail.size(), tail.size(), tail);
  return bytes;
}

}  // namespace

TEST(AtomicFile, ReplacedFileKeepsItsModeAndANewFileFollowsTheUmask) {
  TempDir dir;
  const std::string file = dir.File("Tavi.ini");
  for (const mode_t mode : std::array<mode_t, 4>{0600, 0640, 0664, 0444 | 0200}) {
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(WriteFileAtomic(file, "new"));
    EXPECT_EQ(StatOf(file).st_mode & 07777, mode);
    EXPECT_EQ(ReadBytes(file), "new");
  }
  const mode_t saved = ::umask(027);
  EXPECT_TRUE(WriteFileAtomic(dir.File("fresh"), "x"));
  ::umask(saved);
  EXPECT_EQ(StatOf(dir.File("fresh")).st_mode & 07777, 0640u);
}

// Root saving a user's file gives it back to that user, as the user's client must still read
// it; the backup copy of a private book is as private as the book.
TEST(AtomicFile, OwnerAndGroupKeptWhereThisProcessMaySetThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  const std::string file = dir.File("Tavi.ini");
  WriteBytes(file, "old");
  ASSERT_EQ(::chown(file.c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(file, "new"));
  struct stat st = StatOf(file);
  EXPECT_EQ(st.st_uid, 1000u);
  EXPECT_EQ(st.st_gid, 1000u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  WriteBytes(dir.File("copy"), "older copy");
  ASSERT_EQ(::chmod(dir.File("copy").c_str(), 0644), 0);
  ASSERT_TRUE(CopyFileAtomic(file, dir.File("copy")));
  st = StatOf(dir.File("copy"));
  EXPECT_EQ(ReadBytes(dir.File("copy")), "new");
  EXPECT_EQ(st.st_uid, 1000u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, CopyGetsTheModeOfItsSource) {
  TempDir dir;
  WriteBytes(dir.File("book"), "entries\r\n");
  ASSERT_EQ(::chmod(dir.File("book").c_str(), 0600), 0);
  ASSERT_TRUE(CopyFileAtomic(dir.File("book"), dir.File("new.bak")));
  WriteBytes(dir.File("old.bak"), "older");
  ASSERT_EQ(::chmod(dir.File("old.bak").c_str(), 0644), 0);
  ASSERT_TRUE(CopyFileAtomic(dir.File("book"), dir.File("old.bak")));
  for (const char* name : {"new.bak", "old.bak"}) {
    EXPECT_EQ(StatOf(dir.File(name)).st_mode & 07777, 0600u) << name;
    EXPECT_EQ(ReadBytes(dir.File(name)), "entries\r\n") << name;
  }
  EXPECT_FALSE(CopyFileAtomic(dir.File("missing"), dir.File("x.bak")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.bak")));
  // Only the permission bits: a set-id or sticky source gives a plain copy.
  for (const unsigned mode : {06755u, 04640u, 01666u}) {
    ASSERT_EQ(::chmod(dir.File("book").c_str(), mode), 0);
    ASSERT_TRUE(CopyFileAtomic(dir.File("book"), dir.File("set-id.bak")));
    EXPECT_EQ(StatOf(dir.File("set-id.bak")).st_mode & 07777, mode & 0777) << mode;
  }
}

// A writable file in a folder that takes no new file is rewritten in place (same inode);
// a file that does not exist yet, or a read-only one, cannot be written there.
TEST(AtomicFile, WritableFileInAReadOnlyFolderIsRewrittenInPlace) {
  SharedTempDir shared;
  ASSERT_FALSE(shared.path().empty());
  const std::string folder = shared.File("client");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string file = folder + "/Tavi.ini", locked = folder + "/locked.ini";
  WriteBytes(file, std::string(5000, 'o'));
  WriteBytes(locked, "read-only");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  const ino_t inode = StatOf(file).st_ino;
  const std::string answer = RunUnprivileged({folder}, [&] {
    if (::chmod(folder.c_str(), 0555) != 0) return std::string("chmod failed");
    std::string out;
    out += WriteFileAtomic(file, "shorter\r\n") ? "shorter " : "failed ";
    out += ReadBytes(file) + "|";
    out += WriteFileAtomic(file, std::string(6000, 'n')) ? "longer " : "failed ";
    out += std::to_string(ReadBytes(file).size()) + "|";
    out += WriteFileAtomic(folder + "/new.ini", "x") ? "created|" : "no new file|";
    out += WriteFileAtomic(locked, "x") ? "read-only written|" : "read-only kept|";
    return out;
  });
  EXPECT_EQ(answer, "shorter shorter\r\n|longer 6000|no new file|read-only kept|");
  EXPECT_EQ(ReadBytes(file), std::string(6000, 'n'));
  struct stat st = StatOf(file);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(locked), "read-only");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Tavi.ini", "locked.ini"}));
}

// Only our own names, and only files that no running write holds locked.
TEST(AtomicFile, StaleTemporaryFilesAreRemovedUnlessAWriteHoldsThem) {
  TempDir dir;
  for (const char* name : {".tavicust-AbC123", ".tavicust-zzzzzz", ".tavicust-held00",
                           ".tavicust-abc", ".tavicust-abcdef.ini", "tavicust-abcdef", "Tavi.ini"})
    WriteBytes(dir.File(name), "x");
  const int held = ::open(dir.File(".tavicust-held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 2);
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{".tavicust-abc", ".tavicust-abcdef.ini", ".tavicust-held00",
                                      "Tavi.ini", "tavicust-abcdef"}));
  // A file that a write has made but not locked yet is left too: writers hold the folder's
  // lock shared for that moment.
  ::close(held);
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_SH), 0);
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 0);
  ::close(folder);
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 1);
  // A write removes stale files beside its file too.
  WriteBytes(dir.File(".tavicust-Left01"), "left by a killed save");
  EXPECT_TRUE(WriteFileAtomic(dir.File("Tavi.ini"), "new"));
  EXPECT_EQ(OwnTemporaryFiles(dir.path()), std::vector<std::string>{});
}

// A write ended by a signal (not SIGKILL) removes its temporary file on the way out; the
// failing writes of a file-size limit remove theirs as they return.
TEST(AtomicFile, SignalsAndFailuresLeaveNoTemporaryFile) {
  TempDir dir;
  const std::string file = dir.File("Tavi.ini");
  const std::string big(8 << 20, 'x');
  WriteBytes(file, "old");
  std::mt19937 random(13);
  int signalled = 0;
  for (std::size_t round = 0; round < 12; ++round) {
    const int sig = std::array<int, 3>{SIGTERM, SIGINT, SIGHUP}[round % 3];
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) WriteFileAtomic(file, big);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == sig) ++signalled;
    EXPECT_EQ(OwnTemporaryFiles(dir.path()), std::vector<std::string>{}) << "round " << round;
    const std::string after = ReadBytes(file);
    EXPECT_TRUE(after == "old" || after == big) << after.size() << " bytes";
  }
  EXPECT_EQ(signalled, 12);  // each child ended by its signal, with its default action

  // SIGXFSZ at its default action ends a write that grows past the limit, as a signal too.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    WriteFileAtomic(file, big);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(OwnTemporaryFiles(dir.path()), std::vector<std::string>{});
}

// A handler that returns lets the process go on: the signal must not take the temporary file
// of the write in progress (a timer's SIGALRM every few seconds must not fail a save). The
// child installs its handler before its first write, so the clean-up comes in front of it;
// a handler that asks for the details gets those of the signal that came.
TEST(AtomicFile, ReturningHandlerLetsTheWriteInProgressFinish) {
  TempDir dir;
  const std::string file = dir.File("Tavi.ini");
  constexpr int kWrites = 300;
  struct Case {
    const char* name;
    int sig;
    bool details;
  };
  for (const Case& c : {Case{"SIGALRM to a plain handler", SIGALRM, false},
                        Case{"SIGINT to a handler with details", SIGINT, true}}) {
    const ChildOutcome outcome = RunInChild([&](int report) {
      struct sigaction before {};
      ::sigaction(c.sig, nullptr, &before);
      if (before.sa_handler != SIG_DFL) return Report(report, "handled before the child");
      struct sigaction mine {};
      if (c.details) {
        mine.sa_sigaction = CountSignalAndCheckDetails;
        mine.sa_flags = SA_SIGINFO | SA_RESTART;
      } else {
        mine.sa_handler = CountSignal;
        mine.sa_flags = SA_RESTART;
      }
      sigemptyset(&mine.sa_mask);
      handledSignal.store(c.sig);
      ::sigaction(c.sig, &mine, nullptr);
      if (!WriteFileAtomic(file, Payload(-1))) return Report(report, "first write failed");
      struct sigaction now {};
      ::sigaction(c.sig, nullptr, &now);
      if (now.sa_handler == mine.sa_handler) return Report(report, "no clean-up in front");

      sigevent event{};
      event.sigev_notify = SIGEV_SIGNAL;
      event.sigev_signo = c.sig;
      event.sigev_value.sival_int = kTimerValue;
      timer_t timer{};
      if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return Report(report, "no timer");
      const itimerspec every{{0, 200'000}, {0, 200'000}};
      ::timer_settime(timer, 0, &every, nullptr);
      int failed = 0;
      for (int n = 0; n < kWrites; ++n)
        if (!WriteFileAtomic(file, Payload(n))) ++failed;
      ::timer_delete(timer);
      Report(report, "failed " + std::to_string(failed) + ", handled " +
                         (handled.load() > 0 ? "yes" : "no") + ", details wrong " +
                         std::to_string(detailsWrong.load()));
    });
    // The clean-up is installed once per process: after a write of an earlier test of this
    // process it would come after the child's handler, not in front of it.
    if (outcome.output == "handled before the child")
      GTEST_SKIP() << "a write ran before in this process; run this test on its own (CTest does)";
    EXPECT_EQ(outcome.exitCode, 0) << c.name;
    EXPECT_EQ(outcome.output, "failed 0, handled yes, details wrong 0") << c.name;
    EXPECT_TRUE(ReadBytes(file) == Payload(kWrites - 1)) << c.name;
    EXPECT_EQ(OwnTemporaryFiles(dir.path()), std::vector<std::string>{}) << c.name;
  }
}
