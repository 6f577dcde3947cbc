// The profile document as a save uses it: a random file read once, a run of writes into the
// document, one commit. Every written key reads back from the committed file, every other
// line of the file keeps its bytes, and the result is the one the same writes give one by one
// on the file (each on a fresh read of what the one before left).
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "profile/privateprofile.h"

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

// Names match without regard to ASCII case, but the trail byte of a double-byte character
// is never folded.
std::string Fold(const std::string& name) {
  std::string out = name;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      ++i;
    } else if (out[i] >= 'A' && out[i] <= 'Z') {
      out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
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

// A folder of this run's own. Shared memory when there is some: every write is flushed to
// disk, and a disk is slow.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string tmpl = "/dev/shm/tavifuzz-profile-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
      tmpl = "/tmp/tavifuzz-profile-XXXXXX";
      if (!::mkdtemp(tmpl.data())) std::abort();
    }
    return tmpl;
  }();
  return folder;
}
const std::string& BatchedFile() {
  static const std::string path = Folder() + "/batched.ini";
  return path;
}
const std::string& SingleFile() {
  static const std::string path = Folder() + "/single.ini";
  return path;
}
const std::string& NeighbourFile() {
  static const std::string path = Folder() + "/neighbour.ini";
  return path;
}

// Another writer in the same folder all the time, as another program's saves would be: its
// writes remove stale temporary files beside their own, which must never take one of a write
// in progress here.
std::atomic<bool> neighbourDone{false};
std::thread* neighbour = nullptr;
void StartNeighbour() {
  if (neighbour) return;
  // The names exist before the exit handler is registered, so they are destroyed after it has
  // stopped the thread; the thread works on copies of its own.
  Folder();
  BatchedFile();
  SingleFile();
  NeighbourFile();
  neighbour = new std::thread([file = NeighbourFile(), folder = Folder()] {
    for (std::size_t n = 0; !neighbourDone.load(); ++n) {
      FUZZ_CHECK(WriteFileAtomic(file, std::string(1000 + n % 3000, 'n')),
                 "the neighbour's write failed");
      RemoveStaleTemporaryFiles(folder);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  std::atexit([] {
    neighbourDone.store(true);
    neighbour->join();
    delete neighbour;
    for (const std::string* file : {&BatchedFile(), &SingleFile(), &NeighbourFile()})
      ::unlink(file->c_str());
    ::rmdir(Folder().c_str());
  });
}

struct Write {
  std::string section, key, value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartNeighbour();
  FuzzedDataProvider in(data, size);
  const std::string& path = BatchedFile();
  const std::string& single = SingleFile();
  const std::string before = in.ConsumeRandomLengthString(4096);
  if (!WriteFileAtomic(path, before) || !WriteFileAtomic(single, before)) return 0;

  ProfileDocument document(path);
  std::vector<Write> writes;
  for (int op = 0; op < 16 && in.remaining_bytes() > 0; ++op) {
    const std::string section = Name(in), key = Name(in);
    if (in.ConsumeBool()) {
      const std::string def = in.ConsumeRandomLengthString(32);
      const auto bufferSize = in.ConsumeIntegralInRange<std::size_t>(0, 300);
      FUZZ_CHECK(document.Get(section, key, def, bufferSize) ==
                     GetPrivateProfileBytes(section, key, def, bufferSize, single),
                 "the document reads [" + section + "] " + key + " unlike the file");
      continue;
    }
    const std::string value = Value(in);
    document.Set(section, key, value);
    FUZZ_CHECK(WritePrivateProfileBytes(section, key, value, single), "single write failed");
    FUZZ_CHECK(document.Get(section, key, "<none>", 1 << 16) == value,
               "[" + section + "] " + key + " does not read back from the document");
    writes.push_back({section, key, value});
  }
  FUZZ_CHECK(document.Commit(), "commit failed");
  std::string after, oneByOne;
  FUZZ_CHECK(ReadFileBytes(path, after) && ReadFileBytes(single, oneByOne), "file gone");
  FUZZ_CHECK(after == oneByOne,
             "batched: " + FuzzHex(after) + "\none by one: " + FuzzHex(oneByOne));

  // The last write of each key (names folded) is what the committed file holds.
  std::map<std::pair<std::string, std::string>, std::string> last;
  for (const Write& w : writes) last[{Fold(w.section), Fold(w.key)}] = w.value;
  auto finalValue = [&](const Write& w) { return last.at({Fold(w.section), Fold(w.key)}); };
  const ProfileDocument committed(path);
  for (const Write& w : writes)
    FUZZ_CHECK(committed.Get(w.section, w.key, "<none>", 1 << 16) == finalValue(w),
               "[" + w.section + "] " + w.key + " does not read back from the file");

  // Every line of the old file is in the new one, in order and with its bytes, except a key
  // line whose value a write replaced (the text up to '=' kept, CR LF after it) and a last
  // line that gained a line end. Every line in between is a line a write added: a header of
  // a written section or a written key with its final value, each ended by CR LF.
  auto added = [&](const Line& a) {
    if (a.end != "\r\n") return false;
    for (const Write& w : writes)
      if (a.text == "[" + w.section + "]" || a.text == w.key + "=" + finalValue(w)) return true;
    return false;
  };
  auto kept = [&](const Line& b, const Line& a) {
    if (a == b) return true;
    if (b.end.empty() && a.text == b.text && a.end == "\r\n") return true;
    const std::size_t eq = b.text.find('=');
    if (eq == std::string::npos || a.end != "\r\n" || a.text.compare(0, eq + 1, b.text, 0, eq + 1))
      return false;
    for (const Write& w : writes)
      if (a.text.substr(eq + 1) == finalValue(w)) return true;
    return false;
  };
  const std::vector<Line> a = Lines(after), b = Lines(before);
  std::size_t j = 0;
  for (const Line& line : b) {
    while (j < a.size() && !kept(line, a[j])) {
      FUZZ_CHECK(added(a[j]), "line " + std::to_string(j) +
                                  " of the new file is unexplained: " + FuzzHex(a[j].text));
      ++j;
    }
    FUZZ_CHECK(j < a.size(), "a line of the old file is gone: " + FuzzHex(line.text));
    ++j;
  }
  for (; j < a.size(); ++j)
    FUZZ_CHECK(added(a[j]),
               "a trailing line of the new file is unexplained: " + FuzzHex(a[j].text));
  return 0;
}
