// vCards of other programs read into contacts; contacts written as vCard 3.0 and read back.
#include "addressbook/vcard.h"

#include <gtest/gtest.h>

#include <vector>

#include "exchangetest.h"
#include "platform/codepage.h"

namespace {

// One expected reading of a fixture. The number of entries is independent of cards, since a card
// yields one entry per address, and a card without an address counts in both cards and
// withoutEmail.
struct ReadCase {
  const char* fixture;
  std::vector<ContactEntry> entries;
  std::size_t cards, withoutEmail;
};

TEST(VCardReadTest, FixturesOfEveryVersion) {
  // Every address repeats the name and comment of its card, in file order. In vcard40_emails.vcf,
  // four cards less the one without an address leave three, and Jane Doe's three addresses bring
  // the entries to five.
  const std::vector<ReadCase> cases = {
      {"vcard21_sjis_qp.vcf",
       {{"山田 太郎", "taro@example.jp", "友人、会社の同僚\n営業部"},
        {"山田 太郎", "taro.home@example.jp", "友人、会社の同僚\n営業部"}},
       1,
       0},
      {"vcard21_latin1.vcf",
       {{"Jürgen Müller", "juergen@example.de", ""}, {"Example GmbH", "info@example.de", ""}},
       2,
       0},
      {"vcard30_folded.vcf",
       {{"佐藤 花子（さとう はなこ）営業部 第一課 課長補佐 兼 広報担当", "hanako@example.jp",
         "会議は月曜, 水曜; 場所は本社\n2階の会議室, C:\\temp\\の資料を持参"}},
       1,
       0},
      {"vcard40_emails.vcf",
       {{"Jane Doe", "jane@example.com", "Met at the conference, Tokyo"},
        {"Jane Doe", "jane.home@example.com", "Met at the conference, Tokyo"},
        {"Jane Doe", "jane.work@example.com", "Met at the conference, Tokyo"},
        {"鈴木一郎", "ichiro@example.jp", ""},
        {"John Smith", "john@example.com", ""}},
       4,
       1},
  };
  for (const ReadCase& c : cases) {
    VCardBook book = ReadVCards(ExchangeFixture(c.fixture));
    EXPECT_EQ(book.entries, c.entries) << c.fixture;
    EXPECT_EQ(book.cards, c.cards) << c.fixture;
    EXPECT_EQ(book.cardsWithoutEmail, c.withoutEmail) << c.fixture;
  }
}

// Texts built in the test, one trait each.
TEST(VCardReadTest, LineEndsEncodingsAndBrokenInput) {
  // Only the entries are compared in this test, not the card counts, so a case says nothing about
  // how a nested or unfinished card is counted.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<ContactEntry> entries;
  };
  // The bytes of ソ are 83 5C. Undoing backslash escapes on the raw bytes would damage the name, so
  // the text has to be decoded first.
  const std::string sjisName = ToCp932("表示ソ");  // ソ's second byte is a backslash
  // Line breaks are treated differently by field: Ann, CR LF, Lee becomes "Ann Lee" in a name,
  // while in a note CR LF and a lone CR each become LF. The "=3" that ends the note is no complete
  // escape and stays as written. The case with a NUL passes its full length of 43 bytes, since the
  // literal would otherwise end at the NUL.
  const std::vector<Case> cases = {
      {"LF only, lower-case names",
       "begin:vcard\nversion:3.0\nfn:A\nemail:a@x\nend:vcard\n",
       {{"A", "a@x", ""}}},
      {"lone CR", "BEGIN:VCARD\rFN:B\rEMAIL:b@x\rEND:VCARD", {{"B", "b@x", ""}}},
      {"no END at the end of the file", "BEGIN:VCARD\r\nFN:C\r\nEMAIL:c@x\r\n", {{"C", "c@x", ""}}},
      {"raw Shift_JIS without CHARSET",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + sjisName + "\r\nEMAIL:s@x\r\nEND:VCARD\r\n",
       {{"表示ソ", "s@x", ""}}},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF"
       "BEGIN:VCARD\r\nFN:D\r\nEMAIL:d@x\r\nEND:VCARD\r\n",
       {{"D", "d@x", ""}}},
      {"UTF-16 LE with its mark",
       std::string("\xFF\xFE", 2) +
           [] {
             // Adding a zero byte after each character gives UTF-16 LE only because the card is
             // pure ASCII.
             std::string s;
             for (char c : std::string("BEGIN:VCARD\r\nFN:E\r\nEMAIL:e@x\r\nEND:VCARD\r\n"))
               s.append({c, '\0'});
             return s;
           }(),
       {{"E", "e@x", ""}}},
      {"quoted parameter with a colon, unknown charset",
       "BEGIN:VCARD\r\nFN;X-A=\"a:b\";CHARSET=X-NONE:F\r\nEMAIL:f@x\r\nEND:VCARD\r\n",
       {{"F", "f@x", ""}}},
      {"lines without a colon, text outside cards, a nested card",
       "junk\r\nBEGIN:VCARD\r\nnonsense\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:inner\r\nEMAIL:i@x\r\n"
       "END:VCARD\r\nFN:G\r\nEMAIL:g@x\r\nEND:VCARD\r\nEND:VCARD\r\nEMAIL:out@x\r\n",
       {{"G", "g@x", ""}}},
      {"an empty EMAIL is no address, a base64 one is passed over",
       "BEGIN:VCARD\r\nFN:H\r\nEMAIL:\r\nEMAIL;ENCODING=b:aEB4\r\nEMAIL: h@x \r\nEND:VCARD\r\n",
       {{"H", "h@x", ""}}},
      {"a blank FN gives way to N, which keeps a middle name out",
       "BEGIN:VCARD\r\nFN: \r\nN:Doe;John;Q.;Dr.;\r\nEMAIL:j@x\r\nEND:VCARD\r\n",
       {{"John Doe", "j@x", ""}}},
      {"quoted-printable with a CR LF and a soft break in a name",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:Ann=0D=0A=\r\nLee\r\n"
       "NOTE;QUOTED-PRINTABLE:x=0D=0Ay=0Dz=3\r\nEMAIL:a@x\r\nEND:VCARD\r\n",
       {{"Ann Lee", "a@x", "x\ny\nz=3"}}},
      {"a NUL byte is an ordinary character",
       std::string("BEGIN:VCARD\r\nFN:a\0b\r\nEMAIL:n@x\r\nEND:VCARD\r\n", 43),
       {{std::string("a\0b", 3), "n@x", ""}}},
      {"invalid UTF-8 under CHARSET=UTF-8 is repaired",
       "BEGIN:VCARD\r\nFN;CHARSET=UTF-8:a\xFF\r\nEMAIL:k@x\r\nEND:VCARD\r\n",
       {{"a\xEF\xBF\xBD", "k@x", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadVCards(c.bytes).entries, c.entries) << c.what;
}

TEST(VCardReadTest, HugeLineIsOneValue) {
  const std::string note(3'000'000, 'n');
  std::string bytes = "BEGIN:VCARD\r\nEMAIL:a@x\r\nNOTE:";
  // The note is cut into 74-octet pieces, each followed by a line break and the space that marks a
  // continuation. The last piece is therefore followed by a continuation line holding nothing but
  // that space, which must add nothing to the value.
  for (std::size_t i = 0; i < note.size(); i += 74)
    bytes.append(note.substr(i, 74)).append("\r\n ");
  bytes.append("\r\nEND:VCARD\r\n");
  VCardBook book = ReadVCards(bytes);
  ASSERT_EQ(book.entries.size(), 1u);
  EXPECT_EQ(book.entries[0].comment, note);
}

TEST(VCardWriteTest, CardBytes) {
  std::string out;
  // AppendVCard adds to the end of out, so the calls build one file in order. N is split from the
  // name: at the space for 山田 太郎, family name first, and at the comma for Doe, John. Both CR LF
  // and LF in the comment are written as the two characters \n.
  EXPECT_TRUE(AppendVCard(out, {"山田 太郎", "taro@example.jp", "a,b;c\\d\r\ne\nf"}));
  EXPECT_TRUE(AppendVCard(out, {"Doe, John", "john@example.com", ""}));
  // A bare address is the card's FN too; an explicit UID is written as given.
  EXPECT_TRUE(AppendVCard(out, {"", "anon@example.com", ""}, "given-uid"));
  // A contact without an address is refused, and the comparison of the whole output below also
  // shows that nothing of it was written.
  EXPECT_FALSE(AppendVCard(out, {"No Address", "", "skipped"}));
  EXPECT_EQ(out,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
            "EMAIL;TYPE=INTERNET:taro@example.jp\r\nNOTE:a\\,b\\;c\\\\d\\ne\\nf\r\n"
            "UID:90588ef4-9218-5ce7-85cc-f4926513312d\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Doe\\, John\r\nN:Doe;John;;;\r\n"
            "EMAIL;TYPE=INTERNET:john@example.com\r\n"
            "UID:faeccbe2-280b-58a0-84c1-148920723e57\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:anon@example.com\r\nN:;;;;\r\n"
            "EMAIL;TYPE=INTERNET:anon@example.com\r\nUID:given-uid\r\nEND:VCARD\r\n");
}

// UUIDs of version 5 as Python's uuid.uuid5 gives them for the same namespace and names: the
// domain's letter case does not count, the local part's does, and a repeat gets its own.
TEST(VCardWriteTest, UidsAreNameBasedUuids) {
  // The values are literals so that a change in how the UID is derived fails here, even if the
  // calls still agreed with one another. The same UID stands in the first card of the CardBytes
  // test.
  EXPECT_EQ(CardUid("taro@example.jp"), "90588ef4-9218-5ce7-85cc-f4926513312d");
  EXPECT_EQ(CardUid("taro@EXAMPLE.jp"), "90588ef4-9218-5ce7-85cc-f4926513312d");
  EXPECT_EQ(CardUid("Taro@example.jp"), CardUid("Taro@Example.JP"));
  EXPECT_NE(CardUid("Taro@example.jp"), CardUid("taro@example.jp"));
  EXPECT_EQ(CardUid("taro@example.jp", 1), "73b799a1-45e7-5afa-bb54-163e194bb01d");
}

// A reader gives the contact of a card whose FN is its address no name.
TEST(VCardReadTest, NameThatIsTheAddressIsNoName) {
  // This undoes what the writer does for a bare address, which it puts in FN. The comparison
  // ignores letter case and is made per address: the first entry loses its name, while the second
  // address differs from FN and keeps it.
  VCardBook book = ReadVCards(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bare@Example.jp\r\nEMAIL:bare@example.jp\r\n"
      "EMAIL:other@example.jp\r\nEND:VCARD\r\n");
  EXPECT_EQ(book.entries, (std::vector<ContactEntry>{{"", "bare@example.jp", ""},
                                                     {"Bare@Example.jp", "other@example.jp", ""}}));
}

// Every physical line is at most 75 octets and whole UTF-8; unfolding gives the line back.
TEST(VCardWriteTest, FoldsAt75OctetsBetweenCharacters) {
  // The third text alternates one-octet and three-octet characters so that the limit falls inside
  // one. NOTE: and 17 pairs and an x make 74 octets; the next 漢 would end at 77, so the line has
  // to break one octet early.
  for (const std::string& comment :
       {std::string(200, 'a'), std::string("あ") + std::string(72, 'b') + "いうえおかきくけこ", [] {
          std::string s;
          for (int i = 0; i < 60; ++i) s += i % 2 ? "漢" : "x";
          return s;
        }()}) {
    std::string out;
    AppendVCard(out, {"N", "n@x", comment});
    std::string unfolded;
    std::size_t start = 0;
    // Each CR LF ends one physical line, and the search resumes two octets after it.
    for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string_view line(out.data() + start, end - start);
      EXPECT_LE(line.size(), 75u) << line;
      // A leading space marks a continuation and is dropped when joining. The size is asserted
      // first because line[1] is read next; top bits of 10 there would mean a UTF-8 character was
      // split across the fold.
      if (!line.empty() && line[0] == ' ') {
        ASSERT_GT(line.size(), 1u);
        EXPECT_NE(static_cast<unsigned char>(line[1]) >> 6, 2u) << "cut inside a character";
        unfolded.append(line.substr(1));
      } else {
        // The LF before each logical line lets the final search match the complete NOTE line and
        // not just a part of it. The comments hold nothing that vCard escapes, so they can be
        // searched for as they are.
        unfolded.append("\n").append(line);
      }
    }
    EXPECT_NE(unfolded.find("\nNOTE:" + comment + "\n"), std::string::npos) << comment;
  }
}

// Contacts CP932 can hold come back equal through the writer and the reader.
TEST(VCardRoundTripTest, EntriesComeBackEqual) {
  // The entries cover what the writer has to transform: commas, semicolons, backslashes and a line
  // break to escape, a comment long enough to fold, and an empty name, which is written as the
  // address and must come back empty.
  const std::vector<ContactEntry> entries = {
      {"山田 太郎", "taro@example.jp", "友人"},
      {"表示ソ", "so@example.jp", ""},
      {"ＡＢＣ商事", "info@abc.example.jp", "取引先 (営業), 本社; 3F\n担当: 鈴木\\課長"},
      {"ﾔﾏﾀﾞ ﾀﾛｳ", "kana@example.jp", "①②③ ㈱ №"},
      {"Doe, John", "john@example.com", std::string(300, 'x') + "長い備考" + std::string(77, 'y')},
      {"", "anon@example.com", "名前なし"},
      {"O'Brien \"Pat\"", "pat+tag@example.com", "a:b=c"},
  };
  std::string out;
  for (const ContactEntry& e : entries) {
    // Joining the three fields checks the whole entry against the precondition in one call; an
    // entry outside CP932 stops the test here instead of showing up as a reading error.
    ASSERT_TRUE(Cp932CanHold(e.name + e.address + e.comment)) << e.name;
    AppendVCard(out, e);
  }
  VCardBook book = ReadVCards(out);
  EXPECT_EQ(book.entries, entries);
  // The writer makes one card with one EMAIL per contact, so the card count must equal the entry
  // count.
  EXPECT_EQ(book.cards, entries.size());
  EXPECT_EQ(book.cardsWithoutEmail, 0u);
}

}  // namespace
