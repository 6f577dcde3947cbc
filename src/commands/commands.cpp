/*
 * Maps the first argument to a command's function and runs it with a parsed context and a fitting
 * Qt application object. One table serves both the lookup and the list of command words.
 */
#include "commands/commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <array>
#include <cstdlib>
#include <memory>

#include "commands/commandcontext.h"

namespace {

struct Command {
  std::string_view word;
  int (*run)(CommandContext&);
  bool listsPages;  // its "list", "reset" and "diff" read off the page controls
};

constexpr std::array kCommands = {
    Command{"settings", &RunSettingsCommand, true},
    Command{"installations", &RunInstallationsCommand, false},
    Command{"history", &RunHistoryCommand, false},
    Command{"book", &RunBookCommand, false},
    Command{"register", &RunRegisterCommand, false},
    Command{"unregister", &RunRegisterCommand, false},
    Command{"registrations", &RunRegisterCommand, false},
    Command{"check-update", &RunCheckUpdateCommand, false},
    Command{"archive", &RunArchiveCommand, false},
    Command{"complete", &RunCompleteCommand, false},
};

// Points into the constant table, so the result stays valid; null for an unknown word.
const Command* Find(std::string_view word) {
  for (const Command& command : kCommands)
    if (command.word == word) return &command;
  return nullptr;
}

}  // namespace

bool IsCommandWord(std::string_view word) { return Find(word) != nullptr; }

std::vector<std::string_view> CommandWords() {
  std::vector<std::string_view> words;
  // "complete" can be run but is left out of the list.
  for (const Command& command : kCommands)
    if (command.word != "complete") words.push_back(command.word);
  return words;
}

// The command must be argv[1]; Parse then stores it as the first word, so the verb is the second.
int RunCommand(int argc, char** argv) {
  const Command* command = argc > 1 ? Find(argv[1]) : nullptr;
  if (!command) return static_cast<int>(ExitStatus::Usage);
  CommandContext context;
  // Parsed before the application exists, because the words decide which kind is built.
  const bool parsed = context.Parse(argc, argv);
  // A command needs no display: a listing reads the captions of the pages off controls built
  // for the offscreen platform; every other command makes no widget at all.
  std::unique_ptr<QCoreApplication> app;
  const std::string verb = context.Words().size() > 1 ? context.Words()[1] : "";
  if (parsed && command->listsPages && (verb == "list" || verb == "reset" || verb == "diff")) {
    // Has to precede the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (!parsed) return context.Finish(ExitStatus::Usage, context.Error());
  return command->run(context);
}
