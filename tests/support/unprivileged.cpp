// Children without root's powers over files, and folders they can reach.
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "support/fork.h"

std::string RunUnprivileged(const std::vector<std::string>& giveAway,
                            const std::function<std::string()>& work) {
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const std::string& path : giveAway) {
      std::error_code ec;
      (void)!::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId);
      if (std::filesystem::is_directory(path, ec))
        for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
          (void)!::lchown(e.path().c_str(), kUnprivilegedId, kUnprivilegedId);
    }
  }
  int fds[2];
  if (::pipe(fds) != 0) return "child: no pipe";
  pid_t pid = ForkWithoutPoolThreads();
  if (pid < 0) return "child: no fork";
  if (pid == 0) {
    ::close(fds[0]);
    std::string answer;
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                 ::setuid(kUnprivilegedId) != 0 || ::geteuid() == 0))
      answer = "child: cannot leave root";
    else
      answer = work();
    std::size_t done = 0;
    while (done < answer.size()) {
      ssize_t n = ::write(fds[1], answer.data() + done, answer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child: ended by status " + std::to_string(status);
  return output;
}

SharedTempDir::SharedTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavishared-XXXXXX").string();
  if (::mkdtemp(tmpl.data())) {
    path_ = tmpl;
    ::chmod(path_.c_str(), 0755);
  }
}

SharedTempDir::~SharedTempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Folders a test made read-only are opened again, so that everything in them can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    if (e.is_directory(ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}
