// ExpandEscapes and ToNumber / IsNumber on any text.
#include <string>

#include "common/helpers.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = ExpandEscapes(text);
  FUZZ_CHECK(expanded.size() <= text.size() * 2 + 2, "expansion grew too much");
  if (const auto n = ToNumber(text)) {
    FUZZ_CHECK(IsNumber(text), text);
    // A number's own spelling is a number with the same value.
    FUZZ_CHECK(ToNumber(std::to_string(*n)) == n, text);
  } else {
    FUZZ_CHECK(!IsNumber(text), text);
  }
  return 0;
}
