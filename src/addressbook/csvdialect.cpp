// The table of CSV dialects other address books write, and the look-up of their columns.
#include "addressbook/csvdialect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace {

struct DialectRow {
  CsvDialect dialect;
  std::string_view name;
  // Headings that tell the dialect apart from those after it in the table (all must appear).
  std::array<std::string_view, 3> identifying;
  std::string_view displayName, familyName, givenName, address, comment;
  // The further address columns: a fixed heading, or a pattern whose "#" stands for 2, 3, ...
  // (numbered columns go on as long as the heading line has them).
  std::string_view secondAddress;
  std::string_view addressType;  // pattern of each address column's kind, "#" from 1
};

// Order matters: Outlook Express's Japanese edition writes 姓 and 名 too, so it comes before
// Outlook's, which has no 表示名; Thunderbird and Google's newer layout both have
// "First Name" and "Last Name" but differ in the address heading.
constexpr std::array<DialectRow, 7> kDialects = {{
    {CsvDialect::OutlookExpress,
     "Outlook Express",
     {"表示名", "電子メール アドレス"},
     "表示名",
     "姓",
     "名",
     "電子メール アドレス",
     "メモ",
     "",
     ""},
    {CsvDialect::OutlookJapanese,
     "Outlook",
     {"姓", "名", "電子メール アドレス"},
     "",
     "姓",
     "名",
     "電子メール アドレス",
     "メモ",
     "電子メール # アドレス",
     ""},
    {CsvDialect::Thunderbird,
     "Thunderbird",
     {"Display Name", "Primary Email"},
     "Display Name",
     "Last Name",
     "First Name",
     "Primary Email",
     "Notes",
     "Secondary Email",
     ""},
    {CsvDialect::GoogleLegacy,
     "Google",
     {"Name", "Given Name", "E-mail 1 - Value"},
     "Name",
     "Family Name",
     "Given Name",
     "E-mail 1 - Value",
     "Notes",
     "E-mail # - Value",
     "E-mail # - Type"},
    {CsvDialect::Google,
     "Google",
     {"First Name", "Last Name", "E-mail 1 - Value"},
     "",
     "Last Name",
     "First Name",
     "E-mail 1 - Value",
     "Notes",
     "E-mail # - Value",
     "E-mail # - Label"},
    {CsvDialect::Outlook,
     "Outlook",
     {"First Name", "Last Name", "E-mail Address"},
     "",
     "Last Name",
     "First Name",
     "E-mail Address",
     "Notes",
     "E-mail # Address",
     ""},
    {CsvDialect::OutlookExpress,
     "Outlook Express",
     {"Name", "E-mail Address"},
     "Name",
     "Last Name",
     "First Name",
     "E-mail Address",
     "Notes",
     "",
     ""},
}};

// Blanks outside the quotes go first, then one pair of quotes; blanks inside the quotes stay. The
// result is a view into the same storage as s.
std::string_view Normalized(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

bool SameHeading(std::string_view heading, std::string_view name) {
  heading = Normalized(heading);
  return std::equal(heading.begin(), heading.end(), name.begin(), name.end(), [](char a, char b) {
    // The casts are needed because bytes of UTF-8 text can be negative as char, which std::tolower
    // does not accept.
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

std::size_t Column(const std::vector<std::string_view>& headings, std::string_view name) {
  // Without this test an empty name would match a blank heading cell. Of duplicate headings the
  // first is taken.
  if (name.empty()) return kNoCsvColumn;
  auto it = std::find_if(headings.begin(), headings.end(),
                         [&](std::string_view h) { return SameHeading(h, name); });
  return it == headings.end() ? kNoCsvColumn : static_cast<std::size_t>(it - headings.begin());
}

std::string_view Field(const std::vector<std::string_view>& fields, std::size_t column) {
  // A data row may be shorter than the heading row; its absent fields read as empty.
  return column < fields.size() ? Normalized(fields[column]) : std::string_view();
}

std::string Numbered(std::string_view pattern, int n) {
  std::string text(pattern);
  const std::size_t hash = text.find('#');
  if (hash != std::string::npos) text.replace(hash, 1, std::to_string(n));
  return text;
}

// The address columns of a row after the first, and the kind column of each.
void AddressColumns(const std::vector<std::string_view>& headings, const DialectRow& row,
                    CsvColumns& columns) {
  if (columns.address == kNoCsvColumn) return;
  columns.addresses.push_back(columns.address);
  const auto kind = [&](int n) {
    return row.addressType.empty() ? kNoCsvColumn : Column(headings, Numbered(row.addressType, n));
  };
  columns.typeOf.push_back(kind(1));
  if (row.secondAddress.empty()) return;
  if (row.secondAddress.find('#') == std::string_view::npos) {
    const std::size_t column = Column(headings, row.secondAddress);
    if (column != kNoCsvColumn) {
      columns.addresses.push_back(column);
      columns.typeOf.push_back(kNoCsvColumn);
    }
    return;
  }
  // A heading line is at most a few hundred columns, so numbers stop long before this.
  for (int n = 2; n <= 1000; ++n) {
    const std::size_t column = Column(headings, Numbered(row.secondAddress, n));
    if (column == kNoCsvColumn) return;
    columns.addresses.push_back(column);
    columns.typeOf.push_back(kind(n));
  }
}

}  // namespace

CsvColumns DetectCsvDialect(const std::vector<std::string_view>& headings) {
  for (const DialectRow& row : kDialects) {
    const bool matches = std::all_of(
        row.identifying.begin(), row.identifying.end(),
        [&](std::string_view h) { return h.empty() || Column(headings, h) != kNoCsvColumn; });
    if (!matches) continue;
    CsvColumns columns{row.dialect,
                       row.name,
                       Column(headings, row.displayName),
                       Column(headings, row.familyName),
                       Column(headings, row.givenName),
                       Column(headings, row.address),
                       Column(headings, row.comment),
                       {},
                       {}};
    AddressColumns(headings, row, columns);
    return columns;
  }
  return {};
}

ContactEntry CsvContact(const std::vector<std::string_view>& fields, const CsvColumns& columns) {
  ContactEntry contact;
  contact.name = Field(fields, columns.displayName);
  // A filled display name wins; otherwise the parts are joined, so 姓 "山田" and 名 "太郎" give "山田太郎".
  if (contact.name.empty())
    contact.name =
        JoinPersonName(Field(fields, columns.familyName), Field(fields, columns.givenName));
  contact.address = Field(fields, columns.address);
  contact.comment = Field(fields, columns.comment);
  return contact;
}

std::vector<std::string> CsvAddresses(const std::vector<std::string_view>& fields,
                                      const CsvColumns& columns) {
  std::vector<std::string> addresses;
  const auto add = [&](std::size_t i) {
    std::string_view cell = Field(fields, columns.addresses[i]);
    for (;;) {
      const std::size_t cut = cell.find(" ::: ");
      const std::string_view part = Normalized(cell.substr(0, cut));
      if (!part.empty()) addresses.emplace_back(part);
      if (cut == std::string_view::npos) return;
      cell.remove_prefix(cut + 5);
    }
  };
  // Google marks the preferred address's kind with a leading "* ".
  std::size_t preferred = kNoCsvColumn;
  for (std::size_t i = 0; i < columns.addresses.size() && preferred == kNoCsvColumn; ++i)
    if (i < columns.typeOf.size() && Field(fields, columns.typeOf[i]).starts_with("* "))
      preferred = i;
  if (preferred != kNoCsvColumn) add(preferred);
  for (std::size_t i = 0; i < columns.addresses.size(); ++i)
    if (i != preferred) add(i);
  return addresses;
}
