// One running instance per executable: a lock held for the life of the process.
#pragma once
#include <memory>
#include <string>

class InstanceLockFile {
 public:
  // Locks a file named after the own settings file; when that folder is not writable, a
  // file in the user's runtime folder ($XDG_RUNTIME_DIR) keyed by the same path.
  explicit InstanceLockFile(const std::string& ownIniPath);
  // Locks exactly lockPath, a file of this user's made with mode 0600 and never opened through
  // a link. When it cannot be used, nothing is locked and the lock counts as acquired.
  static std::unique_ptr<InstanceLockFile> AtPath(const std::string& lockPath);
  ~InstanceLockFile();
  InstanceLockFile(const InstanceLockFile&) = delete;
  InstanceLockFile& operator=(const InstanceLockFile&) = delete;
  // False when another process holds the lock.
  bool Acquired() const { return acquired_; }
  // The process that holds the lock, as it wrote its id into the file; 0 when unknown.
  int HolderProcessId() const;

 private:
  InstanceLockFile() = default;
  void Lock();
  int fd_ = -1;
  bool acquired_ = false;
};
