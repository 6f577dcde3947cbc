// ReadIni / WriteIni over the byte-level profile layer, converting to and from CP932.
#include "profile/ini.h"

#include "platform/codepage.h"
#include "platform/privateprofile.h"

namespace {

constexpr std::size_t kBufferSize = 128;

// A value cut at 127 bytes may end in the lead byte of a double-byte character; that
// half character is dropped rather than decoded into a replacement character, which a
// later save would write back as '?'.
std::string DropHalfCharacter(std::string bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (IsCp932LeadByte(static_cast<unsigned char>(bytes[i]))) {
      if (i + 1 >= bytes.size()) {
        bytes.resize(i);
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return bytes;
}

}  // namespace

std::string ReadIni(const std::string& filePath, const std::string& section, const std::string& key,
                    const std::string& defaultValue) {
  std::string raw = GetPrivateProfileBytes(ToCp932(section), ToCp932(key), ToCp932(defaultValue),
                                           kBufferSize, filePath);
  return FromCp932(DropHalfCharacter(std::move(raw)));
}

bool WriteIni(const std::string& filePath, const std::string& section, const std::string& key,
              const std::string& value) {
  return WritePrivateProfileBytes(ToCp932(section), ToCp932(key), ToCp932(value), filePath);
}
