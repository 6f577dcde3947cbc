// One running instance per executable: a lock held for the life of the process.
#pragma once
#include <string>

class InstanceLockFile {
 public:
  // Locks a file named after the own settings file; when that folder is not writable, a
  // file in the user's runtime folder ($XDG_RUNTIME_DIR) keyed by the same path.
  explicit InstanceLockFile(const std::string& ownIniPath);
  ~InstanceLockFile();
  InstanceLockFile(const InstanceLockFile&) = delete;
  InstanceLockFile& operator=(const InstanceLockFile&) = delete;
  // False when another process holds the lock.
  bool Acquired() const { return acquired_; }
  // The process that holds the lock, as it wrote its id into the file; 0 when unknown.
  int HolderProcessId() const;

 private:
  int fd_ = -1;
  bool acquired_ = false;
};
