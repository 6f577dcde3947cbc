// One client file as the tool last read or wrote it, and whether another program has changed
// it on disk since.
#pragma once
#include <QObject>
#include <string>

class QFileSystemWatcher;

class FileWatch : public QObject {
  Q_OBJECT
 signals:
  // ChangedOnDisk() may have a new answer.
  void DiskStateChanged();

 public:
  explicit FileWatch(QObject* parent = nullptr);

  // The file at path holds bytes (present false: there is none) as far as the tool knows:
  // what a load read or a write left. The file is watched from now on.
  void Take(const std::string& path, std::string bytes, bool present);
  // The same with the file's bytes now.
  void TakeFromDisk(const std::string& path);
  // Nothing known: no file is watched.
  void Forget();

  const std::string& Path() const { return path_; }
  // The bytes known, for a file whose state is known.
  const std::string& Bytes() const { return bytes_; }
  bool Known() const { return known_; }
  // The file now holds other bytes than those known, checked against the file itself. A
  // file that is gone counts as unchanged: nothing of another program's is in it to keep.
  bool ChangedOnDisk() const;

 private:
  void Watch();
  void Check();

  QFileSystemWatcher* watcher_;
  std::string path_;
  std::string bytes_;
  bool present_ = false;
  bool known_ = false;
  bool announced_ = false;  // the answer DiskStateChanged last told of
};
