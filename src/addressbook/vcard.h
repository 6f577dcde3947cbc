// vCard exchange of the address book: cards written as vCard 3.0, cards of versions 2.1, 3.0
// and 4.0 read into contacts.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"

// Appends one vCard 3.0 for the contact to out: FN, N (the name split by SplitPersonName),
// EMAIL and, when there is a comment, NOTE; UTF-8, text escaped, lines folded at 75 octets
// between characters, CR LF line ends. A contact without an address gives no card: false.
bool AppendVCard(std::string& out, const ContactEntry& contact);

struct VCardBook {
  std::vector<ContactEntry> entries;
  std::size_t cards = 0;              // every BEGIN:VCARD at the outer level
  std::size_t cardsWithoutEmail = 0;  // cards that gave no entry
};

// Every contact of a file of vCards, in file order. A card gives one entry per EMAIL, the
// preferred ones first (PREF=n, lowest first; TYPE=pref or a bare PREF rank as 1), each with
// the card's name (FN, else the family and given names of N joined by JoinPersonName, its
// other parts left out, else the first part of ORG) and its first NOTE as comment. Values are
// decoded by their CHARSET (quoted-printable first when so encoded); without one, valid UTF-8
// stays UTF-8 and anything else reads as CP932. Line ends in a comment become LF; in a name or
// address, line ends and TABs become blanks and blanks at either end are dropped. A file with
// a byte-order mark is read in the encoding it marks. Lines that are not properties, unknown
// properties (phonetic names, photos, ...) and groups' prefixes are passed over.
VCardBook ReadVCards(std::string_view bytes);
