// Why a write failed: the step and errno the write layer reports for each way a write can fail,
// and the words the user reads for them.
#include "platform/writeerror.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/atomicfile.h"
#include "support/child.h"
#include "support/losttemporary.h"
#include "support/smallfs.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace {

struct ReasonCase {
  WriteStep step;
  int code;
  const char* japanese;
  const char* english;
};

// Every errno the user can act on is named whatever the step; the rest name the step.
const ReasonCase kReasons[] = {
    {WriteStep::Write, ENOSPC, "ディスクの空きがありません", "no space left on the disk"},
    {WriteStep::Sync, EDQUOT, "ディスクの空きがありません", "no space left on the disk"},
    {WriteStep::TemporaryFile, EACCES, "書き込み権限がありません", "no permission to write"},
    {WriteStep::Rename, EPERM, "書き込み権限がありません", "no permission to write"},
    {WriteStep::ReadOnlyFile, EROFS, "書き込み権限がありません", "no permission to write"},
    {WriteStep::Write, EFBIG, "ファイルが大きすぎます", "the file is too large"},
    {WriteStep::TemporaryFile, ENOENT, "フォルダがありません", "the folder does not exist"},
    {WriteStep::Path, ENOTDIR, "フォルダがありません", "the folder does not exist"},
    {WriteStep::TemporaryFile, ENAMETOOLONG, "名前が長すぎます", "the name is too long"},
    {WriteStep::Sync, EIO, "ディスクの読み書きでエラーが起きました",
     "the disk reported an input/output error"},
    {WriteStep::Lock, 0, "ファイルがほかのプログラムに使われています",
     "the file is in use by another program"},
    // A lost lock stays one whatever errno the call that noticed it left.
    {WriteStep::Lock, ENOENT, "ファイルがほかのプログラムに使われています",
     "the file is in use by another program"},
    {WriteStep::ReadOnlyFile, 0, "読み取り専用のファイルです", "the file is read-only"},
    {WriteStep::NotAFile, 0, "通常のファイルではありません", "not a regular file"},
    {WriteStep::Journal, 0, "書き換えの記録を保存できません",
     "the journal of the rewrite cannot be written"},
};

TEST(WriteError, ReasonsNameWhatTheUserCanChange) {
  for (const ReasonCase& c : kReasons) {
    const WriteError e{c.step, c.code, "/f"};
    EXPECT_EQ(WriteReasonJapanese(e), c.japanese) << static_cast<int>(c.step) << " " << c.code;
    EXPECT_EQ(WriteReasonEnglish(e), c.english) << static_cast<int>(c.step) << " " << c.code;
  }
}

TEST(WriteError, OtherErrorsNameTheStepAndTheSystemsText) {
  const WriteError e{WriteStep::Rename, EXDEV, "/f"};
  EXPECT_EQ(WriteReasonJapanese(e),
            "ファイルを置き換えられません（" + std::string(std::strerror(EXDEV)) + "）");
  EXPECT_EQ(WriteReasonEnglish(e),
            "the file cannot be replaced (" + std::string(std::strerror(EXDEV)) + ")");
}

TEST(WriteError, TheFailureLineFollowsTheMessage) {
  const WriteError none{};
  EXPECT_EQ(WriteFailureLine(none), "");
  EXPECT_EQ(WithWriteFailure("設定の書き込みに失敗しました", none), "設定の書き込みに失敗しました");
  const WriteError full{WriteStep::Write, ENOSPC, "/c/Tavi.ini"};
  EXPECT_EQ(WithWriteFailure("設定の書き込みに失敗しました", full),
            "設定の書き込みに失敗しました\n/c/Tavi.ini: ディスクの空きがありません");
}

// One way for a write to fail, set up in folder; the step and errno the layer must report.
struct Failure {
  const char* name;
  std::function<std::string(const std::string& folder)> prepare;  // the file to write
  WriteStep step;
  int code;
};

std::string Existing(const std::string& folder, mode_t mode) {
  const std::string path = folder + "/file";
  WriteFileAtomic(path, "before");
  ::chmod(path.c_str(), mode);
  return path;
}

const Failure kFailures[] = {
    {"ReadOnlyFile", [](const std::string& f) { return Existing(f, 0444); },
     WriteStep::ReadOnlyFile, 0},
    {"Folder",
     [](const std::string& f) {
       std::filesystem::create_directory(f + "/file");
       return f + "/file";
     },
     WriteStep::NotAFile, 0},
    {"MissingFolder", [](const std::string& f) { return f + "/gone/file"; },
     WriteStep::TemporaryFile, ENOENT},
};

TEST(WriteError, EachFailureReportsItsStepAndLeavesTheFileAlone) {
  for (const Failure& c : kFailures) {
    TempDir dir;
    const std::string path = c.prepare(dir.path());
    std::string before;
    const bool existed = ReadFileBytes(path, before);
    WriteError error;
    EXPECT_FALSE(WriteFileAtomic(path, "after", &error)) << c.name;
    EXPECT_EQ(error.step, c.step) << c.name;
    EXPECT_EQ(error.code, c.code) << c.name;
    EXPECT_EQ(error.path, path) << c.name;
    std::string after;
    EXPECT_EQ(ReadFileBytes(path, after), existed) << c.name;
    EXPECT_EQ(after, before) << c.name;
  }
}

// As root, a small tmpfs that is full (ENOSPC). A user cannot mount one: a file-size limit
// (EFBIG), the nearest a user gets to a full disk, stands in, told as a file too large.
TEST(WriteError, AFullDiskIsReportedAsSuch) {
  SmallFileSystem fs;
  const std::string path = fs.File("Tavi.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "before"));
  if (fs.Mounted()) {
    ASSERT_TRUE(fs.Fill());
  }
  const ChildOutcome outcome = RunInChild([&](int fd) {
    if (!fs.Mounted()) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{4096, 4096};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
    }
    WriteError error;
    if (WriteFileAtomic(path, std::string(8192, 'x'), &error)) Report(fd, "written");
    Report(fd, std::to_string(static_cast<int>(error.step)) + " " + std::to_string(error.code) +
                   " " + WriteFailureLine(error));
  });
  const int code = fs.Mounted() ? ENOSPC : EFBIG;
  EXPECT_EQ(outcome.output,
            std::to_string(static_cast<int>(WriteStep::Write)) + " " + std::to_string(code) + " " +
                path + ": " +
                (fs.Mounted() ? "ディスクの空きがありません" : "ファイルが大きすぎます"));
  std::string after;
  ASSERT_TRUE(ReadFileBytes(path, after));
  EXPECT_EQ(after, "before");
}

// A temporary file removed by another program before its rename: the file is not replaced,
// and nothing else of that name is put in its place.
TEST(WriteError, ALostTemporaryFileIsALostLock) {
  TempDir dir;
  const std::string path = dir.File("Tavi.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "before"));
  const int takenBefore = LoseTemporaryFiles::Taken();
  WriteError error;
  {
    LoseTemporaryFiles careless;
    EXPECT_FALSE(WriteFileAtomic(path, "after", &error));
  }
  EXPECT_EQ(LoseTemporaryFiles::Taken(), takenBefore + 1);
  EXPECT_EQ(error.step, WriteStep::Lock);
  EXPECT_EQ(WriteFailureLine(error), path + ": ファイルがほかのプログラムに使われています");
  std::string after;
  ASSERT_TRUE(ReadFileBytes(path, after));
  EXPECT_EQ(after, "before");
}

// A writable file in a folder that takes no new file is rewritten in place only with a
// journal: with no usable state folder the rewrite is refused as the journal's failure.
TEST(WriteError, AnInPlaceRewriteWithoutItsJournalIsRefused) {
  SharedTempDir shared;
  ASSERT_FALSE(shared.path().empty());
  const std::string folder = shared.File("closed");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = folder + "/Tavi.ini";
  ASSERT_TRUE(WriteFileAtomic(path, "before"));
  const std::string answer = RunUnprivileged({folder}, [&] {
    if (::chmod(folder.c_str(), 0555) != 0) return std::string("chmod failed");
    // The state folder would be made below a file: it cannot be.
    ::setenv("XDG_STATE_HOME", (path + "/state").c_str(), 1);
    WriteError error;
    if (WriteFileAtomic(path, "after", &error)) return std::string("written");
    return std::to_string(static_cast<int>(error.step)) + " " + WriteReasonJapanese(error);
  });
  EXPECT_EQ(answer, std::to_string(static_cast<int>(WriteStep::Journal)) +
                        " 書き換えの記録を保存できません");
  std::string after;
  ASSERT_TRUE(ReadFileBytes(path, after));
  EXPECT_EQ(after, "before");
}

}  // namespace
