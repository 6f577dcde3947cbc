// The table of CSV dialects other address books write, and the look-up of their columns.
#include "addressbook/csvdialect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace {

// Recognises the program behind a CSV by its heading row and turns data rows into contacts.
// DetectCsvDialect takes the first row of kDialects whose identifying headings are present and
// resolves its headings to column indexes. CsvContact then applies those indexes to a data row
// without searching the headings again. A heading that is absent becomes kNoCsvColumn, which must
// not be a valid index, as Field relies on its bounds test to read it as empty text.
struct DialectRow {
  CsvDialect dialect;
  std::string_view name;
  // Headings that tell the dialect apart from those after it in the table (all must appear).
  std::array<std::string_view, 3> identifying;
  // An empty heading here means that the dialect has no such column.
  std::string_view displayName, familyName, givenName, address, comment;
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
     "メモ"},
    {CsvDialect::OutlookJapanese,
     "Outlook",
     {"姓", "名", "電子メール アドレス"},
     "",
     "姓",
     "名",
     "電子メール アドレス",
     "メモ"},
    {CsvDialect::Thunderbird,
     "Thunderbird",
     {"Display Name", "Primary Email"},
     "Display Name",
     "Last Name",
     "First Name",
     "Primary Email",
     "Notes"},
    {CsvDialect::GoogleLegacy,
     "Google",
     {"Name", "Given Name", "E-mail 1 - Value"},
     "Name",
     "Family Name",
     "Given Name",
     "E-mail 1 - Value",
     "Notes"},
    {CsvDialect::Google,
     "Google",
     {"First Name", "Last Name", "E-mail 1 - Value"},
     "",
     "Last Name",
     "First Name",
     "E-mail 1 - Value",
     "Notes"},
    {CsvDialect::Outlook,
     "Outlook",
     {"First Name", "Last Name", "E-mail Address"},
     "",
     "Last Name",
     "First Name",
     "E-mail Address",
     "Notes"},
    {CsvDialect::OutlookExpress,
     "Outlook Express",
     {"Name", "E-mail Address"},
     "Name",
     "Last Name",
     "First Name",
     "E-mail Address",
     "Notes"},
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

}  // namespace

CsvColumns DetectCsvDialect(const std::vector<std::string_view>& headings) {
  for (const DialectRow& row : kDialects) {
    // Rows with two identifying headings leave the third slot empty, and an empty slot has to
    // count as found or they could not match.
    const bool matches = std::all_of(
        row.identifying.begin(), row.identifying.end(),
        [&](std::string_view h) { return h.empty() || Column(headings, h) != kNoCsvColumn; });
    if (!matches) continue;
    return {row.dialect,
            row.name,
            Column(headings, row.displayName),
            Column(headings, row.familyName),
            Column(headings, row.givenName),
            Column(headings, row.address),
            Column(headings, row.comment)};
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
