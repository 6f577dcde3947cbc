// ReadIni / WriteIni: the only way the tool reads and writes profile files (UTF-8 in, CP932 on
// disk). A caller that reads or writes several keys holds a ProfileDocument: the file is read
// once, and the writes reach it together with one atomic replacement at Commit.
#pragma once
#include <string>

#include "platform/privateprofile.h"

// At most the first 127 bytes (in CP932) of a value are returned; missing gives the default.
std::string ReadIni(const ProfileDocument& document, const std::string& section,
                    const std::string& key, const std::string& defaultValue);
// Changes the document in memory; the file changes at its Commit.
void WriteIni(ProfileDocument& document, const std::string& section, const std::string& key,
              const std::string& value);

// The value's CP932 bytes as stored (cut like ReadIni's), for a caller that writes back
// exactly what it read.
std::string ReadIniBytes(const ProfileDocument& document, const std::string& section,
                         const std::string& key, const std::string& defaultValue);
// Writes bytes that are already CP932.
void WriteIniBytes(ProfileDocument& document, const std::string& section, const std::string& key,
                   const std::string& bytes);

// One key read from the file as it is on disk now.
std::string ReadIni(const std::string& filePath, const std::string& section, const std::string& key,
                    const std::string& defaultValue);
// One key written: the file is read, changed and replaced atomically. False on failure, with
// the file untouched.
bool WriteIni(const std::string& filePath, const std::string& section, const std::string& key,
              const std::string& value);
