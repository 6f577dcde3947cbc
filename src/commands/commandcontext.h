// What every command shares: its words and options, its language, the client it works on,
// its output (text lines, or one JSON object with --json) and its exit status.
#pragma once
#include <QJsonObject>
#include <optional>
#include <string>
#include <vector>

enum class ExitStatus { Done = 0, Failed = 1, Usage = 2, ClientRunning = 3, NeedsYes = 4 };

// A text in the two languages the command line speaks.
struct Said {
  const char* en;
  const char* ja;
};

class CommandContext {
 public:
  // Reads the words after the program's name: options anywhere (before or after the command's
  // words), the rest as words. False, with the reason in Error(), on an unknown option.
  bool Parse(int argc, char** argv);

  const std::vector<std::string>& Words() const { return words_; }
  bool Json() const { return json_; }
  bool DryRun() const { return dryRun_; }
  bool Yes() const { return yes_; }
  const std::optional<int>& Page() const { return page_; }
  const std::string& File() const { return file_; }      // --file
  const std::string& Format() const { return format_; }  // --format
  const std::string& Client() const { return client_; }  // --client tavi|taviq
  // --icon PATH; empty without it. --no-icon: the client's own icon, as the option's absence.
  const std::string& Icon() const { return icon_; }
  bool All() const { return all_; }
  bool Merge() const { return merge_; }        // --merge                              // --all
  bool Defaults() const { return defaults_; }  // --defaults
  const std::string& Generation() const { return generation_; }  // --generation
  bool Register() const { return register_; }                    // --register
  const std::string& Error() const { return error_; }

  // The language of the messages (the messages locale is a Japanese one) and a text in it.
  bool Japanese() const { return japanese_; }
  std::string Say(const Said& text) const { return japanese_ ? text.ja : text.en; }
  std::string Say(const std::string& en, const std::string& ja) const {
    return japanese_ ? ja : en;
  }

  // The client folder (ending in '/') of --client-folder, else of the own settings file;
  // empty with the reason in Error() when there is none or it holds no Tavi.ini (unless
  // holdsIni is false: a folder a restore fills).
  std::string ClientFolder(bool holdsIni = true);

  // A line of the text output (not printed with --json).
  void Line(const std::string& text);
  // The JSON answer, printed as one object at the end with --json.
  QJsonObject& Answer() { return answer_; }
  // Prints the output and a failure's message (stderr) and gives the exit status.
  int Finish(ExitStatus status, const std::string& message = {});

 private:
  std::vector<std::string> words_;
  std::string clientFolderOption_;
  bool json_ = false;
  bool dryRun_ = false;
  bool yes_ = false;
  std::optional<int> page_;
  std::string file_;
  std::string format_, client_, icon_;
  bool all_ = false;
  bool merge_ = false;
  bool defaults_ = false;
  std::string generation_;
  bool register_ = false;
  bool japanese_ = false;
  std::string error_;
  std::vector<std::string> lines_;
  QJsonObject answer_;
};

// True when the messages locale (LC_ALL, else LC_MESSAGES, else LANG) is a Japanese one.
bool JapaneseMessagesLocale();

// The commands of each group; each gives its exit status.
int RunSettingsCommand(CommandContext& context);
int RunInstallationsCommand(CommandContext& context);
int RunHistoryCommand(CommandContext& context);
int RunBookCommand(CommandContext& context);
int RunRegisterCommand(CommandContext& context);  // register, unregister, registrations
int RunCheckUpdateCommand(CommandContext& context);
int RunArchiveCommand(CommandContext& context);
int RunCompleteCommand(CommandContext& context);
