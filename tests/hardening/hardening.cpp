// Child processes, profile lines, registry snapshots and read-only folders for the hardening tests.
#include "hardening.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "support/smallfs.h"

// Runs work in a child process under a file-size limit and gathers state that tests can compare: a
// file's lines, a registry tree, SQLite's verdict on a database. The snapshot walks keys depth
// first from HKEY_LOCAL_MACHINE, and the recursion fills one shared map. A read-only folder is
// created by its constructor, filled by the test, then closed by MakeReadOnly; mounted_ tells that
// call and the destructor which way the folder was set up.
ChildOutcome RunWithFileSizeLimit(std::size_t limitBytes, const std::function<void(int)>& work) {
  return RunInChild([&](int fd) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Set inside the child, so the test process keeps its own limit.
    rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
    work(fd);
  });
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  // Runs even when nothing is left: "a\r\n" gives "a" and "", and empty input gives one empty
  // line.
  lines.push_back(bytes.substr(start));
  return lines;
}

namespace {

void SnapshotKey(RegistryStore& store, HKEY key, const std::string& path, RegistrySnapshot& out) {
  // Indexing creates the entry, so a key without values still shows in the snapshot.
  auto& values = out[path];
  for (std::uint32_t i = 0;; ++i) {
    std::string name, data;
    std::int32_t type = 0;
    if (store.EnumValue(key, i, &name, &type, &data) != ERROR_SUCCESS) break;
    // The type prefix makes a change of type alone visible, as in "1:x" against "2:x".
    values[name] = std::to_string(type) + ":" + data;
  }
  char name[512];
  for (std::uint32_t i = 0; store.EnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    HKEY sub = 0;
    std::string subName = name;
    if (store.OpenKeyEx(key, subName, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS) {
      out[path + "\\" + subName + " <cannot open>"];
      continue;
    }
    SnapshotKey(store, sub, path.empty() ? subName : path + "\\" + subName, out);
    store.CloseKey(sub);
  }
}

}  // namespace

RegistrySnapshot TakeSnapshot(RegistryStore& store) {
  RegistrySnapshot out;
  SnapshotKey(store, HKEY_LOCAL_MACHINE, "", out);
  return out;
}

std::string IntegrityCheck(const std::string& databasePath) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  // Read-write, as the store opens it: a killed writer leaves a journal that the next
  // connection rolls back.
  if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      result = sqlite3_errmsg(db);
    // The column text belongs to the statement, so result has to copy it before this call.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

ReadOnlyFolder::ReadOnlyFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavihard-XXXXXX").string();
  // mkdtemp fills in the X's in place; on failure path_ stays empty and usable_ false.
  if (!::mkdtemp(tmpl.data())) return;
  path_ = tmpl;
  if (::geteuid() == 0) {
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m,mode=0755") == 0;
    usable_ = mounted_;
  } else {
    usable_ = true;
  }
}

bool ReadOnlyFolder::MakeReadOnly() { return MakeFolderReadOnly(path_, mounted_); }

ReadOnlyFolder::~ReadOnlyFolder() { RemoveTestFolder(path_, mounted_); }
