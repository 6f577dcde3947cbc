// Children without root's powers over files, and folders they can reach.
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/child.h"

// Runs test work without root's powers and prepares leak checker options for such a user.
// RunUnprivileged hands over the paths and makes the state folder while still root, then forks;
// the child drops to kUnprivilegedId and reports the text that work returns. When the tests don't
// run as root, the ownership and identity steps do nothing. The option functions turn text into
// name and value pairs and back, so that LeakOptionsForOtherUser can replace just the suppressions
// path.
void GiveAway(const std::vector<std::string>& giveAway) {
  if (::geteuid() != 0) return;
  for (const std::string& path : giveAway) {
    // lchown changes a symbolic link itself, so a link inside the tree does not hand over a target
    // outside it.
    std::error_code ec;
    (void)!::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId);
    if (std::filesystem::is_directory(path, ec))
      for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        (void)!::lchown(e.path().c_str(), kUnprivilegedId, kUnprivilegedId);
  }
}

std::string UnprivilegedStateHome() {
  if (::geteuid() != 0) {
    const char* own = std::getenv("XDG_STATE_HOME");
    return own ? own : "";
  }
  // A writer that rewrites a file in place keeps a journal there, so the user must own it.
  static const SharedTempDir home;
  // A static initializer runs once per process, so later calls, and children forked after the
  // first one, reuse the same folder and result. The mode is narrowed from SharedTempDir's 0755
  // because only the new owner needs the folder.
  static const bool given = [] {
    GiveAway({home.path()});
    return ::chmod(home.path().c_str(), 0700) == 0;
  }();
  return given ? home.path() : std::string();
}

bool BecomeUnprivileged() {
  if (::geteuid() != 0) return true;
  const std::string state = UnprivilegedStateHome();
  // The groups and the group id must change before setuid, which takes away the right to change
  // them. The last test confirms that the effective user is no longer root.
  return !state.empty() && ::setenv("XDG_STATE_HOME", state.c_str(), 1) == 0 &&
         ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedId) == 0 &&
         ::setuid(kUnprivilegedId) == 0 && ::geteuid() != 0;
}

std::string RunUnprivileged(const std::vector<std::string>& giveAway,
                            const std::function<std::string()>& work) {
  GiveAway(giveAway);
  UnprivilegedStateHome();  // made before the fork, so that every child shares it
  const ChildOutcome outcome = RunInChild([&](int fd) {
    if (!BecomeUnprivileged())
      Report(fd, "child: cannot leave root");
    else
      Report(fd, work());
  });
  // A nonzero exit code takes precedence over any text the child managed to report.
  if (outcome.exitCode != 0) return "child: ended with code " + std::to_string(outcome.exitCode);
  return outcome.output;
}

SharedTempDir::SharedTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavishared-XXXXXX").string();
  if (::mkdtemp(tmpl.data())) {
    // mkdtemp creates the folder with mode 0700, which would keep the other user out, so the mode
    // is widened next.
    path_ = tmpl;
    ::chmod(path_.c_str(), 0755);
  }
}

SharedTempDir::~SharedTempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Folders a test made read-only are opened again, so that everything in them can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // The iterator enters a folder only when it advances, so each folder is opened before its
  // contents are read. Files need no change, since removing an entry depends on its folder's mode.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    if (e.is_directory(ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

namespace {

bool IsOptionSeparator(char c) {
  return c == ' ' || c == ',' || c == ':' || c == '\n' || c == '\t' || c == '\r';
}

}  // namespace

// Text such as a=1:b='x y' gives the pairs (a, 1) and (b, x y). Empty text gives an empty list,
// not null.
std::optional<std::vector<SanitizerOption>> ParseSanitizerOptions(std::string_view text) {
  std::vector<SanitizerOption> options;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsOptionSeparator(text[pos])) ++pos;
    if (pos == text.size()) return options;
    const std::size_t nameStart = pos;
    while (pos < text.size() && text[pos] != '=' && !IsOptionSeparator(text[pos])) ++pos;
    // A name that meets a separator or the end before its equals sign makes the whole text
    // invalid.
    if (pos == text.size() || text[pos] != '=') return std::nullopt;
    SanitizerOption option{std::string(text.substr(nameStart, pos - nameStart)), {}};
    ++pos;
    // A quote counts only as the first character of a value; later in a plain value it is an
    // ordinary character.
    if (pos < text.size() && (text[pos] == '\'' || text[pos] == '"')) {
      const std::size_t close = text.find(text[pos], pos + 1);
      if (close == std::string_view::npos) return std::nullopt;
      option.value = std::string(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else {
      const std::size_t valueStart = pos;
      while (pos < text.size() && !IsOptionSeparator(text[pos])) ++pos;
      option.value = std::string(text.substr(valueStart, pos - valueStart));
    }
    options.push_back(std::move(option));
  }
}

std::optional<std::string> FormatSanitizerOptions(const std::vector<SanitizerOption>& options) {
  std::string text;
  for (const SanitizerOption& option : options) {
    if (!text.empty()) text += ':';
    text += option.name + '=';
    // Mirrors the parser: it's can stay plain, but a leading quote or any separator would be read
    // differently.
    const bool plain = option.value.empty() ||
                       (option.value.front() != '\'' && option.value.front() != '"' &&
                        std::none_of(option.value.begin(), option.value.end(), IsOptionSeparator));
    if (plain) {
      text += option.value;
      continue;
    }
    // For example, it's here contains a blank and a single quote, so it is wrapped in double
    // quotes.
    const char quote = option.value.find('\'') == std::string::npos ? '\'' : '"';
    if (option.value.find(quote) != std::string::npos) return std::nullopt;
    text += quote + option.value + quote;
  }
  return text;
}

std::optional<std::string> LeakOptionsForOtherUser(const std::string& folder) {
  const char* env = std::getenv("LSAN_OPTIONS");
  const std::string text = env ? env : "";
  std::optional<std::vector<SanitizerOption>> options = ParseSanitizerOptions(text);
  if (!options) return std::nullopt;
  bool named = false;
  for (SanitizerOption& option : *options) {
    if (option.name != "suppressions" || option.value.empty()) continue;
    const std::string copy = folder + "/lsan.supp";
    std::error_code ec;
    std::filesystem::copy_file(option.value, copy,
                               std::filesystem::copy_options::overwrite_existing, ec);
    // copy_file carries over the source's mode, so a file with mode 0600 would stay unreadable to
    // the other user without this chmod.
    if (ec || ::chmod(copy.c_str(), 0644) != 0) return std::nullopt;
    option.value = copy;
    named = true;
  }
  // The original text is returned rather than a formatted one, so its separators and quoting stay
  // as they were.
  if (!named) return text;
  return FormatSanitizerOptions(*options);
}
