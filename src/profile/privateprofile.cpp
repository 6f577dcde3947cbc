// Profile files read and written as bytes, so that everything a write does not touch
// (unknown keys, comments, spacing, line ends, bytes that are not valid CP932) survives.
#include "profile/privateprofile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace {

// The name with ASCII letters lowered, except the trail byte of a double-byte character: two
// names match exactly when their folded forms are equal, so names differing only in a trail
// byte in the A-Z range (ア 83 41, ヂ 83 61) stay different.
std::string Fold(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::string_view ch : Cp932Chars(name)) {
    if (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z')
      out += static_cast<char>(ch[0] - 'A' + 'a');
    else
      out += ch;
  }
  return out;
}

enum class Kind : std::uint8_t { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;       // section or key name as written, blanks trimmed
  std::size_t valueStart = 0;  // for keys: offset just after the first '='
};

Parsed Parse(std::string_view text) {
  Parsed p;
  std::string_view t = text;
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    const std::size_t close = FindCp932Char(inner, ']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    p.kind = Kind::Section;
    p.name = TrimBlanks(inner);
    return p;
  }
  const std::size_t eq = text.find('=');  // '=' is never a trail byte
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

std::string CutTo(std::string_view s, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  if (s.size() > bufferSize - 1) s = s.substr(0, bufferSize - 1);
  return std::string(s);
}

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::string_view kCrLf = "\r\n";

}  // namespace

// Lines are kept in file order as a chain through a vector, so a key line is added after its
// section's last key without moving the lines behind it. A line's text points into the bytes
// read from the file, or into a text of its own once a write has replaced or added it.
struct ProfileDocument::Impl {
  struct Line {
    std::string_view text;  // without its line end
    std::string_view end;   // "\r\n", "\r", "\n" or "" (last line of a file without one)
    std::uint32_t next = kNone;
    Kind kind = Kind::Other;
    std::uint32_t valueStart = 0;
  };
  struct Section {
    std::uint32_t lastKey;  // the last key line, or the header while there is none
    std::unordered_map<std::string, std::uint32_t> keys;  // folded name -> first key line
  };

  std::string path;
  std::string bytes;              // as read; never changed, lines point into it
  std::deque<std::string> texts;  // lines a write made; a deque never moves its elements
  std::vector<Line> lines;
  std::uint32_t first = kNone, last = kNone;
  std::unordered_map<std::string, std::uint32_t> sectionIndex;  // folded name -> sections
  std::vector<Section> sections;
  bool changed = false;

  // The section whose lines follow, or kNone for the lines of a header already seen (only
  // the first of two equal sections is searched) and those before the first header.
  std::uint32_t current = kNone;

  void Build();
  std::uint32_t Append(std::string_view text, std::string_view end);
  std::uint32_t InsertAfter(std::uint32_t at, std::string text);
  // Parses line i and indexes it in the section `current`; a header opens the section it
  // names, or no section when an equal header came before.
  void Index(std::uint32_t i);
  const Section* Find(std::string_view section) const;
  std::string Serialise() const;
};

void ProfileDocument::Impl::Build() {
  lines.clear();
  sectionIndex.clear();
  sections.clear();
  first = last = kNone;
  current = kNone;
  const std::string_view data = bytes;
  lines.reserve(data.size() / 24 + 1);
  const char* base = data.data();
  const std::size_t n = data.size();
  auto next = [&](char c, std::size_t from) {
    const void* hit = from < n ? std::memchr(base + from, c, n - from) : nullptr;
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : n;
  };
  // CR LF, a lone CR and a lone LF all end a line; the next CR and LF are looked up with
  // memchr and kept until passed.
  std::size_t cr = next('\r', 0), lf = next('\n', 0), start = 0;
  while (start < n) {
    if (cr < start) cr = next('\r', start);
    if (lf < start) lf = next('\n', start);
    const std::size_t i = std::min(cr, lf);
    if (i == n) {
      Index(Append(data.substr(start), {}));
      break;
    }
    const std::size_t endLen = (i == cr && i + 1 < n && base[i + 1] == '\n') ? 2 : 1;
    Index(Append(data.substr(start, i - start), data.substr(i, endLen)));
    start = i + endLen;
  }
}

std::uint32_t ProfileDocument::Impl::Append(std::string_view text, std::string_view end) {
  const auto i = static_cast<std::uint32_t>(lines.size());
  lines.push_back({text, end});
  if (last == kNone)
    first = i;
  else
    lines[last].next = i;
  last = i;
  return i;
}

std::uint32_t ProfileDocument::Impl::InsertAfter(std::uint32_t at, std::string text) {
  const auto i = static_cast<std::uint32_t>(lines.size());
  texts.push_back(std::move(text));
  Line line{texts.back(), kCrLf};
  line.next = lines[at].next;
  lines.push_back(line);
  lines[at].next = i;
  if (last == at) last = i;
  return i;
}

void ProfileDocument::Impl::Index(std::uint32_t i) {
  Line& line = lines[i];
  const Parsed p = Parse(line.text);
  line.kind = p.kind;
  line.valueStart = static_cast<std::uint32_t>(p.valueStart);
  if (p.kind == Kind::Section) {
    const auto [it, added] =
        sectionIndex.try_emplace(Fold(p.name), static_cast<std::uint32_t>(sections.size()));
    current = added ? it->second : kNone;
    if (added) sections.push_back({i, {}});
  } else if (p.kind == Kind::Key && current != kNone) {
    Section& s = sections[current];
    s.keys.try_emplace(Fold(p.name), i);
    s.lastKey = i;
  }
}

const ProfileDocument::Impl::Section* ProfileDocument::Impl::Find(std::string_view section) const {
  const auto it = sectionIndex.find(Fold(section));
  return it == sectionIndex.end() ? nullptr : &sections[it->second];
}

std::string ProfileDocument::Impl::Serialise() const {
  std::size_t size = 0;
  for (std::uint32_t i = first; i != kNone; i = lines[i].next)
    size += lines[i].text.size() + lines[i].end.size();
  std::string out;
  out.reserve(size);
  for (std::uint32_t i = first; i != kNone; i = lines[i].next)
    out.append(lines[i].text).append(lines[i].end);
  return out;
}

ProfileDocument::ProfileDocument() : impl_(std::make_unique<Impl>()) {}

ProfileDocument::ProfileDocument(const std::string& filePath) : ProfileDocument() {
  impl_->path = filePath;
  if (!ReadFileBytes(filePath, impl_->bytes)) impl_->bytes.clear();
  impl_->Build();
}

ProfileDocument ProfileDocument::FromBytes(std::string bytes) {
  ProfileDocument document;
  document.impl_->bytes = std::move(bytes);
  document.impl_->Build();
  return document;
}

ProfileDocument::~ProfileDocument() = default;
ProfileDocument::ProfileDocument(ProfileDocument&&) noexcept = default;
ProfileDocument& ProfileDocument::operator=(ProfileDocument&&) noexcept = default;

std::string ProfileDocument::Get(const std::string& sectionArg, const std::string& keyArg,
                                 const std::string& defaultValue, std::size_t bufferSize) const {
  std::string_view def = defaultValue;
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  const Impl::Section* s = impl_->Find(TrimSpaces(sectionArg));
  if (!s) return CutTo(def, bufferSize);
  const auto it = s->keys.find(Fold(TrimSpaces(keyArg)));
  if (it == s->keys.end()) return CutTo(def, bufferSize);
  const Impl::Line& line = impl_->lines[it->second];
  return CutTo(ValueOf(line.text, line.valueStart), bufferSize);
}

bool ProfileDocument::HasSection(const std::string& section) const {
  return impl_->Find(TrimSpaces(section)) != nullptr;
}

bool ProfileDocument::HasKey(const std::string& section, const std::string& key) const {
  const Impl::Section* s = impl_->Find(TrimSpaces(section));
  return s && s->keys.count(Fold(TrimSpaces(key))) != 0;
}

std::vector<ProfileDocument::Section> ProfileDocument::Sections() const {
  const Impl& d = *impl_;
  std::vector<Section> out;
  // The index maps each folded name to its first line; a line is listed when it is that one.
  std::vector<const Impl::Section*> bySection;
  const Impl::Section* current = nullptr;
  for (std::uint32_t i = d.first; i != kNone; i = d.lines[i].next) {
    const Impl::Line& line = d.lines[i];
    const Parsed p = Parse(line.text);
    if (p.kind == Kind::Section) {
      const Impl::Section* s = d.Find(p.name);
      const bool first = s && std::find(bySection.begin(), bySection.end(), s) == bySection.end();
      current = first ? s : nullptr;
      if (first) {
        bySection.push_back(s);
        out.push_back({std::string(p.name), {}});
      }
    } else if (p.kind == Kind::Key && current) {
      const auto it = current->keys.find(Fold(p.name));
      if (it != current->keys.end() && it->second == i)
        out.back().keys.push_back(
            {std::string(p.name), std::string(ValueOf(line.text, p.valueStart))});
    }
  }
  return out;
}

void ProfileDocument::Set(const std::string& sectionArg, const std::string& keyArg,
                          const std::string& value) {
  Impl& d = *impl_;
  const std::string_view section = TrimSpaces(sectionArg), key = TrimSpaces(keyArg);
  d.changed = true;
  // A write whose lines the parse would read differently from what was meant (a line end
  // inside a name or the value, a key line that reads as a section header) is applied, then
  // the whole text is parsed again, as the next read of the file would.
  bool reparse = [&] {
    for (std::string_view s : {section, key, std::string_view(value)})
      if (s.find_first_of("\r\n") != std::string_view::npos) return true;
    return false;
  }();
  const std::string keyLine = std::string(key) + "=" + value;
  if (const Impl::Section* found = d.Find(section)) {
    const auto sectionNo = static_cast<std::size_t>(found - d.sections.data());
    Impl::Section& s = d.sections[sectionNo];
    if (const auto it = s.keys.find(Fold(key)); it != s.keys.end()) {
      Impl::Line& line = d.lines[it->second];
      // The key keeps its line, its place and its own spelling; Windows rewrites the line
      // it touches with CR LF.
      std::string text(line.text.substr(0, line.valueStart));
      text += value;
      d.texts.push_back(std::move(text));
      line.text = d.texts.back();
      line.end = kCrLf;
    } else {
      Impl::Line& after = d.lines[s.lastKey];
      if (after.end.empty()) after.end = kCrLf;
      const std::uint32_t i = d.InsertAfter(s.lastKey, keyLine);
      const Parsed p = Parse(d.lines[i].text);
      if (p.kind == Kind::Section) {
        reparse = true;
      } else {
        const std::uint32_t saved = d.current;
        d.current = static_cast<std::uint32_t>(sectionNo);
        d.Index(i);
        d.current = saved;
      }
    }
  } else {
    if (d.last != kNone && d.lines[d.last].end.empty()) d.lines[d.last].end = kCrLf;
    d.texts.push_back('[' + std::string(section) + ']');
    d.Index(d.Append(d.texts.back(), kCrLf));
    d.texts.push_back(keyLine);
    const std::uint32_t i = d.Append(d.texts.back(), kCrLf);
    if (Parse(d.lines[i].text).kind == Kind::Section) reparse = true;
    d.Index(i);
  }
  if (reparse) {
    d.bytes = d.Serialise();
    d.texts.clear();
    d.Build();
  }
}

std::string ProfileDocument::Bytes() const { return impl_->Serialise(); }

bool ProfileDocument::Commit(WriteError* error) {
  if (!impl_->changed) return true;
  if (impl_->path.empty()) {
    if (error) *error = WriteError{WriteStep::Path, ENOENT, {}};
    return false;
  }
  if (!WriteFileAtomic(impl_->path, impl_->Serialise(), error)) return false;
  impl_->changed = false;
  return true;
}

std::string GetPrivateProfileBytes(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, std::size_t bufferSize,
                                   const std::string& filePath) {
  return ProfileDocument(filePath).Get(section, key, defaultValue, bufferSize);
}

bool WritePrivateProfileBytes(const std::string& section, const std::string& key,
                              const std::string& value, const std::string& filePath) {
  ProfileDocument document(filePath);
  document.Set(section, key, value);
  return document.Commit();
}
