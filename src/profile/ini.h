// ReadIni / WriteIni: the only way the tool reads and writes profile files (UTF-8 in, CP932 on
// disk).
#pragma once
#include <string>

#include "platform/privateprofile.h"

// At most the first 127 bytes (in CP932) of a value are returned; missing gives the default.
std::string ReadIni(const std::string& filePath, const std::string& section, const std::string& key,
                    const std::string& defaultValue);
bool WriteIni(const std::string& filePath, const std::string& section, const std::string& key,
              const std::string& value);

// Groups the writes of one save into a single atomic replacement of the file: reads and
// writes of that file go to a copy in memory until Commit.
using IniWriteBatch = ProfileWriteBatch;
