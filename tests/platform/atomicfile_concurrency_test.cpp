// Whole-file writes of several processes in one folder: writers of different files, of the
// same file, and processes that only remove stale temporary files. No write fails for another
// process's sake, and every read of a file finds one whole content that some write wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "support/child.h"
#include "support/fork.h"
#include "support/tempdir.h"

namespace {

// A content that tells whether it is whole: a header "<writer> <number> <size>\n", then bytes
// that follow from writer and number, padded to size.
std::string Payload(int writer, long number) {
  const std::size_t size =
      512 + static_cast<std::size_t>((number * 7919 + writer * 104729) % 200000);
  std::string bytes =
      std::to_string(writer) + " " + std::to_string(number) + " " + std::to_string(size) + "\n";
  for (std::size_t i = bytes.size(); i < size; ++i)
    bytes += static_cast<char>('a' + (i + static_cast<std::size_t>(writer + number)) % 26);
  return bytes;
}

bool Whole(const std::string& bytes) {
  int writer = 0;
  long number = 0;
  std::size_t size = 0;
  if (std::sscanf(bytes.c_str(), "%d %ld %zu", &writer, &number, &size) != 3) return false;
  return bytes.size() == size && bytes == Payload(writer, number);
}

enum class Role { Writer, Cleaner, Reader };
struct Member {
  Role role;
  std::vector<std::string> files;  // a writer's one file, a reader's files
};

// Runs every member in a process of its own for the given time; each reports what went wrong
// ("" when nothing did) and how much it did.
struct Outcome {
  std::string problems;
  long done = 0;
};
std::vector<Outcome> RunTogether(const std::string& folder, const std::vector<Member>& crew,
                                 std::chrono::milliseconds time) {
  struct Running {
    pid_t pid;
    int fd;
  };
  std::vector<Running> running;
  const auto until = std::chrono::steady_clock::now() + time;
  for (std::size_t m = 0; m < crew.size(); ++m) {
    int fds[2];
    if (::pipe(fds) != 0) {
      ADD_FAILURE() << "pipe failed";
      break;
    }
    const pid_t pid = ForkWithoutPoolThreads();
    if (pid == 0) {
      ::close(fds[0]);
      const Member& me = crew[m];
      std::string problems;
      long done = 0;
      std::string bytes;
      while (std::chrono::steady_clock::now() < until) {
        switch (me.role) {
          case Role::Writer:
            if (!WriteFileAtomic(me.files[0], Payload(static_cast<int>(m), done)))
              problems += "write " + std::to_string(done) + " failed; ";
            break;
          case Role::Cleaner:
            RemoveStaleTemporaryFiles(folder);
            break;
          case Role::Reader:
            for (const std::string& file : me.files)
              if (!ReadFileBytes(file, bytes) || !Whole(bytes))
                problems +=
                    "read of " + file + " not whole (" + std::to_string(bytes.size()) + " bytes); ";
            break;
        }
        ++done;
        if (problems.size() > 2000) break;
      }
      Report(fds[1], std::to_string(done) + "\n" + problems);
      ::_exit(0);
    }
    ::close(fds[1]);
    running.push_back({pid, fds[0]});
  }
  std::vector<Outcome> reports;
  for (const Running& r : running) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(r.fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    ::close(r.fd);
    int status = 0;
    ::waitpid(r.pid, &status, 0);
    Outcome report;
    const std::size_t line = text.find('\n');
    if (line == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      report.problems = "ended without a report";
    } else {
      report.done = std::stol(text.substr(0, line));
      report.problems = text.substr(line + 1);
    }
    reports.push_back(report);
  }
  return reports;
}

}  // namespace

TEST(AtomicFileConcurrency, WritersAndCleanersInOneFolderNeverFailOrTearAFile) {
  struct Case {
    const char* name;
    std::vector<Member> crew;  // file names relative to the folder
  };
  const std::vector<Case> cases = {
      {"writers of different files",
       {{Role::Writer, {"a.ini"}},
        {Role::Writer, {"b.ini"}},
        {Role::Writer, {"c.ini"}},
        {Role::Writer, {"d.ini"}},
        {Role::Reader, {"a.ini", "b.ini", "c.ini", "d.ini"}}}},
      {"writers of the same file",
       {{Role::Writer, {"a.ini"}},
        {Role::Writer, {"a.ini"}},
        {Role::Writer, {"a.ini"}},
        {Role::Reader, {"a.ini"}}}},
      {"writers beside processes that only clean up",
       {{Role::Writer, {"a.ini"}},
        {Role::Writer, {"b.ini"}},
        {Role::Cleaner, {}},
        {Role::Cleaner, {}},
        {Role::Reader, {"a.ini", "b.ini"}}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<Member> crew = c.crew;
    for (Member& member : crew)
      for (std::string& file : member.files) {
        file = dir.File(file);
        if (!std::filesystem::exists(file)) {
          ASSERT_TRUE(WriteFileAtomic(file, Payload(99, 0)));
        }
      }
    const std::vector<Outcome> reports = RunTogether(dir.path(), crew, std::chrono::seconds(2));
    ASSERT_EQ(reports.size(), crew.size()) << c.name;
    for (std::size_t m = 0; m < crew.size(); ++m) {
      EXPECT_EQ(reports[m].problems, "") << c.name << ", member " << m;
      EXPECT_GT(reports[m].done, 0) << c.name << ", member " << m;
    }
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(IsOwnTemporaryFileName(name)) << c.name << ": " << name << " left";
      EXPECT_TRUE(Whole(ReadBytes(entry.path().string()))) << c.name << ": " << name;
    }
  }
}
