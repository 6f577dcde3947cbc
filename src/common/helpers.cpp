// Message titles, escape expansion, the numeric test and the small path and list helpers.
#include "common/helpers.h"

#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/text.h"

// Builds message titles, expands backslash escapes, reads numbers from text and tests paths. The
// functions keep no state between calls; ShowError takes its title from MakeTitle, and failures
// come back as nullopt or false.
std::string MakeTitle(const std::string& word) {
  return std::string(kAppTitle) + " [" + word + "]";
}

void ShowError(Dialogs& dialogs, const std::string& prompt) {
  dialogs.Message(prompt, MakeTitle("Error"), MsgIcon::Error, MsgButtons::Ok);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ExpandEscapes(const std::string& text) {
  const std::string placeholder(1, '\0');
  // A zero byte holds the place of each doubled backslash until the end, so that its second half
  // cannot pair with the letter after it: two backslashes and an n become one backslash and an n,
  // not a line break.
  std::string s = ReplaceAll(text, "\\\\", placeholder);
  s = ReplaceAll(s, "\\n", "\r\n");
  s = ReplaceAll(s, "\\t", "\t");
  s = ReplaceAll(s, "\\c", "\"");
  return ReplaceAll(s, placeholder, "\\");
}

std::optional<std::int32_t> ToNumber(const std::string& text) {
  std::size_t i = 0, n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t intStart = i;
  while (i < n && IsDigit(text[i])) ++i;
  std::string intDigits = text.substr(intStart, i - intStart);
  std::string fracDigits;
  if (i < n && text[i] == '.') {
    std::size_t fracStart = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    fracDigits = text.substr(fracStart, i - fracStart);
  }
  // One side of the point is enough: "5." and ".5" are numbers, a lone sign or "." is not.
  if (intDigits.empty() && fracDigits.empty()) return std::nullopt;
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) return std::nullopt;

  // Magnitude with a guard well above the 32-bit range, so long digit runs cannot overflow.
  std::int64_t value = 0;
  for (char c : intDigits) {
    value = value * 10 + (c - '0');
    if (value > (std::int64_t{1} << 40)) return std::nullopt;
  }
  if (!fracDigits.empty()) {
    char first = fracDigits[0];
    bool restNonZero = fracDigits.find_first_not_of('0', 1) != std::string::npos;
    // Only an exact half looks at parity: 2.5 gives 2, 3.5 gives 4, 2.51 gives 3. The sign is
    // applied afterwards, so -2.5 gives -2.
    bool roundUp = first > '5' || (first == '5' && (restNonZero || (value % 2) == 1));
    if (roundUp) ++value;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string AddBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

bool FileExists(const std::string& path) {
  if (path.empty() || !Cp932CanHold(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}
