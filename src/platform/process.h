// Starting programs with an argument vector (never through a shell).
#pragma once
#include <string>
#include <utility>
#include <vector>

using EnvironmentSettings = std::vector<std::pair<std::string, std::string>>;

// Starts program with the given arguments (argv[1...]) detached, with the tool's environment
// plus the settings given; the tool does not wait. False when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& args = {},
                  const EnvironmentSettings& environment = {});
// Full path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);
// True when the file is a program this system runs itself (an ELF file or a script), false
// for a Windows program and anything else.
bool IsNativeProgram(const std::string& path);
