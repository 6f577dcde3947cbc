// CSV address books in UTF-8 for other programs: fields quoted as RFC 4180 asks, and the
// layouts Google Contacts and Thunderbird export (so their imports map every column by itself).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"

// The field, in double quotes (its quotes doubled) when it holds a comma, a double quote, CR
// or LF; else as it is.
void AppendCsvField(std::string& out, std::string_view field);

// A UTF-8 CSV with a byte-order mark: the heading line of the three headings, then name,
// address and comment of every contact that has an address, each comma of a name or comment
// the full-width "，" as in the client's CSV; CR LF line ends.
std::string BuildUtf8Csv(const std::vector<ContactEntry>& contacts, std::string_view nameHeading,
                         std::string_view addressHeading, std::string_view commentHeading);

// Google Contacts' layout (the one its export writes, with a byte-order mark): the name split
// by SplitPersonName into "First Name" and "Last Name", the address in "E-mail 1 - Value", the
// comment in "Notes", every contact in "* myContacts".
std::string BuildGoogleCsv(const std::vector<ContactEntry>& contacts);

// Thunderbird's layout (its 37 headings, no byte-order mark): "Display Name", "First Name" and
// "Last Name", "Primary Email" and "Secondary Email" (consecutive entries of one person, see
// GroupPeople, share a line), "Notes".
std::string BuildThunderbirdCsv(const std::vector<ContactEntry>& contacts);
