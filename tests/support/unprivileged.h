// Work run in a child process that file permissions bind: root ignores a folder's or a file's
// mode bits, so a test of what a user may write must not run as root.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user the child becomes when the tests run as root ("nobody").
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs work in a forked child and returns what it returned. As root, the child first takes the
// user and group kUnprivilegedId (without supplementary groups), and every path in giveAway
// (recursively) is handed to that user beforehand; otherwise the child runs as this user and
// giveAway is left alone. A child that cannot drop root's powers, or ends without an answer,
// gives a text starting with "child:".
std::string RunUnprivileged(const std::vector<std::string>& giveAway,
                            const std::function<std::string()>& work);
// Hands every path in giveAway (recursively) to kUnprivilegedId when running as root.
void GiveAway(const std::vector<std::string>& giveAway);
// In a forked child: as root, takes the user and group kUnprivilegedId and points
// XDG_STATE_HOME at UnprivilegedStateHome(). False when root's powers could not be left.
bool BecomeUnprivileged();
// The state folder ($XDG_STATE_HOME) of the unprivileged children: as root, a folder of that
// user's made once per test program (call this before forking children that share it) and
// removed at its end; otherwise this process's own.
std::string UnprivilegedStateHome();
// A folder that the unprivileged child can reach: mode 0755 in a fresh folder of the system's
// temporary folder (a test's own temporary folder may be closed to other users).
class SharedTempDir {
 public:
  SharedTempDir();
  ~SharedTempDir();
  SharedTempDir(const SharedTempDir&) = delete;
  SharedTempDir& operator=(const SharedTempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The sanitizers' options as their parser reads them ("name=value" items apart by blanks, colons
// or commas; a value in single or double quotes may hold those). Null when the text does not
// parse.
struct SanitizerOption {
  std::string name, value;
  bool operator==(const SanitizerOption&) const = default;
};
std::optional<std::vector<SanitizerOption>> ParseSanitizerOptions(std::string_view text);
// The options joined by colons; a value that holds a separator or a quote is quoted. Null when
// a value holds both quote characters, which no form of the options can carry.
std::optional<std::string> FormatSanitizerOptions(const std::vector<SanitizerOption>& options);
// LeakSanitizer's options ($LSAN_OPTIONS) for a program run as another user, who may not be able
// to read the suppressions file they name: the file is copied into folder (which that user can
// read) and the options name the copy. Without a suppressions file the options are returned as
// they are; null when the file cannot be copied or the options do not parse.
std::optional<std::string> LeakOptionsForOtherUser(const std::string& folder);
