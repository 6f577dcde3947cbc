// The mail handler's edit of mimeapps.list and its undo on any file: the registration makes
// our entry the default GLib reads and lists Wine's entry as removed, a second registration
// changes nothing more, and the undo gives the file's bytes back exactly. Setting any default
// and putting the previous one back does the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>

#include "desktop/desktopentry.h"
#include "fuzz_check.h"

namespace {

bool ListsItem(const std::optional<std::string>& value, const std::string& item) {
  if (!value) return false;
  std::size_t start = 0;
  while (start <= value->size()) {
    std::size_t end = value->find(';', start);
    if (end == std::string::npos) end = value->size();
    std::string one = value->substr(start, end - start);
    while (!one.empty() && (one.back() == ' ' || one.back() == '\t')) one.pop_back();
    while (!one.empty() && (one.front() == ' ' || one.front() == '\t')) one.erase(0, 1);
    if (one == item) return true;
    start = end + 1;
  }
  return false;
}

// True when a line of the file is the [Default Applications] header.
bool HasDefaultsSection(const std::string& bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(0, 1);
    if (line == "[Default Applications]") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::string value;
  for (char c : in.ConsumeRandomLengthString(24))
    if (c != '\n' && c != '\r') value += c;
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const std::string ours = std::string(kMailHandlerEntry) + ";";
  const std::optional<std::string> previous = MimeAppsDefault(bytes, kMailtoMime);

  MimeAppsAdditions added;
  bool hid = false;
  const std::string registered = WithMailHandlerRegistered(bytes, &added, &hid);
  FUZZ_CHECK(MimeAppsDefault(registered, kMailtoMime) == ours, FuzzHex(bytes));
  FUZZ_CHECK(
      ListsItem(MimeAppsValue(registered, "[Removed Associations]", kMailtoMime), kWineMailtoEntry),
      FuzzHex(bytes));
  MimeAppsAdditions again;
  bool hidAgain = true;
  FUZZ_CHECK(WithMailHandlerRegistered(registered, &again, &hidAgain) == registered && !hidAgain,
             FuzzHex(bytes));
  const std::string restored = WithMailHandlerRestored(registered, previous, added, hid);
  FUZZ_CHECK(restored == bytes,
             FuzzHex(bytes) + "-> " + FuzzHex(registered) + "-> " + FuzzHex(restored));

  // A value of the fuzzer's, the blanks around a value being the file's.
  std::string trimmed = value;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
    trimmed.erase(0, 1);
  // An empty value in between cannot tell the blanks before a value from those after it.
  if (trimmed.empty()) return 0;
  const std::string set = WithMimeAppsDefault(bytes, kMailtoMime, trimmed);
  FUZZ_CHECK(MimeAppsDefault(set, kMailtoMime) == trimmed, FuzzHex(bytes) + "| " + FuzzHex(set));
  // A section the edit appended stays (the registration's undo above takes it away).
  const std::string back = WithMimeAppsDefault(set, kMailtoMime, previous);
  FUZZ_CHECK(back == bytes || !HasDefaultsSection(bytes),
             FuzzHex(bytes) + "-> " + FuzzHex(set) + "-> " + FuzzHex(back));
  return 0;
}
