// Contacts gathered into people for the formats that keep several addresses on one record
// (LDIF, Thunderbird's CSV), and the contacts a reader of such a format gives back.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"

// One record of those formats: the book's consecutive entries of one person, at most
// maxAddresses of them.
struct Person {
  std::string_view name, comment;
  std::vector<std::string_view> addresses;
};
// The contacts in order, consecutive ones with the same non-empty name and the same comment
// (as the readers give a record of several addresses back) made one person. Contacts without
// an address are left out. The views point into contacts.
std::vector<Person> GroupPeople(const std::vector<ContactEntry>& contacts,
                                std::size_t maxAddresses);

// What a reader of a file of records gives: one entry per address, the record's first address
// first, each with the record's name and comment.
// The first line of the text that is neither empty nor a "#" comment, without a byte-order
// mark, leading blanks or its line end.
std::string_view FirstContentLine(std::string_view text);

struct ContactRecords {
  std::vector<ContactEntry> entries;
  std::size_t records = 0;                // every record of the file
  std::size_t recordsWithoutAddress = 0;  // records that gave no entry
};
