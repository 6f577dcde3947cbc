// ReadIni / WriteIni: the only way the tool reads and writes profile files (UTF-8 in, CP932 on
// disk). A caller that reads or writes several keys holds a ProfileDocument: the file is read
// once, and the writes reach it together with one atomic replacement at Commit.
#pragma once
#include <string>

#include "profile/privateprofile.h"

// At most the first 127 bytes (in CP932) of a value are returned, up to its first zero byte;
// missing gives the default.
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

// A value as a load read it: its CP932 bytes and the text ReadIni makes of them.
struct IniValue {
  std::string bytes;
  std::string text;
};
IniValue ReadIniValue(const ProfileDocument& document, const std::string& section,
                      const std::string& key, const std::string& defaultValue);
// Writes text, or the loaded bytes when text is still the loaded text: a value shown and not
// edited goes back byte for byte, bytes that are not valid CP932 included, where a conversion
// of the shown text would write '?' for them.
void WriteIniKeeping(ProfileDocument& document, const std::string& section, const std::string& key,
                     const std::string& text, const IniValue& loaded);

// One key read from the file as it is on disk now.
std::string ReadIni(const std::string& filePath, const std::string& section, const std::string& key,
                    const std::string& defaultValue);
// One key written: the file is read, changed and replaced atomically. False on failure, with
// the file untouched.
bool WriteIni(const std::string& filePath, const std::string& section, const std::string& key,
              const std::string& value);
