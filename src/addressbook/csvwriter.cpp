// UTF-8 CSV writers of the export.
#include "addressbook/csvwriter.h"

#include <array>

#include "addressbook/people.h"
#include "platform/text.h"

namespace {

// Builds the export's UTF-8 CSV texts in memory, one string per call, in three layouts. Each
// builder writes a heading line, then fills a fixed-size array of fields for one output line and
// hands it to AppendLine, which joins the fields through AppendCsvField. The arrays hold views,
// not copies, so the strings behind them must live until AppendLine returns.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

constexpr std::string_view kGoogleHeadings =
    "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,"
    "Phonetic Last Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,"
    "Organization Title,Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,"
    "E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value";
// Zero-based positions in kGoogleHeadings: "Notes" follows fourteen headings, so it is 14. A
// heading added, removed or moved there must be matched here and in kGoogleColumns.
enum GoogleColumn { kGFirst = 0, kGLast = 2, kGNotes = 14, kGLabels = 16, kGEmail = 18 };
constexpr std::size_t kGoogleColumns = 21;

constexpr std::string_view kThunderbirdHeadings =
    "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
    "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,"
    "Home City,Home State,Home ZipCode,Home Country,Work Address,Work Address 2,Work City,"
    "Work State,Work ZipCode,Work Country,Job Title,Department,Organization,Web Page 1,"
    "Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes";
// Zero-based positions in kThunderbirdHeadings, under the same rule: "Notes" is the last of 37, so
// 36.
enum ThunderbirdColumn {
  kTFirst = 0,
  kTLast = 1,
  kTDisplay = 2,
  kTPrimary = 4,
  kTSecondary = 5,
  kTNotes = 36
};
constexpr std::size_t kThunderbirdColumns = 37;

// An empty field still gets its comma, so each line has N - 1 separators and later values stay
// under their headings.
template <std::size_t N>
void AppendLine(std::string& out, const std::array<std::string_view, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out.push_back(',');
    AppendCsvField(out, fields[i]);
  }
  out.append("\r\n");
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    // Doubling keeps an inner quote from ending the field: a"b is written as "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string BuildUtf8Csv(const std::vector<ContactEntry>& contacts, std::string_view nameHeading,
                         std::string_view addressHeading, std::string_view commentHeading) {
  // Spreadsheets and Google's import take a CSV without the mark for their local code page;
  // programs that read UTF-8 anyway pass over it.
  std::string csv(kBom);
  // The 3 is spelled out because N cannot be deduced from a braced list.
  AppendLine<3>(csv, {nameHeading, addressHeading, commentHeading});
  // Names and comments keep the client CSV's full-width commas, so that this CSV still reads
  // back through the definition file's recipes, which split at every comma.
  for (const ContactEntry& c : contacts) {
    if (c.address.empty()) continue;
    // Kept in a named string because the array below only views it. With its commas replaced, a
    // name is quoted only for a double quote or a line break.
    const std::string name = ReplaceAll(c.name, ",", "，");
    const std::string comment = ReplaceAll(c.comment, ",", "，");
    AppendLine<3>(csv, {name, c.address, comment});
  }
  return csv;
}

std::string BuildGoogleCsv(const std::vector<ContactEntry>& contacts) {
  std::string csv(kBom);
  csv.append(kGoogleHeadings).append("\r\n");
  for (const ContactEntry& c : contacts) {
    if (c.address.empty()) continue;
    const PersonNameParts parts = SplitPersonName(c.name);
    // The braces start every column as an empty view, so columns not set below come out blank.
    std::array<std::string_view, kGoogleColumns> fields{};
    fields[kGFirst] = parts.given;
    fields[kGLast] = parts.family;
    fields[kGNotes] = c.comment;
    fields[kGLabels] = "* myContacts";
    fields[kGEmail] = c.address;
    AppendLine(csv, fields);
  }
  return csv;
}

std::string BuildThunderbirdCsv(const std::vector<ContactEntry>& contacts) {
  std::string csv(kThunderbirdHeadings);
  csv.append("\r\n");
  for (const Person& p : GroupPeople(contacts, 2)) {
    const PersonNameParts parts = SplitPersonName(p.name);
    std::array<std::string_view, kThunderbirdColumns> fields{};
    fields[kTFirst] = parts.given;
    fields[kTLast] = parts.family;
    fields[kTDisplay] = p.name;
    // Relies on each group holding at least one address; the second is optional, and any beyond it
    // would not be written.
    fields[kTPrimary] = p.addresses[0];
    if (p.addresses.size() > 1) fields[kTSecondary] = p.addresses[1];
    fields[kTNotes] = p.comment;
    AppendLine(csv, fields);
  }
  return csv;
}
