// One contact as the address book exchange passes it between the client's book and the
// formats other programs write (vCard, their CSV): name, mail address and comment, in UTF-8.
#pragma once
#include <string>
#include <string_view>

struct ContactEntry {
  std::string name;
  std::string address;
  std::string comment;
  bool operator==(const ContactEntry&) const = default;
};

// True for a code point of the Japanese, Chinese or Korean scripts (ideographs, kana, hangul,
// their punctuation and full-width forms).
bool IsCjkCodePoint(char32_t c);
// True when the UTF-8 text holds such a code point.
bool HasCjk(std::string_view utf8);

// A person's name from its parts, as the book shows it: family name then given name without a
// blank when either part is written in a CJK script ("山田太郎"), otherwise given name, one blank
// and family name ("John Doe"); an empty part is left out with its blank.
std::string JoinPersonName(std::string_view family, std::string_view given);

// The inverse for writers that keep the parts apart: a name made of exactly two words
// separated by one blank (U+0020 or the ideographic U+3000) splits into family and given name
// in the order JoinPersonName reads them ("Doe, John": family first); any other name is all
// family name.
struct PersonNameParts {
  std::string_view family, given;
};
PersonNameParts SplitPersonName(std::string_view name);
