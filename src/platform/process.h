// Starting programs with an argument vector (never through a shell).
#pragma once
#include <string>
#include <vector>

// Starts program with the given arguments (argv[1...]) detached; the tool does not wait.
// False when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& args = {});
// Full path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);
