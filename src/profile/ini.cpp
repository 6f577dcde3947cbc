// ReadIni / WriteIni over the byte-level profile layer, converting to and from CP932.
#include "profile/ini.h"

#include "platform/codepage.h"

namespace {

constexpr std::size_t kBufferSize = 128;

// A value cut at 127 bytes may end in the lead byte of a double-byte character; that
// half character is dropped rather than decoded into a replacement character, which a
// later save would write back as '?'.
std::string DropHalfCharacter(std::string bytes) {
  std::string_view last;
  for (std::string_view ch : Cp932Chars(bytes)) last = ch;
  if (last.size() == 1 && IsCp932LeadByte(static_cast<unsigned char>(last[0]))) bytes.pop_back();
  return bytes;
}

}  // namespace

std::string ReadIniBytes(const ProfileDocument& document, const std::string& section,
                         const std::string& key, const std::string& defaultValue) {
  std::string raw =
      document.Get(ToCp932(section), ToCp932(key), ToCp932(defaultValue), kBufferSize);
  // The value is the text of the platform's buffer, which ends at its first zero byte.
  if (const std::size_t zero = raw.find('\0'); zero != std::string::npos) raw.resize(zero);
  return raw;
}

void WriteIniBytes(ProfileDocument& document, const std::string& section, const std::string& key,
                   const std::string& bytes) {
  document.Set(ToCp932(section), ToCp932(key), bytes);
}

std::string ReadIni(const ProfileDocument& document, const std::string& section,
                    const std::string& key, const std::string& defaultValue) {
  return FromCp932(DropHalfCharacter(ReadIniBytes(document, section, key, defaultValue)));
}

IniValue ReadIniValue(const ProfileDocument& document, const std::string& section,
                      const std::string& key, const std::string& defaultValue) {
  IniValue value;
  value.bytes = ReadIniBytes(document, section, key, defaultValue);
  value.text = FromCp932(DropHalfCharacter(value.bytes));
  return value;
}

void WriteIniKeeping(ProfileDocument& document, const std::string& section, const std::string& key,
                     const std::string& text, const IniValue& loaded) {
  if (text == loaded.text)
    WriteIniBytes(document, section, key, loaded.bytes);
  else
    WriteIni(document, section, key, text);
}

void WriteIni(ProfileDocument& document, const std::string& section, const std::string& key,
              const std::string& value) {
  WriteIniBytes(document, section, key, ToCp932(value));
}

std::string ReadIni(const std::string& filePath, const std::string& section, const std::string& key,
                    const std::string& defaultValue) {
  return ReadIni(ProfileDocument(filePath), section, key, defaultValue);
}

bool WriteIni(const std::string& filePath, const std::string& section, const std::string& key,
              const std::string& value) {
  ProfileDocument document(filePath);
  WriteIni(document, section, key, value);
  return document.Commit();
}
