// vCard exchange of the address book: cards written as vCard 3.0, cards of versions 2.1, 3.0
// and 4.0 read into contacts.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"

// The UID of the card of an address: a name-based UUID (version 5) of the address with its
// domain in lower case, so that every export gives the same address the same UID and a
// folder of cards written again replaces the same files. repeat counts the earlier contacts
// of the same export with that address (0 for the first), keeping each card's UID its own.
std::string CardUid(std::string_view address, std::size_t repeat = 0);

// Appends one vCard 3.0 for the contact to out: FN (the address when there is no name), N
// (the name split by SplitPersonName), EMAIL, NOTE when there is a comment, and UID (CardUid
// of the address when uid is empty); UTF-8, text escaped, lines folded at 75 octets between
// characters, CR LF line ends. A contact without an address gives no card: false.
bool AppendVCard(std::string& out, const ContactEntry& contact, std::string_view uid = {});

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
// properties (phonetic names, photos, ...) and groups' prefixes are passed over. A name that
// is the entry's address itself (what writers put into FN when there is no name) is dropped.
VCardBook ReadVCards(std::string_view bytes);
