// The private-profile reader and writer on a random file, then random reads and writes: a write
// reads back as written and leaves every other line as it was.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/atomicfile.h"
#include "platform/privateprofile.h"

namespace {

struct Line {
  std::string text, end;
  bool operator==(const Line&) const = default;
};

// The profile layer's line rule: CR LF, a lone CR or a lone LF ends a line.
std::vector<Line> Lines(const std::string& data) {
  std::vector<Line> out;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t i = data.find_first_of("\r\n", start);
    if (i == std::string::npos) {
      out.push_back({data.substr(start), ""});
      break;
    }
    std::size_t len = (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
    out.push_back({data.substr(start, i - start), data.substr(i, len)});
    start = i + len;
  }
  return out;
}

// Names the tool writes: ASCII letters, digits, blanks inside, and double-byte characters
// whose trail byte looks like ASCII (ア = 83 41, 表 = 95 5C, ソ = 83 5C).
std::string Name(FuzzedDataProvider& in) {
  static const char* const pieces[] = {"A",        "b",       "Z",        "z",        "0",
                                       "_",        " ",       "\x83\x41", "\x95\x5C", "\x83\x5C",
                                       "\x82\xA0", "GENERAL", "Account"};
  std::string name;
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 6);
  for (std::size_t i = 0; i < n; ++i)
    name += pieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(pieces) - 1)];
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "K" : name;
}

// A value that reads back unchanged: no line end, no blank or quote at either end.
std::string Value(FuzzedDataProvider& in) {
  std::string v = in.ConsumeRandomLengthString(200);
  std::string out;
  for (char c : v)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
  while (!out.empty() && edge(out.front())) out.erase(0, 1);
  while (!out.empty() && edge(out.back())) out.pop_back();
  return out;
}

std::string TempFile() {
  static std::string path = [] {
    // Shared memory when there is some: every write is flushed to disk, and a disk is slow.
    char tmpl[] = "/dev/shm/tavifuzz-profile-XXXXXX";
    char fallback[] = "/tmp/tavifuzz-profile-XXXXXX";
    int fd = ::mkstemp(tmpl);
    char* used = tmpl;
    if (fd < 0) fd = ::mkstemp(used = fallback);
    if (fd >= 0) ::close(fd);
    static std::string made = used;
    std::atexit([] { ::unlink(made.c_str()); });
    return made;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = TempFile();
  std::string file = in.ConsumeRandomLengthString(4096);
  if (!WriteFileAtomic(path, file)) return 0;
  for (int op = 0; op < 8 && in.remaining_bytes() > 0; ++op) {
    const std::string section = Name(in), key = Name(in);
    if (in.ConsumeBool()) {
      GetPrivateProfileBytes(section, key, in.ConsumeRandomLengthString(32),
                             in.ConsumeIntegralInRange<std::size_t>(0, 300), path);
      continue;
    }
    const std::string value = Value(in);
    std::string before;
    ReadFileBytes(path, before);
    FUZZ_CHECK(WritePrivateProfileBytes(section, key, value, path), "write failed");
    std::string after;
    FUZZ_CHECK(ReadFileBytes(path, after), "file gone");
    FUZZ_CHECK(GetPrivateProfileBytes(section, key, "<none>", 1 << 16, path) == value,
               "[" + section + "] " + key + " does not read back");
    // Apart from one replaced line (or one inserted key line, or a new section and key at
    // the end), every line keeps its bytes.
    std::vector<Line> a = Lines(before), b = Lines(after);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
      ++tail;
    const std::size_t removed = a.size() - head - tail, added = b.size() - head - tail;
    // A line without an end gains one when a line is put after it.
    const bool lastGainedEnd =
        removed == 1 && head + 1 == a.size() && a[head].end.empty() && b[head].text == a[head].text;
    FUZZ_CHECK(removed <= 1 && added <= 2 + (lastGainedEnd ? 1 : 0),
               "other lines changed by writing [" + section + "] " + key);
  }
  return 0;
}
