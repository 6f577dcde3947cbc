// Earlier versions of the client's files, kept in the state folder before each replacement so
// that any of them can be put back.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// How many earlier versions of one file are kept; the oldest go first.
inline constexpr std::size_t kGenerationLimit = 20;

// One kept version of a file.
struct Generation {
  std::string path;            // the file in the state folder that holds its bytes
  std::uint64_t sequence = 0;  // later generations have higher numbers
  std::time_t time = 0;        // when it was kept, that is when the file was replaced
  std::uint64_t size = 0;      // bytes
  unsigned mode = 0;           // the file's mode bits when it was kept
  std::int64_t keptNs = 0;     // the generation's modification time in ns: orders the
                               // generations of different files kept within one second
};

class FileGenerations;

// A generation written before its file is replaced. It stays only when Keep is called after
// the replacement succeeded; otherwise it goes again with this object.
class PendingGeneration {
 public:
  PendingGeneration() = default;  // nothing kept
  ~PendingGeneration();
  PendingGeneration(PendingGeneration&& other) noexcept;
  PendingGeneration& operator=(PendingGeneration&& other) noexcept;
  PendingGeneration(const PendingGeneration&) = delete;
  PendingGeneration& operator=(const PendingGeneration&) = delete;

  bool Holds() const { return !path_.empty(); }
  // The file now holds written: the generation stays unless it holds the same bytes (the
  // write changed nothing), and the oldest beyond kGenerationLimit are removed.
  void Keep(std::string_view written);

 private:
  friend class FileGenerations;
  PendingGeneration(std::string path, std::string folder)
      : path_(std::move(path)), folder_(std::move(folder)) {}
  void Drop();
  std::string path_, folder_;
};

// The generations of one file of a client folder. They live in
// UserStateFolder()/tavicust/<hash>-<name>/<file name>/, one folder per client folder, named by a
// hash of the folder's real path and its last part; the folder's client.txt names the client
// folder. Every folder is created with mode 0700 and used only when it belongs to this user.
class FileGenerations {
 public:
  // filePath: a file in the client folder (Tavi.ini, Address.lst, ...).
  explicit FileGenerations(std::string filePath);

  const std::string& FilePath() const { return filePath_; }
  // The folder the generations of this file go to (it may not exist yet).
  std::string Folder() const;
  // The folder of the whole client folder, holding client.txt.
  const std::string& ClientStateFolder() const { return clientFolder_; }

  // Newest first.
  std::vector<Generation> List() const;

  // Keeps the file's present bytes as a new generation before it is replaced; holds nothing
  // when the file does not exist or cannot be kept.
  PendingGeneration Take() const;
  // The same, but holds nothing either when the file already holds next: a write of the same
  // bytes makes no generation.
  PendingGeneration Take(std::string_view next) const;

  // Puts the generation's bytes back into the file by one atomic replacement, the file's
  // present bytes kept as a generation first, so the restore can itself be undone. False when
  // the generation cannot be read or the file cannot be written (it is then untouched).
  bool Restore(const Generation& generation) const;

 private:
  PendingGeneration Keep(const std::string& bytes, unsigned mode) const;
  std::string filePath_;
  std::string fileName_;
  std::string clientPath_;    // the client folder's real path
  std::string clientFolder_;  // its folder in the state folder
};

class ProfileDocument;
// document.Commit() over its file filePath, the file's previous bytes kept as a generation
// first when the commit changes them.
bool CommitKeepingGeneration(ProfileDocument& document, const std::string& filePath);

// The name of the state folder of a client folder: a hash of its real path and its last part.
std::string ClientStateFolderName(const std::string& realClientFolder);
