// Which program wrote a CSV address book, told by its heading line, and where name, address
// and comment stand in it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"

enum class CsvDialect {
  Unknown,
  OutlookExpress,  // Japanese or English edition, the layout the CSV export writes
  Thunderbird,
  GoogleLegacy,  // "Name,Given Name,...,E-mail 1 - Value"
  Google,        // "First Name,Middle Name,Last Name,Phonetic First Name,..."
  Outlook,       // English edition
  OutlookJapanese,
};

inline constexpr std::size_t kNoCsvColumn = static_cast<std::size_t>(-1);

// Column positions in the heading line, kNoCsvColumn where the dialect has none or the file
// lacks it. The name is the display-name column when that field is not empty, else the
// family and given name columns joined by JoinPersonName.
struct CsvColumns {
  CsvDialect dialect = CsvDialect::Unknown;
  std::string_view dialectName;  // for the preview, e.g. "Thunderbird"
  std::size_t displayName = kNoCsvColumn;
  std::size_t familyName = kNoCsvColumn;
  std::size_t givenName = kNoCsvColumn;
  std::size_t address = kNoCsvColumn;  // the first address column
  std::size_t comment = kNoCsvColumn;
  // Every address column of the layout in the order the program numbers them (the first is
  // address); typeOf[i]: the column of its kind ("* Home" marks Google's preferred one) or
  // kNoCsvColumn.
  std::vector<std::size_t> addresses;
  std::vector<std::size_t> typeOf;
};

// The first dialect of the table whose identifying headings all appear in the heading line
// (already decoded to UTF-8; each heading compared without blanks at either end, one pair of
// enclosing double quotes, or ASCII letter case). Unknown when none does: the caller then
// goes by the definition file's recipes.
CsvColumns DetectCsvDialect(const std::vector<std::string_view>& headings);

// The contact of one line's fields by those columns (a missing field reads as empty), with the
// first address only.
ContactEntry CsvContact(const std::vector<std::string_view>& fields, const CsvColumns& columns);

// Every address of one line: each address column's cell split at " ::: " (how Google writes
// several addresses of one label), the preferred column first, then the others in their order;
// blank parts are left out.
std::vector<std::string> CsvAddresses(const std::vector<std::string_view>& fields,
                                      const CsvColumns& columns);
