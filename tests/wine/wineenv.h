// The Wine prefix the tests of this folder share: made once per run with wineboot in a
// temporary folder (never the user's), its wineserver stopped at the end.
#pragma once
#include <string>
#include <vector>

// The prefix, set up when the tests start.
const std::string& TestPrefix();
// The helper and the Win32 stand-in client the build made.
std::string HelperPath();
std::string StandInClientPath();
// Runs a program in the test prefix (WINEPREFIX, WINEDEBUG=-all, Japanese locale) and waits
// for it; its standard output, "" when it could not run.
std::string RunInPrefix(const std::string& program, const std::vector<std::string>& args,
                        int* exitCode = nullptr);
// The bytes of `wine reg query <key> /v <name>` (or /ve for the default value), CR LF kept.
std::string RegQuery(const std::string& key, const std::string* name);
// Waits up to the given milliseconds for the file to have a line; its bytes then.
std::string WaitForFile(const std::string& path, int ms);
// Puts HKLM\Software\Clients\Mail and HKLM\Software\Classes\mailto back as wineboot made
// them (exported when the prefix was made).
void RestoreFreshMailKeys();
