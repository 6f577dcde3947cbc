// Consecutive contacts of one person gathered into one record.
#include "addressbook/people.h"

#include <algorithm>

// Gathers neighbouring contacts in one pass and, separately, finds a text's first meaningful line;
// both results are views that must not outlive the caller's text.
std::vector<Person> GroupPeople(const std::vector<ContactEntry>& contacts,
                                std::size_t maxAddresses) {
  std::vector<Person> people;
  for (const ContactEntry& c : contacts) {
    if (c.address.empty()) continue;
    if (!people.empty()) {
      Person& last = people.back();
      // Only the last person is compared, so five matching contacts with maxAddresses 2 give 2, 2
      // and 1 addresses.
      if (!c.name.empty() && last.name == c.name && last.comment == c.comment &&
          last.addresses.size() < maxAddresses) {
        last.addresses.push_back(c.address);
        continue;
      }
    }
    people.push_back({c.name, c.comment, {c.address}});
  }
  return people;
}

std::string_view FirstContentLine(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(0, end);
    // An unterminated last line makes end + 1 exceed the size, hence the min; the LF left from CR
    // LF reads as an empty line and is skipped.
    text.remove_prefix(std::min(text.size(), end + 1));
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') continue;
    return line.substr(start);
  }
  return {};
}
