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
// How many of the newest names of a folder a listing looks at, however many files it holds.
inline constexpr std::size_t kGenerationListLimit = 200;
// The highest sequence number: a folder whose newest generation has it takes no more.
inline constexpr std::uint64_t kGenerationSequenceLimit = 999'999'999'999ULL;

// What replaced the file and so made the generation; None for a generation kept before the
// action was recorded.
enum class GenerationAction { None, Save, Reset, Repair, Import, Restore };
// The action as the restore list names it ("保存", "標準に戻す", ...); "" for None.
const char* GenerationActionCaption(GenerationAction action);

// One kept version of a file.
struct Generation {
  std::string path;            // the file in the state folder that holds its bytes
  std::uint64_t sequence = 0;  // later generations have higher numbers
  std::time_t time = 0;        // when it was kept, that is when the file was replaced
  std::uint64_t size = 0;      // bytes
  unsigned mode = 0;           // the file's permission bits (mode & 0777) when it was kept
  GenerationAction action = GenerationAction::None;
  std::int64_t keptNs = 0;  // the generation's modification time in ns: orders the
                            // generations of different files kept within one second
};

struct WriteError;  // platform/writeerror.h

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
  // Why the previous bytes could not be kept; "" when they were, or when there was nothing to
  // keep (no file yet, or the same bytes).
  const std::string& Problem() const { return problem_; }
  // The file now holds written: the generation stays unless it holds the same bytes (the
  // write changed nothing), and the oldest beyond kGenerationLimit are removed.
  void Keep(std::string_view written);

 private:
  friend class FileGenerations;
  PendingGeneration(std::string path, std::string folder)
      : path_(std::move(path)), folder_(std::move(folder)) {}
  static PendingGeneration Failed(std::string problem) {
    PendingGeneration p;
    p.problem_ = std::move(problem);
    return p;
  }
  void Drop();
  std::string path_, folder_, problem_;
};

// The generations of one file of a client folder. They live in
// UserStateFolder()/tavicust/<hash>-<name>/<file name>/, one folder per client folder, named by a
// hash of the folder's real path and its last part; the folder's client.txt names the client
// folder. Every folder is created with mode 0700 and used only when it is this user's and no
// one else may write it; a file there is used only when it is a plain file with one name.
class FileGenerations {
 public:
  // filePath: a file in the client folder (Tavi.ini, Address.lst, ...).
  explicit FileGenerations(std::string filePath);

  const std::string& FilePath() const { return filePath_; }
  // The folder the generations of this file go to (it may not exist yet).
  std::string Folder() const;
  // The folder of the whole client folder, holding client.txt.
  const std::string& ClientStateFolder() const { return clientFolder_; }
  // The lock file that one instance at a time holds for the client folder, in
  // ClientStateFolder() (made when missing); "" when that folder cannot be used.
  std::string ClientLockPath() const;

  // Newest first; at most the kGenerationListLimit newest names of the folder are looked at.
  std::vector<Generation> List() const;
  // Why no generations can be kept for this file now: "" when they can (or the folders are
  // not made yet), else a sentence naming the folder at fault.
  std::string Problem() const;

  // Keeps the file's present bytes as a new generation made by action before the file is
  // replaced; holds nothing when the file does not exist, and nothing with a Problem() when
  // the bytes cannot be kept.
  PendingGeneration Take(GenerationAction action) const;
  // The same, but holds nothing either when the file already holds next: a write of the same
  // bytes makes no generation.
  PendingGeneration Take(std::string_view next, GenerationAction action) const;

  // Puts the generation's bytes back into the file by one atomic replacement, the file's
  // present bytes kept as a generation first, so the restore can itself be undone. False when
  // the generation cannot be read, the present bytes cannot be kept or the file cannot be
  // written; the file is then untouched and problem, when given, says why (and error, when
  // given, why the file could not be written).
  bool Restore(const Generation& generation, std::string* problem = nullptr,
               WriteError* error = nullptr) const;

 private:
  PendingGeneration Keep(const std::string& bytes, unsigned mode, GenerationAction action) const;
  // The descriptor of Folder(), opened through the state folder and the client's folder, each
  // checked (and made, when create is set): -1 and problem when one is not fit.
  int OpenFolder(bool create, std::string& problem) const;
  int OpenClientFolder(bool create,
                       std::string& problem) const;  // the same for ClientStateFolder()
  std::string filePath_;
  std::string fileName_;
  std::string clientPath_;    // the client folder's real path
  std::string clientFolder_;  // its folder in the state folder
};

// The bytes of a generation that List() gave: false when the file is no longer a plain file
// with one name or cannot be read.
bool ReadGeneration(const Generation& generation, std::string& out);

// The note that follows a write's success text when its previous bytes could not be kept.
inline constexpr const char* kNotKeptText = "以前の内容を保存できませんでした: ";

class ProfileDocument;
// document.Commit() over its file filePath, the file's previous bytes kept as a generation
// made by action first when the commit changes them. notKept, when given, gets why they could
// not be kept ("" when they were or nothing needed keeping); error, when given, why the commit
// failed.
bool CommitKeepingGeneration(ProfileDocument& document, const std::string& filePath,
                             GenerationAction action, std::string* notKept = nullptr,
                             WriteError* error = nullptr);

// The name of the state folder of a client folder: a hash of its real path and its last part.
std::string ClientStateFolderName(const std::string& realClientFolder);
