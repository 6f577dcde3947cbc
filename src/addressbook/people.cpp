// Consecutive contacts of one person gathered into one record.
#include "addressbook/people.h"

std::vector<Person> GroupPeople(const std::vector<ContactEntry>& contacts,
                                std::size_t maxAddresses) {
  std::vector<Person> people;
  for (const ContactEntry& c : contacts) {
    if (c.address.empty()) continue;
    if (!people.empty()) {
      Person& last = people.back();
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
