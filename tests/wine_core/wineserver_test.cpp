// Whether a wineserver serves a prefix, told from its folder in the temporary folder the way
// Wine itself trusts that folder: only this user's folders, closed to others, with a plain
// lock file or a listening socket; nothing planted there (a FIFO, a link) makes the check wait
// or answer yes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "support/child.h"
#include "support/envvar.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "wine/wineregistryfile.h"

namespace fs = std::filesystem;

namespace {

// A prefix whose "wineserver" file names the server's base folder below $TMPDIR, as Debian's
// Wine keeps it.
struct ServerPlaces {
  // Declared first because members are initialised in order, and the prefix and base below are
  // both built from it.
  TempDir tmp;
  std::string prefix = tmp.File("prefix");
  std::string base = tmp.File("t/wine-test");
  std::string server;
  ServerPlaces() {
    fs::create_directories(prefix);
    fs::create_directories(tmp.File("t"));
    WriteBytes(prefix + "/wineserver", "wine-test");
    // The prefix must exist by now, since the folder name is made from its device and inode.
    struct stat st {};
    ::stat(prefix.c_str(), &st);
    char name[64];
    // Both numbers go in as lower-case hex without padding: device 0x801 and inode 0x1a2b give
    // "/server-801-1a2b".
    std::snprintf(name, sizeof name, "/server-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    server = base + name;
  }
  // The folders as Wine makes them: 0700, this user's.
  void MakeFolders() const {
    // The base comes before the server folder inside it. Replacing the mode gives exactly 0700
    // whatever the umask left.
    for (const std::string& dir : {base, server}) {
      fs::create_directories(dir);
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    }
  }
};

// An open file description lock on the file: it conflicts with the check's F_GETLK even from
// this process, as the running server's lock does. The descriptor stays open for the test.
int HoldLock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The zeroed start and length make the lock cover the whole file, and Linux wants l_pid to be 0
  // for this kind of lock.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_OFD_SETLK does not wait: a conflicting lock would make it fail here at once.
  EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0) << path;
  return fd;
}

// Gives back a listening socket that the caller closes. Closing it does not remove the socket
// file, which the case with no listener relies on.
int Listen(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to fit sun_path together with its terminator, as a longer one is cut.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  EXPECT_EQ(::listen(fd, 4), 0);
  return fd;
}

TEST(WineServerCheck, OnlyALockOrSocketInAFolderWineWouldUseCounts) {
  // Only root can give a folder to another user, so this decides what the last case sets up and
  // expects.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    // Descriptors put in open stay open until the check has answered; a lock or listener would be
    // gone once its descriptor closed.
    std::function<void(ServerPlaces&, std::vector<int>& open)> make;
    bool running;
  } cases[] = {
      {"no folder", [](ServerPlaces&, std::vector<int>&) {}, false},
      {"a lock nobody holds",
       [](ServerPlaces& p, std::vector<int>&) {
         p.MakeFolders();
         // The file is there but unlocked, so its mere presence must not count as a server.
         WriteBytes(p.server + "/lock", "");
       },
       false},
      {"a lock the server holds",
       [](ServerPlaces& p, std::vector<int>& open) {
         p.MakeFolders();
         open.push_back(HoldLock(p.server + "/lock"));
       },
       true},
      {"a listening socket",
       [](ServerPlaces& p, std::vector<int>& open) {
         p.MakeFolders();
         open.push_back(Listen(p.server + "/socket"));
       },
       true},
      {"a socket nobody listens on",
       [](ServerPlaces& p, std::vector<int>&) {
         // After the close the path is still a socket file, but nothing accepts connections on it.
         p.MakeFolders();
         ::close(Listen(p.server + "/socket"));
       },
       false},
      {"a FIFO as the lock",
       [](ServerPlaces& p, std::vector<int>&) {
         p.MakeFolders();
         // Opening a FIFO for reading normally blocks until a writer comes, and none comes here.
         // The assertion leaves only this lambda when it fails, not the whole test.
         ASSERT_EQ(::mkfifo((p.server + "/lock").c_str(), 0600), 0);
       },
       false},
      {"a link as the lock, to a lock that is held",
       [](ServerPlaces& p, std::vector<int>& open) {
         p.MakeFolders();
         // The target really is locked, so a check that followed the link would answer "running".
         open.push_back(HoldLock(p.tmp.File("held")));
         fs::create_symlink(p.tmp.File("held"), p.server + "/lock");
       },
       false},
      {"a server folder open to others",
       [](ServerPlaces& p, std::vector<int>& open) {
         p.MakeFolders();
         open.push_back(HoldLock(p.server + "/lock"));
         // This turns 0700 into 0755. The lock is still held, so the mode alone has to make the
         // answer "none".
         fs::permissions(p.server,
                         fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec,
                         fs::perm_options::add);
       },
       false},
      {"a base folder others may write",
       [](ServerPlaces& p, std::vector<int>& open) {
         p.MakeFolders();
         open.push_back(Listen(p.server + "/socket"));
         // Only the base becomes 0777; the server folder stays 0700 with a live socket in it, so
         // the parent's mode must be looked at too.
         fs::permissions(p.base, fs::perms::all, fs::perm_options::replace);
       },
       false},
      {"a server folder that is a link to a good one",
       [](ServerPlaces& p, std::vector<int>& open) {
         // MakeFolders is not used here because it would put a real folder where the link has to
         // go.
         fs::create_directories(p.base);
         fs::permissions(p.base, fs::perms::owner_all, fs::perm_options::replace);
         const std::string elsewhere = p.base + "/elsewhere";
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
         // The target has the right mode and a held lock, so only the link sets this case apart
         // from the one that counts.
         open.push_back(HoldLock(elsewhere + "/lock"));
         fs::create_directory_symlink(elsewhere, p.server);
       },
       false},
      {"a base folder another user made first (as root only)",
       [root](ServerPlaces& p, std::vector<int>& open) {
         p.MakeFolders();
         open.push_back(HoldLock(p.server + "/lock"));
         if (root) {
           // Only the base changes owner, while the server folder stays root's. Without root
           // nothing is changed, the case is a plain held lock, and "running" is expected.
           ASSERT_EQ(::chown(p.base.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
         }
       },
       !root},
  };
  for (const Case& c : cases) {
    ServerPlaces places;
    // TMPDIR names the parent of the base folder, so "wine-test" from the prefix's file leads to
    // t/wine-test.
    EnvVar tmpdir("TMPDIR", places.tmp.File("t"));
    std::vector<int> open;
    c.make(places, open);
    // The time limit is there for a check that blocks, as a plain open of the FIFO would.
    const std::string answer = AnswerWithin(std::chrono::seconds(10), [&places] {
      return WineServerRunning(places.prefix) ? "running" : "none";
    });
    EXPECT_EQ(answer, c.running ? "running" : "none") << c.what;
    // Closed only after the answer, because closing the descriptor gives up the lock or the
    // listener.
    for (int fd : open) ::close(fd);
  }
}

// The same checks in Wine's usual place, /tmp/.wine-<uid>/, which another user could have
// made before this user's first Wine program.
TEST(WineServerCheck, TheUsualFolderInTmpIsCheckedAlike) {
  TempDir tmp;
  // This prefix gets no "wineserver" file, unlike the one in ServerPlaces.
  const std::string prefix = tmp.File("prefix");
  fs::create_directories(prefix);
  struct stat st {};
  ASSERT_EQ(::stat(prefix.c_str(), &st), 0);
  const std::string base = "/tmp/.wine-" + std::to_string(::getuid());
  // The base is the user's real one and may be in use, so an existing folder keeps its mode and is
  // not removed at the end.
  const bool madeBase = !fs::exists(base);
  if (madeBase) {
    fs::create_directory(base);
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace);
  }
  char name[64];
  std::snprintf(name, sizeof name, "/server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  // The new prefix's own device and inode keep this folder apart from those of other prefixes in
  // the shared base.
  const std::string server = base + name;
  fs::create_directory(server);
  fs::permissions(server, fs::perms::owner_all, fs::perm_options::replace);
  auto answer = [&prefix] {
    return AnswerWithin(std::chrono::seconds(10),
                        [&prefix] { return WineServerRunning(prefix) ? "running" : "none"; });
  };
  ASSERT_EQ(::mkfifo((server + "/lock").c_str(), 0600), 0);
  EXPECT_EQ(answer(), "none") << "a FIFO as the lock";
  // The FIFO has to go first: O_CREAT opens whatever already has that name instead of making a
  // plain file.
  fs::remove(server + "/lock");
  const int held = HoldLock(server + "/lock");
  EXPECT_EQ(answer(), "running") << "a held lock";
  ::close(held);
  // The lock file is still there, so the answer has to follow the lock and not the file.
  EXPECT_EQ(answer(), "none") << "the lock given up";
  // The server folder goes first, as fs::remove takes only an empty folder.
  fs::remove_all(server);
  if (madeBase) fs::remove(base);
}

}  // namespace
