// LDIF and mutt alias files: the readers on files as Thunderbird, abook and mutt users write
// them, the writers' bytes for what is special in each format, and writer to reader.
#include <gtest/gtest.h>

#include "addressbook/ldif.h"
#include "addressbook/muttalias.h"
#include "exchangetest.h"
#include "platform/codepage.h"

namespace {

struct ReadCase {
  const char* fixture;
  ContactRecords (*read)(std::string_view);
  std::vector<ContactEntry> entries;
  std::size_t records, recordsWithoutAddress;
};

TEST(LdifMuttReadTest, FilesAsOtherProgramsWriteThem) {
  const std::string longNote = "同僚\n営業部 " + [] {
    std::string s;
    for (int i = 0; i < 6; ++i) s += "とても長い備考";
    return s;
  }();
  const ReadCase cases[] = {
      // Thunderbird's layout: CR LF, a version line, a comment, base64 values folded over
      // lines, a second address, an attribute option, a record with only a second address,
      // one without any, sn and givenName without cn, a value by URL.
      {"thunderbird.ldif",
       ReadLdif,
       {{"鈴木 花子", "hanako@example.jp", longNote},
        {"鈴木 花子", "hanako.home@example.jp", longNote},
        {"John Smith", "john@example.com", "Golf partner"},
        {"", "second.only@example.com", ""},
        {"佐藤一郎", "given@example.jp", ""}},
       5,
       1},
      // Written by abook 0.6.1 (--convert --outformat ldif): two mail lines, an unescaped
      // comma and quotes in the name.
      {"abook.ldif",
       ReadLdif,
       {{"山田 太郎", "taro@example.jp", "友人"},
        {"山田 太郎", "taro.alt@example.jp", "友人"},
        {"Doe, John", "john@example.com", ""},
        {"O'Brien \"Pat\"", "pat@example.com", ""}},
       3,
       0},
      // As mutt reads it (checked with mutt -A): quoted names, groups, "addr (Name)", a list
      // over a continued line, comments, escapes, other commands, an alias without address.
      {"mutt_aliases",
       ReadMuttAliases,
       {{"山田 太郎", "taro@example.jp", ""},
        {"Smith, John", "john@example.com", ""},
        {"O'Brien \"Pat\"", "pat@example.com", ""},
        {"", "bare@example.jp", ""},
        {"鈴木 花子", "hanako@example.jp", ""},
        {"佐藤 一郎", "ichiro@example.jp", ""},
        {"", "third@example.jp", ""},
        {"Hash # Sign", "hash@example.com", ""}},
       7,
       1},
      // Written by abook 0.6.1 (--outformat mutt): one alias per address, a comma unquoted, a
      // quoted word inside a name (the word without its quotes, as a mail header reads it),
      // a quote in the nick (on which mutt itself gives up).
      {"abook_aliases",
       ReadMuttAliases,
       {{"山田 太郎", "taro@example.jp", ""},
        {"山田 太郎", "taro.alt@example.jp", ""},
        {"Doe, John", "john@example.com", ""},
        {"O'Brien Pat", "pat@example.com", ""}},
       4,
       0},
  };
  for (const ReadCase& c : cases) {
    const ContactRecords book = c.read(ExchangeFixture(c.fixture));
    EXPECT_EQ(book.entries, c.entries) << c.fixture;
    EXPECT_EQ(book.records, c.records) << c.fixture;
    EXPECT_EQ(book.recordsWithoutAddress, c.recordsWithoutAddress) << c.fixture;
  }
}

TEST(LdifMuttReadTest, Cp932ValuesAndByteOrderMarks) {
  const ContactRecords ldif = ReadLdif(
      "\xEF\xBB\xBF"
      "dn: x\ncn: " +
      ToCp932("山田") + "\nmail: a@x\n");
  EXPECT_EQ(ldif.entries, (std::vector<ContactEntry>{{"山田", "a@x", ""}}));
  const ContactRecords mutt = ReadMuttAliases(
      "\xEF\xBB\xBF"
      "alias y " +
      ToCp932("山田") + " <a@x>\r\nalias z \"Z\" <z@x>\r\n");
  EXPECT_EQ(mutt.entries, (std::vector<ContactEntry>{{"山田", "a@x", ""}, {"Z", "z@x", ""}}));
}

// What each format must escape, through its writer and back through its reader.
TEST(LdifMuttWriteTest, SpecialValuesComeBack) {
  const std::vector<ContactEntry> contacts = {
      {"山田 太郎", "taro@example.jp", "友人\n2行目"},
      {"", "bare@example.jp", ""},
      {" leading blank", "lead@example.com", ":colon first"},
      {"<angle", "angle@example.com", "trailing blank "},
      {"O'Brien \"Pat\" `id` $HOME #x \\z", "pat@example.com", ""},
      {"Doe, John", "john@example.com", "plain"},
  };
  const ContactRecords ldif = ReadLdif(BuildLdif(contacts));
  std::vector<ContactEntry> expectedLdif = contacts;
  expectedLdif[2].name = "leading blank";  // blanks at either end of a name are dropped
  EXPECT_EQ(ldif.entries, expectedLdif);
  EXPECT_EQ(ldif.records, contacts.size());

  const ContactRecords mutt = ReadMuttAliases(BuildMuttAliases(contacts));
  std::vector<ContactEntry> expectedMutt;
  for (ContactEntry c : expectedLdif) {
    c.comment.clear();
    expectedMutt.push_back(c);
  }
  EXPECT_EQ(mutt.entries, expectedMutt);
}

TEST(LdifMuttWriteTest, LdifBase64WhereLdifRequiresIt) {
  const std::string ldif = BuildLdif({{"Plain Name", "p@x", "ok"},
                                      {"Plain Name", "q@x", "ok"},
                                      {"Plain Name", "r@x", "ok"},
                                      {"", "s@x", "line\nend"}});
  // A third address of one person starts a record of its own; only the line end needs base64.
  EXPECT_EQ(ldif,
            "dn: cn=Plain Name,mail=p@x\nobjectclass: top\nobjectclass: person\n"
            "objectclass: organizationalPerson\nobjectclass: inetOrgPerson\n"
            "objectclass: mozillaAbPersonAlpha\ngivenName: Plain\nsn: Name\ncn: Plain Name\n"
            "mail: p@x\nmozillaSecondEmail: q@x\ndescription: ok\nmodifytimestamp: 0\n\n"
            "dn: cn=Plain Name,mail=r@x\nobjectclass: top\nobjectclass: person\n"
            "objectclass: organizationalPerson\nobjectclass: inetOrgPerson\n"
            "objectclass: mozillaAbPersonAlpha\ngivenName: Plain\nsn: Name\ncn: Plain Name\n"
            "mail: r@x\ndescription: ok\nmodifytimestamp: 0\n\n"
            "dn: cn=s@x,mail=s@x\nobjectclass: top\nobjectclass: person\n"
            "objectclass: organizationalPerson\nobjectclass: inetOrgPerson\n"
            "objectclass: mozillaAbPersonAlpha\ncn: s@x\nmail: s@x\ndescription:: bGluZQplbmQ=\n"
            "modifytimestamp: 0\n\n");
}

TEST(LdifMuttWriteTest, MuttNicksAreSafeAndUnique) {
  const std::string aliases = BuildMuttAliases({{"A", "Taro@example.jp", ""},
                                                {"B", "taro@example.org", ""},
                                                {"C", "taro@example.net", ""},
                                                {"D", "-rm -rf@example.jp", ""},
                                                {"E", "山田@example.jp", ""},
                                                {"F", "x\ny@example.jp", ""},
                                                {"G", "taro-2@example.jp", ""}});
  EXPECT_EQ(aliases,
            "alias taro A <Taro@example.jp>\n"
            "alias taro-2 B <taro@example.org>\n"
            "alias taro-3 C <taro@example.net>\n"
            "alias rm_-rf D <-rm -rf@example.jp>\n"
            "alias contact E <山田@example.jp>\n"
            "alias x_y F <x y@example.jp>\n"
            "alias taro-2-2 G <taro-2@example.jp>\n");
}

// What the import's format detection asks of a file's start.
TEST(LdifMuttReadTest, FilesAreToldByTheirFirstLine) {
  for (const char* f : {"thunderbird.ldif", "abook.ldif"}) {
    EXPECT_TRUE(LooksLikeLdif(ExchangeFixture(f))) << f;
    EXPECT_FALSE(LooksLikeMuttAliases(ExchangeFixture(f))) << f;
  }
  for (const char* f : {"mutt_aliases", "abook_aliases"}) {
    EXPECT_TRUE(LooksLikeMuttAliases(ExchangeFixture(f))) << f;
    EXPECT_FALSE(LooksLikeLdif(ExchangeFixture(f))) << f;
  }
  for (const char* f : {"thunderbird.csv", "google.csv", "vcard30_folded.vcf"}) {
    EXPECT_FALSE(LooksLikeLdif(ExchangeFixture(f))) << f;
    EXPECT_FALSE(LooksLikeMuttAliases(ExchangeFixture(f))) << f;
  }
  EXPECT_TRUE(LooksLikeLdif("\xEF\xBB\xBF\r\n# c\r\n  DN: cn=x\r\n"));
  EXPECT_FALSE(LooksLikeMuttAliases("aliases,x\nalias a b@c\n"));
  EXPECT_FALSE(LooksLikeLdif(""));
}

}  // namespace
