// The heading lines of other programs' CSV address books and the contacts read by them.
#include "addressbook/csvdialect.h"

#include <gtest/gtest.h>

#include "addressbook/exchange.h"
#include "addressbook/textencoding.h"
#include "exchangetest.h"
#include "platform/text.h"

namespace {

// The fixture's first two lines, decoded, cut at commas (the fixtures quote no comma).
std::vector<std::vector<std::string_view>> Lines(const std::string& utf8) {
  // The fields are views into the caller's text, so that string must outlive the result. Blank
  // lines are left out, which keeps the line end after the last row from counting as a row.
  std::vector<std::vector<std::string_view>> lines;
  for (std::string_view line : SplitCrLf(utf8))
    if (!line.empty()) lines.push_back(Split(line, ","));
  return lines;
}

// Each fixture takes the whole way of an import: detect the encoding, decode to UTF-8, recognise
// the dialect by the heading line, then read the first row with the columns found.
TEST(CsvDialectTest, FixturesOfEveryDialect) {
  struct Case {
    const char* fixture;
    TextEncoding encoding;
    CsvDialect dialect;
    // Not unique: both Google layouts share one name, as do both Outlook ones, so the dialect is
    // checked separately.
    const char* dialectName;
    ContactEntry contact;
  };
  const std::vector<Case> cases = {
      {"thunderbird.csv",
       TextEncoding::Utf8,
       CsvDialect::Thunderbird,
       "Thunderbird",
       {"山田 太郎", "taro@example.jp", "友人"}},
      {"google.csv",
       TextEncoding::Utf8WithBom,
       CsvDialect::Google,
       "Google",
       {"鈴木花子", "hanako@example.jp", "同僚"}},
      {"google_legacy.csv",
       TextEncoding::Utf8WithBom,
       CsvDialect::GoogleLegacy,
       "Google",
       {"John Smith", "john@example.com", "Golf partner"}},
      {"outlook_en.csv",
       TextEncoding::Utf8,
       CsvDialect::Outlook,
       "Outlook",
       {"Jane Doe", "jane@example.com", "Project lead"}},
      {"outlook_ja.csv",
       TextEncoding::Cp932,
       CsvDialect::OutlookJapanese,
       "Outlook",
       {"佐藤次郎", "jiro@example.jp", "取引先"}},
  };
  for (const Case& c : cases) {
    const std::string bytes = ExchangeFixture(c.fixture);
    const DetectedEncoding detected = DetectTextEncoding(bytes);
    EXPECT_EQ(detected.encoding, c.encoding) << c.fixture;
    // Decoding needs the detected encoding: the CP932 fixture has to be converted, and a byte
    // order mark left in the text would stick to the first heading.
    const std::string text = DecodeToUtf8(bytes, detected);
    auto lines = Lines(text);
    // An ASSERT because both lines are indexed below; a failure ends the test, so the fixtures
    // after it are not tried.
    ASSERT_EQ(lines.size(), 2u) << c.fixture;
    CsvColumns columns = DetectCsvDialect(lines[0]);
    EXPECT_EQ(columns.dialect, c.dialect) << c.fixture;
    EXPECT_EQ(columns.dialectName, c.dialectName) << c.fixture;
    EXPECT_EQ(CsvContact(lines[1], columns), c.contact) << c.fixture;
  }
}

// The CSV the export writes and the one Outlook Express writes are both its layout.
TEST(CsvDialectTest, OutlookExpressOfTheDefinitionFileAndOfTheFixture) {
  const CsvHeadings shipped = ReadCsvHeadings(std::string(TAVI_BINARY_DIR) + "/TaviCust.opt");
  ASSERT_FALSE(shipped.name.empty());
  // Three columns in the order name, address, subject; the one under the subject heading becomes
  // the contact's comment.
  const std::vector<std::string_view> exported = {shipped.name, shipped.address, shipped.subject};
  CsvColumns columns = DetectCsvDialect(exported);
  EXPECT_EQ(columns.dialect, CsvDialect::OutlookExpress);
  EXPECT_EQ(CsvContact({"山田 太郎", "taro@example.jp", "友人"}, columns),
            (ContactEntry{"山田 太郎", "taro@example.jp", "友人"}));

  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(std::string(TAVI_FIXTURES) + "/addressbook/oe_japanese.csv", bytes));
  const std::string text = DecodeToUtf8(bytes, DetectTextEncoding(bytes));
  auto lines = Lines(text);
  columns = DetectCsvDialect(lines[0]);
  EXPECT_EQ(columns.dialect, CsvDialect::OutlookExpress);
  EXPECT_EQ(CsvContact(lines[1], columns), (ContactEntry{"山田 太郎", "taro@example.jp", "友人"}));
  // An empty display name falls back to family and given name.
  EXPECT_EQ(CsvContact(lines[2], columns).name, "鈴木 花子");
  // A copy of the row whose display name, column 3 in this fixture, can be blanked. The blank in
  // the name tells the two sources apart: "鈴木 花子" is the display name, "鈴木花子" the family and given
  // name joined without one.
  std::vector<std::string_view> noDisplay(lines[2]);
  noDisplay[3] = "";
  EXPECT_EQ(CsvContact(noDisplay, columns).name, "鈴木花子");

  EXPECT_EQ(DetectCsvDialect({"Name", "E-mail Address", "Notes"}).dialect,
            CsvDialect::OutlookExpress);
}

TEST(CsvDialectTest, HeadingsMatchWithoutQuotesBlanksOrCaseAndUnknownStaysUnknown) {
  // The unknown heading "x" is passed over but keeps its place, so the address is column 3. No
  // heading here names a comment, which leaves that column at kNoCsvColumn.
  CsvColumns columns = DetectCsvDialect({"\"first name\"", " LAST NAME ", "x", "e-mail address"});
  EXPECT_EQ(columns.dialect, CsvDialect::Outlook);
  EXPECT_EQ(columns.givenName, 0u);
  EXPECT_EQ(columns.familyName, 1u);
  EXPECT_EQ(columns.address, 3u);
  EXPECT_EQ(columns.comment, kNoCsvColumn);
  // A row may be shorter than its headings: columns 1 and 3 lie past its end and read as empty,
  // and the name is "Jane" without a trailing blank.
  EXPECT_EQ(CsvContact({"Jane"}, columns), (ContactEntry{"Jane", "", ""}));

  // None of these lists has an address heading that is known in its layout: "Email" beside "First
  // Name" is not "E-mail Address", and a name heading alone is not enough.
  for (const std::vector<std::string_view>& headings : std::vector<std::vector<std::string_view>>{
           {}, {"Name", "Mail"}, {"表示名", "メモ"}, {"First Name", "Last Name", "Email"}}) {
    columns = DetectCsvDialect(headings);
    EXPECT_EQ(columns.dialect, CsvDialect::Unknown);
    EXPECT_EQ(columns.address, kNoCsvColumn);
  }
}

}  // namespace
