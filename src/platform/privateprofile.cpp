// Profile files read and written as bytes, so that everything a write does not touch
// (unknown keys, comments, spacing, line ends, bytes that are not valid CP932) survives.
#include "platform/privateprofile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/codepage.h"

namespace {

struct Line {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\r", "\n" or "" (last line)
};

std::vector<Line> SplitLines(std::string_view data) {
  std::vector<Line> lines;
  lines.reserve(data.size() / 16 + 1);
  const char* base = data.data();
  const std::size_t n = data.size();
  auto next = [&](char c, std::size_t from) {
    const void* hit = from < n ? std::memchr(base + from, c, n - from) : nullptr;
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : n;
  };
  // The next CR and LF are looked up with memchr and kept until passed.
  std::size_t cr = next('\r', 0), lf = next('\n', 0), start = 0;
  while (start < n) {
    if (cr < start) cr = next('\r', start);
    if (lf < start) lf = next('\n', start);
    std::size_t i = std::min(cr, lf);
    if (i == n) {
      lines.push_back({data.substr(start), {}});
      break;
    }
    std::size_t endLen = (i == cr && i + 1 < n && base[i + 1] == '\n') ? 2 : 1;
    lines.push_back({data.substr(start, i - start), data.substr(i, endLen)});
    start = i + endLen;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// ASCII-only case-blind comparison that never folds the trail byte of a double-byte
// character, so names differing only in a trail byte in the A-Z range stay different.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsCp932LeadByte(x) && i + 1 < a.size()) {
      // Both lead bytes and trail bytes must match exactly.
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

// Position of the first byte equal to ch that is not the trail byte of a double-byte
// character, or npos.
std::size_t FindSingleByte(std::string_view s, char ch) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsCp932LeadByte(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == ch) return i;
  }
  return std::string_view::npos;
}

enum class Kind { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::string name;            // folded section or key name
  std::size_t valueStart = 0;  // for keys: offset just after the first '='
};

Parsed Parse(std::string_view text) {
  Parsed p;
  std::string_view t = text;
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    std::size_t close = FindSingleByte(inner, ']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    p.kind = Kind::Section;
    p.name = TrimBlanks(inner);
    return p;
  }
  std::size_t eq = text.find('=');  // '=' is never a trail byte
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::Key;
  p.name = TrimBlanks(text.substr(0, eq));
  p.valueStart = eq + 1;
  return p;
}

std::string_view ValueOf(std::string_view text, std::size_t valueStart) {
  std::string_view v = TrimBlanks(text.substr(valueStart));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return v;
}

struct Location {
  bool sectionFound = false;
  std::size_t sectionLine = 0;
  bool keyFound = false;
  std::size_t keyLine = 0;
  std::size_t lastKeyLine = 0;  // last key line of the section (or the header)
};

Location Locate(const std::vector<Line>& lines, const std::string& section,
                const std::string& key) {
  Location loc;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Parsed p = Parse(lines[i].text);
    if (!loc.sectionFound) {
      if (p.kind == Kind::Section && SameName(p.name, section)) {
        loc.sectionFound = true;
        loc.sectionLine = loc.lastKeyLine = i;
      }
      continue;
    }
    if (p.kind == Kind::Section) break;
    if (p.kind == Kind::Key) {
      loc.lastKeyLine = i;
      if (SameName(p.name, key)) {
        loc.keyFound = true;
        loc.keyLine = i;
        break;  // where a new key would go matters only when there is none
      }
    }
  }
  return loc;
}

std::string CutTo(std::string_view s, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  if (s.size() > bufferSize - 1) s = s.substr(0, bufferSize - 1);
  return std::string(s);
}

struct Pending {
  std::string data;
  bool exists = false;
  bool changed = false;
};

// Open batches by file path.
std::map<std::string, Pending>& Batches() {
  static std::map<std::string, Pending> batches;
  return batches;
}

// The file's current bytes: those of an open batch, else those on disk.
bool CurrentBytes(const std::string& path, std::string& data) {
  auto& batches = Batches();
  if (auto it = batches.find(path); it != batches.end()) {
    data = it->second.data;
    return it->second.exists;
  }
  return ReadFileBytes(path, data);
}

}  // namespace

std::string GetPrivateProfileBytes(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, std::size_t bufferSize,
                                   const std::string& filePath) {
  std::string_view def = defaultValue;
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  std::string data;
  if (!CurrentBytes(filePath, data)) return CutTo(def, bufferSize);
  auto lines = SplitLines(data);
  Location loc = Locate(lines, std::string(TrimSpaces(section)), std::string(TrimSpaces(key)));
  if (!loc.keyFound) return CutTo(def, bufferSize);
  Parsed p = Parse(lines[loc.keyLine].text);
  return CutTo(ValueOf(lines[loc.keyLine].text, p.valueStart), bufferSize);
}

bool WritePrivateProfileBytes(const std::string& sectionArg, const std::string& keyArg,
                              const std::string& value, const std::string& filePath) {
  std::string section(TrimSpaces(sectionArg)), key(TrimSpaces(keyArg));
  std::string data;
  if (!CurrentBytes(filePath, data)) data.clear();
  auto lines = SplitLines(data);
  Location loc = Locate(lines, section, key);

  std::string out;
  out.reserve(data.size() + key.size() + value.size() + section.size() + 8);
  auto emit = [&out](const Line& l) {
    out.append(l.text);
    out.append(l.end);
  };
  if (loc.keyFound) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != loc.keyLine) {
        emit(lines[i]);
        continue;
      }
      Parsed p = Parse(lines[i].text);
      out.append(lines[i].text.substr(0, p.valueStart));
      out.append(value);
      out.append("\r\n");
    }
  } else if (loc.sectionFound) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out.append(lines[i].text);
      if (i == loc.lastKeyLine) {
        out.append(lines[i].end.empty() ? std::string_view("\r\n") : lines[i].end);
        out.append(key).append("=").append(value).append("\r\n");
      } else {
        out.append(lines[i].end);
      }
    }
  } else {
    out = data;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append("\r\n");
    out.append("[").append(section).append("]\r\n");
    out.append(key).append("=").append(value).append("\r\n");
  }
  auto& batches = Batches();
  if (auto it = batches.find(filePath); it != batches.end()) {
    it->second.data = std::move(out);
    it->second.exists = it->second.changed = true;
    return true;
  }
  return WriteFileAtomic(filePath, out);
}

ProfileWriteBatch::ProfileWriteBatch(const std::string& filePath) : path_(filePath) {
  Pending pending;
  pending.exists = ReadFileBytes(filePath, pending.data);
  Batches()[path_] = std::move(pending);
}

ProfileWriteBatch::~ProfileWriteBatch() { Batches().erase(path_); }

bool ProfileWriteBatch::Commit() {
  auto it = Batches().find(path_);
  if (it == Batches().end() || !it->second.changed) return true;
  it->second.changed = false;
  return WriteFileAtomic(path_, it->second.data);
}
