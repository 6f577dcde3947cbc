/*
 * Turns the command line into options and words, finds the client folder and prints a command's
 * result. Parse has to run first, since it fixes the message language and fills the members the
 * rest reads. Parse and ClientFolder leave the reason of a failure in error_, which the caller
 * hands to Finish. Output gathers in lines_ and answer_ until Finish prints one of the two and
 * returns the exit status.
 */
#include "commands/commandcontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/helpers.h"
#include "platform/ownfolder.h"
#include "profile/ini.h"
#include "wine/typedpath.h"

// The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives
// false.
bool JapaneseMessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string_view(value).starts_with("ja");
  }
  return false;
}

bool CommandContext::Parse(int argc, char** argv) {
  // Set before the loop because the error texts below already go through Say.
  japanese_ = JapaneseMessagesLocale();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the option's value from behind the first '=' or from the next argument. In the second
    // form it advances the loop's own i, so "--page 3" uses up both arguments and "3" does not
    // become a word.
    auto value = [&](std::string& out) {
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        out = std::string(arg.substr(eq + 1));
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // Options with a value are matched by this name, flags by the whole argument, so "--json=1" is
    // an unknown option.
    const std::string_view name = arg.substr(0, arg.find('='));
    if (name == "--client-folder") {
      if (!value(clientFolderOption_)) {
        error_ = Say({"--client-folder needs a folder", "--client-folder にフォルダがありません"});
        return false;
      }
    } else if (name == "--page") {
      std::string page;
      const auto n = value(page) ? ToNumber(page) : std::nullopt;
      if (!n || *n < 1 || *n > 10) {
        error_ = Say({"--page needs a page number from 1 to 10",
                      "--page には 1 から 10 のページ番号が必要です"});
        return false;
      }
      page_ = *n;
    } else if (name == "--file") {
      if (!value(file_)) {
        error_ = Say({"--file needs ini or book", "--file には ini か book が必要です"});
        return false;
      }
    } else if (name == "--format" || name == "--client" || name == "--icon") {
      std::string& out = name == "--format" ? format_ : name == "--client" ? client_ : icon_;
      if (!value(out) || out.empty()) {
        error_ = std::string(name) + Say({" needs a value", " に値がありません"});
        return false;
      }
    } else if (arg == "--no-icon") {
      // The last one wins: "--icon a.png --no-icon" leaves no icon, the reverse order leaves
      // a.png.
      icon_.clear();
    } else if (name == "--generation") {
      if (!value(generation_)) {
        error_ =
            Say({"--generation needs a generation's id", "--generation には世代の ID が必要です"});
        return false;
      }
    } else if (arg == "--merge") {
      merge_ = true;
    } else if (arg == "--all") {
      all_ = true;
    } else if (arg == "--defaults") {
      defaults_ = true;
    } else if (arg == "--register") {
      register_ = true;
    } else if (arg == "--json") {
      json_ = true;
    } else if (arg == "--dry-run") {
      dryRun_ = true;
    } else if (arg == "--yes") {
      yes_ = true;
    } else if (arg.starts_with("--")) {
      error_ = Say({"unknown option ", "不明なオプション "}) + std::string(arg);
      return false;
    } else {
      // Only a double dash marks an option, so "-x" lands here as a word.
      words_.emplace_back(arg);
    }
  }
  return true;
}

// --client-folder goes before the stored TaviDir, and a bad option is an error, not a reason to
// fall back on the stored folder.
std::string CommandContext::ClientFolder(bool holdsIni) {
  std::string folder;
  if (!clientFolderOption_.empty()) {
    const TypedPath given = ResolveTypedPath(clientFolderOption_, TypedPathBase::FromEnvironment());
    if (given.path.empty()) {
      error_ = clientFolderOption_ + ": " + (japanese_ ? given.reasonJa : given.reason);
      return {};
    }
    folder = given.path;
  } else {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const std::string own = AddBackslash(OwnFilesFolder(exe.absolutePath().toStdString())) +
                            exe.completeBaseName().toStdString() + ".ini";
    folder = ReadIni(own, "General", "TaviDir", "");
    if (folder.empty()) {
      error_ = Say({"no client folder is stored yet: give --client-folder DIR",
                    "クライアントのフォルダがまだ保存されていません。--client-folder DIR "
                    "を指定してください"});
      return {};
    }
  }
  // The ending separator is needed for joining "Tavi.ini" below and for callers that append file
  // names.
  folder = AddBackslash(folder);
  if (!QFileInfo(QString::fromStdString(folder)).isDir()) {
    error_ = folder + Say({": no such folder", ": そのフォルダはありません"});
    return {};
  }
  if (holdsIni && !FileExists(folder + "Tavi.ini")) {
    error_ = folder + Say({" holds no Tavi.ini", " に Tavi.ini がありません"});
    return {};
  }
  return folder;
}

// Held back until Finish, which drops the lines when --json is given.
void CommandContext::Line(const std::string& text) { lines_.push_back(text); }

// Call it once, as the command's last step. With --json the object is printed on failure too, and
// the message then appears both in its "error" and on stderr.
int CommandContext::Finish(ExitStatus status, const std::string& message) {
  if (json_) {
    if (!message.empty()) answer_["error"] = QString::fromStdString(message);
    // The same number as the exit status, such as 3 for ClientRunning.
    answer_["status"] = static_cast<int>(status);
    std::fputs(QJsonDocument(answer_).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
  } else {
    for (const std::string& line : lines_) std::printf("%s\n", line.c_str());
  }
  if (!message.empty()) std::fprintf(stderr, "tavicust: %s\n", message.c_str());
  return static_cast<int>(status);
}
