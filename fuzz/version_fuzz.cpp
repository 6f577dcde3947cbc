// ParseVersionAnswer on any server answer and ReadVersionFile on any body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "versioncheck/versionfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadVersionFile(text);
  const VersionAnswer answer = ParseVersionAnswer(text);
  if (answer.ok == !answer.error.empty()) std::abort();
  return 0;
}
