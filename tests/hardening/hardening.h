// Shared helpers of the hardening tests: work run in a child process (killed, or under a file-size
// limit), profile lines, registry snapshots.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "registry/registrystore.h"
#include "support/child.h"

// RunInChild in a child whose files may not grow past limitBytes (writes beyond fail with EFBIG;
// SIGXFSZ is ignored, as a full disk would answer).
ChildOutcome RunWithFileSizeLimit(std::size_t limitBytes,
                                  const std::function<void(int reportFd)>& work);

// A file's lines split at CR LF; the last element is what follows the last CR LF.
std::vector<std::string> CrLfLines(const std::string& bytes);

// Every key below the root with its values (type and bytes), by full key path.
using RegistrySnapshot = std::map<std::string, std::map<std::string, std::string>>;
RegistrySnapshot TakeSnapshot(RegistryStore& store);
// "ok" when the SQLite file passes its integrity check, else the first complaint.
std::string IntegrityCheck(const std::string& databasePath);

// A folder mounted read-only for the duration of a test: a tmpfs when running as root (where
// mode bits do not stop writes), the mode bits of the folder and its files otherwise. Fill it
// first, then call MakeReadOnly(). Usable() is false when neither is possible here.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder();
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool Usable() const { return usable_; }
  // Whether it is a read-only mount (root) rather than closed mode bits.
  bool Mounted() const { return mounted_; }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool MakeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
  bool usable_ = false;
};
