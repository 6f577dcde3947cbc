// Key-by-key comparison of two profile files.
#include "history/keydiff.h"

#include <cstdint>

#include "platform/codepage.h"
#include "profile/privateprofile.h"

namespace {

std::string WholeValue(const ProfileDocument& document, const std::string& section,
                       const std::string& key) {
  return document.Get(section, key, "", SIZE_MAX);
}

// Adds the keys of from that to lacks as kind (Removed when from is the earlier version, Added
// when it is the later one); with values set, the keys whose values differ as Changed.
void Collect(const ProfileDocument& from, const ProfileDocument& to, KeyChange::Kind kind,
             bool values, std::vector<KeyChange>& out) {
  const bool fromIsBefore = kind == KeyChange::Kind::Removed;
  auto add = [&](KeyChange::Kind k, const std::string& section, const std::string& key,
                 const std::string& fromValue, const std::string& toValue) {
    const std::string& before = fromIsBefore ? fromValue : toValue;
    const std::string& after = fromIsBefore ? toValue : fromValue;
    out.push_back({k, FromCp932(section), FromCp932(key), FromCp932(before), FromCp932(after)});
  };
  for (const ProfileDocument::Section& s : from.Sections()) {
    const bool sectionThere = to.HasSection(s.name);
    if (!sectionThere && s.keys.empty()) add(kind, s.name, "", "", "");
    for (const ProfileDocument::Key& k : s.keys) {
      if (!sectionThere || !to.HasKey(s.name, k.name))
        add(kind, s.name, k.name, k.value, "");
      else if (values && WholeValue(to, s.name, k.name) != k.value)
        add(KeyChange::Kind::Changed, s.name, k.name, k.value, WholeValue(to, s.name, k.name));
    }
  }
}

}  // namespace

std::vector<KeyChange> CompareProfiles(std::string_view before, std::string_view after) {
  const ProfileDocument a = ProfileDocument::FromBytes(std::string(before));
  const ProfileDocument b = ProfileDocument::FromBytes(std::string(after));
  std::vector<KeyChange> out;
  Collect(a, b, KeyChange::Kind::Removed, true, out);
  Collect(b, a, KeyChange::Kind::Added, false, out);
  return out;
}
