// The command line's commands (`tavicust settings set KEY=VALUE`, `tavicust installations`):
// the window's actions without the window, for scripts and for many machines. A command
// writes through the same core as the window's handler for the action.
#pragma once
#include <string_view>
#include <vector>

// True when the first argument names a command rather than an option of the window.
bool IsCommandWord(std::string_view word);
// The command words, in the order of the dispatch table (what the shell completions offer).
std::vector<std::string_view> CommandWords();
// Runs the command named by argv[1], making its own application object; its exit status:
// 0 done (changed or not), 1 failed, 2 usage, 3 refused while the client runs, 4 needs the
// confirmation --yes gives.
int RunCommand(int argc, char** argv);
