// Which keys of a profile file differ between two versions of it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One key (or, with an empty key, a section without keys) that differs. Names and values are
// UTF-8, as read from the CP932 bytes.
struct KeyChange {
  enum class Kind { Changed, Added, Removed };  // from before to after
  Kind kind = Kind::Changed;
  std::string section, key;
  std::string before, after;  // the values; empty on the side where the key is missing
};

// The keys whose values differ, that only after holds (Added) or that only before holds
// (Removed), compared as reads see them: names without regard to ASCII case, the first of two
// equal sections or keys, values without their blanks and quotes. Comments, spacing and line
// ends alone make no change. In before's order, then the keys that only after holds.
std::vector<KeyChange> CompareProfiles(std::string_view before, std::string_view after);
