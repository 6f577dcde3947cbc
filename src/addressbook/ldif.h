// LDIF address books (RFC 2849) as Thunderbird exports and imports them: one record per
// person with dn, the object classes, givenName, sn, cn, mail, mozillaSecondEmail and
// description.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/people.h"

// The records of the contacts that have an address, consecutive entries of one person sharing
// a record (see GroupPeople; mail, then mozillaSecondEmail); cn is the address when there is
// no name. A value that LDIF cannot hold as
// it is (not ASCII, a line end, a leading blank, colon or "<", a trailing blank) is written
// base64 after "::". LF line ends, an empty line after each record, no folding.
std::string BuildLdif(const std::vector<ContactEntry>& contacts);

// Every record of an LDIF file in order: one entry per mail, then per mozillaSecondEmail,
// each with the record's name (cn, else sn and givenName joined by JoinPersonName) and its
// description as comment. Takes base64 values, folded lines (a line starting with one blank
// continues the one before), comments, CR LF or LF, a byte-order mark, attribute options
// ("cn;lang-ja") and any letter case of attribute names; values that are not UTF-8 read as
// CP932. A name that is the entry's address itself is dropped. Line ends in a comment become LF; in
// a name or address, line ends and TABs become blanks and blanks at either end are dropped. Values
// given by URL (":<") are passed over.
ContactRecords ReadLdif(std::string_view bytes);

// True when the start of a file is LDIF: its first line that is not empty or a comment starts
// with "dn:" or "version:" (any letter case, after a byte-order mark).
bool LooksLikeLdif(std::string_view head);
