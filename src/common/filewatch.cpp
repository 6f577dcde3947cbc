// FileWatch: the watch of the file and its folder, and the comparison with the known bytes.
#include "common/filewatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <cstdint>

#include "common/helpers.h"
#include "platform/atomicfile.h"

FileWatch::FileWatch(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
  // Editors and atomic writers replace the file by a rename, which ends the watch of the old
  // file; the folder's watch tells of the new one.
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Check(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
}

void FileWatch::Take(const std::string& path, std::string bytes, bool present) {
  path_ = path;
  bytes_ = std::move(bytes);
  present_ = present;
  known_ = true;
  Watch();
  Check();
}

void FileWatch::TakeFromDisk(const std::string& path) {
  std::string bytes;
  const bool present = FileExists(path) && ReadFileBytes(path, bytes);
  Take(path, std::move(bytes), present);
}

void FileWatch::Forget() {
  known_ = false;
  path_.clear();
  bytes_.clear();
  Watch();
  Check();
}

void FileWatch::Watch() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  if (!known_) return;
  const QString file = QString::fromStdString(path_);
  const QString folder = file.left(file.lastIndexOf('/'));
  if (!folder.isEmpty() && FileExists(folder.toStdString())) watcher_->addPath(folder);
  if (FileExists(path_)) watcher_->addPath(file);
}

void FileWatch::Check() {
  // A file replaced by a rename is a new file: it is watched afresh.
  const QString file = QString::fromStdString(path_);
  if (known_ && !watcher_->files().contains(file) && FileExists(path_)) watcher_->addPath(file);
  const bool changed = ChangedOnDisk();
  if (changed == announced_) return;
  announced_ = changed;
  emit DiskStateChanged();
}

bool FileWatch::ChangedOnDisk() const {
  if (!known_ || !FileExists(path_)) return false;
  if (!present_) return true;
  // Another size tells without reading; a file that cannot be read holds nothing to keep.
  const QFileInfo info(QString::fromStdString(path_));
  if (static_cast<std::uint64_t>(info.size()) != bytes_.size()) return true;
  std::string now;
  return ReadFileBytes(path_, now, bytes_.size()) && now != bytes_;
}
