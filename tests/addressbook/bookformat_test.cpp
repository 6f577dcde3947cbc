// The address book formats: the line rule, SplitAddress, both readers and writers, the path.
#include "addressbook/bookformat.h"

#include "abtest.h"

namespace {

// Checks the address book's text functions from file bytes to entries, then the choice of book
// file. Bytes go through JoinReadLines, which settles line ends, before ReadNewFormat or
// ReadOldFormat cuts them into records; SplitAddress then takes one address text apart into name
// and address. The functions work on CP932 bytes, so non-ASCII expectations pass through Sj first.
// Most tests loop over a table whose "what" text names the failing row. Only BookPathTest touches
// the disk.
struct JoinCase {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(JoinReadLines, CrLfAndLoneCrEndLinesLoneLfStays) {
  // Both CR LF and a lone CR end a line; the lines are joined again with CR LF between them and
  // none after the last. "a\r\r\nb" is thus "a", an empty line and "b". A file holding just one
  // line end gives the same empty text as an empty file.
  const JoinCase cases[] = {
      {"empty file", "", ""},
      {"one line ended", "abc\r\n", "abc"},
      {"one line not ended", "abc", "abc"},
      {"lone CR ends a line", "a\rb\r", "a\r\nb"},
      {"lone LF stays in the line", "a\nb\r\nc", "a\nb\r\nc"},
      {"LF alone at the end stays", "a\n", "a\n"},
      {"blank last line survives as a CR LF", "a\r\n\r\n", "a\r\n"},
      {"CR then CR LF is two line ends", "a\r\r\nb", "a\r\n\r\nb"},
      {"only a line end", "\r\n", ""},
      {"LF CR is a lone LF and a lone CR", "a\n\rb", "a\n\r\nb"},
  };
  for (auto& c : cases) EXPECT_EQ(JoinReadLines(c.bytes), c.text) << c.what;
}

TEST(SplitCrLf, EmptyTextHasNoLinesBlankLinesCount) {
  EXPECT_TRUE(SplitCrLf("").empty());
  // A CR LF at the end of the text does start one more, empty line, unlike in a file's bytes:
  // JoinReadLines has already taken off the last line end.
  EXPECT_EQ(SplitCrLf("a\r\n\r\nb"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(SplitCrLf("a\nb\r\n"), (std::vector<std::string_view>{"a\nb", ""}));
}

struct SplitCase {
  const char* what;
  std::string text;  // UTF-8; converted to CP932 before the split
  std::string name, address;
  SplitFound found;
};

constexpr SplitFound kAngle = SplitFound::AtAngleBracket, kParen = SplitFound::AtParenthesis,
                     kBare = SplitFound::BareAddress, kNothing = SplitFound::Nothing;

TEST(SplitAddress, Table) {
  // The rules are tried in the order "<", "(", "@". After a bracket the text's last character is
  // dropped unseen, so "A <a@x" loses its "x". Characters are CP932 ones: a two-byte closing
  // bracket goes whole, and a trail byte equal to "@" does not count as one.
  const SplitCase cases[] = {
      {"name and angle brackets", "  Alice Smith  <alice@example.jp>", "Alice Smith",
       "alice@example.jp", kAngle},
      {"quoted name loses its quotes", "\"Doe, John\" <john@example.com>", "Doe, John",
       "john@example.com", kAngle},
      {"address after < is not trimmed", "A < a@x >", "A", " a@x ", kAngle},
      {"address in brackets is not unquoted", "A <\"a@x\">", "A", "\"a@x\"", kAngle},
      {"only the last character is dropped", "A <a@x", "A", "a@", kAngle},
      {"< wins over (", "B (b) <b@x>", "B (b)", "b@x", kAngle},
      {"parenthesised name becomes the address", "bob@example.org (Bob)", "bob@example.org", "Bob",
       kParen},
      {"bare address trimmed", "  carol@example.jp  ", "", "carol@example.jp", kBare},
      {"bare quoted address unquoted", " \"dave@example.jp\" ", "", "dave@example.jp", kBare},
      {"neither <, ( nor @", "no address here", "", "", kNothing},
      {"empty text", "", "", "", kNothing},
      {"full-width closing bracket dropped whole", "山田 <yamada@example.jp＞", "山田",
       "yamada@example.jp", kAngle},
      {"full-width @ is no @", "ユーザー＠example.jp", "", "", kNothing},
      {"trail byte 0x40 is no @", "ァ院", "", "", kNothing},
      {"trail byte 0x5C in the name", "表示ソ <so@example.jp>", "表示ソ", "so@example.jp", kAngle},
      {"TAB is no blank", "\tx@example.jp", "", "\tx@example.jp", kBare},
      {"full-width blank is no blank", "　x@example.jp", "", "　x@example.jp", kBare},
      // The two degenerate texts: nothing after the bracket gives no address (the entry is
      // skipped), and a lone double quote is kept.
      {"< as last character", "Name <", "Name", "", kAngle},
      {"( as last character", "Name (", "Name", "", kParen},
      {"name of one double quote", " \" <q@x>", "\"", "q@x", kAngle},
      {"address of one double quote", "\"@", "", "\"@", kBare},
      {"two double quotes become empty", "\"\" <q@x>", "", "q@x", kAngle},
  };
  for (auto& c : cases) {
    const std::string text = Sj(c.text);  // the result views into it
    SplitResult r = SplitAddress(text);
    EXPECT_EQ(r.name, Sj(c.name)) << c.what;
    EXPECT_EQ(r.address, Sj(c.address)) << c.what;
    EXPECT_EQ(r.found, c.found) << c.what;
  }
}

TEST(SplitAddress, BytesThatAreNotCp932PassThrough) {
  // A stray lead byte before "<" and an invalid pair at the end must not swallow anything.
  const std::string text = "N\x81 <a@x\xFF\x3E";
  // 81 20 is no CP932 pair, so the blank is trimmed and the "<" after it is still found. FF is no
  // lead byte, so only the 3E behind it is dropped as the last character and FF stays in the
  // address.
  SplitResult r = SplitAddress(text);
  EXPECT_EQ(r.name, "N\x81");
  EXPECT_EQ(r.address, "a@x\xFF");
  EXPECT_EQ(SplitAddress("\x81").found, SplitFound::Nothing);
  EXPECT_EQ(SplitAddress("\x81@").found,
            SplitFound::Nothing);               // 81 40 is the full-width blank, not an "@"
  SplitResult stray = SplitAddress("\x81 @x");  // 81 20 is no pair: the "@" is real
  EXPECT_EQ(stray.found, SplitFound::BareAddress);
  EXPECT_EQ(stray.address, "\x81 @x");
}

struct NewLineCase {
  const char* what;
  std::string line;
  std::string address, comment;
};

TEST(ReadNewFormat, LineTable) {
  // The first TAB separates only from the second character on. In "\ta@x\tc" the first TAB stands
  // at the start, and the later one is not used in its place: the whole line is the address text.
  const NewLineCase cases[] = {
      {"address and comment", "A <a@x>\tfriend", "A <a@x>", "friend"},
      {"no TAB", "a@x", "a@x", ""},
      {"TAB as first character", "\ta@x\tc", "\ta@x\tc", ""},
      {"TAB as second character", "a\tb", "a", "b"},
      {"only the first TAB separates", "a@x\tb\tc", "a@x", "b\tc"},
      {"TAB at the end", "a@x\t", "a@x", ""},
      {"empty line", "", "", ""},
  };
  for (auto& c : cases) {
    AddressEntry e = ParseNewFormatLine(c.line);
    EXPECT_EQ(e.addressText, c.address) << c.what;
    EXPECT_EQ(e.comment, c.comment) << c.what;
  }
  // A blank line becomes an entry with both fields empty, so entries match lines one to one; the
  // reader itself leaves nothing out.
  EXPECT_EQ(ReadNewFormat("a@x\tone\r\n\r\nb@y"),
            (std::vector<AddressEntry>{{"a@x", "one"}, {"", ""}, {"b@y", ""}}));
  EXPECT_TRUE(ReadNewFormat("").empty());
}

// AppendOldFormatRecord adds to the end of a string; a fresh one for each call lets the table rows
// join blocks with "+".
std::string Block(const std::string& to, const std::string& subject) {
  std::string out;
  AppendOldFormatRecord(out, to, subject);
  return out;
}

struct OldCase {
  const char* what;
  std::string bytes;  // file bytes, read by the line rule first
  std::vector<OldFormatPiece> pieces;
};

TEST(ReadOldFormat, PieceTable) {
  // A piece ends at a full stop followed by CR LF, wherever the stop is. "To: a@x." therefore
  // closes its piece without the stop, and the Subject after it falls into a second piece that has
  // no address. The "To:" prefix is matched without a blank, so the address keeps its leading one;
  // "Subject: " includes the blank.
  const OldCase cases[] = {
      {"one block", Block("A <a@x>", "friend"), {{{" A <a@x>"}, "friend"}}},
      {"two blocks, empty comment",
       Block("a@x", "") + Block("b@y", "c"),
       {{{" a@x"}, ""}, {{" b@y"}, "c"}}},
      {"several To: lines in one piece, the later Subject wins",
       "To: A <a@x>\r\nSubject: one\r\nTo: b@y\r\nSubject: two\r\n.\r\n",
       {{{" A <a@x>", " b@y"}, "two"}}},
      {"a To: line ending in a full stop cuts the entry",
       "To: a@x.\r\nSubject: lost\r\nX-MailNo: 0\r\n\r\n\r\n.\r\n",
       {{{" a@x"}, ""}, {{}, "lost"}}},
      {"a Subject: line ending in a full stop cuts the entry",
       "To: a@x\r\nSubject: Mr.\r\nX-MailNo: 0\r\n.\r\n",
       {{{" a@x"}, "Mr"}, {{}, ""}}},
      {"prefixes are exact: case and the blank of Subject",
       "to: a@x\r\nTO: b@y\r\nSubject:c\r\nsubject: d\r\nTo:c@z\r\n.\r\n",
       {{{"c@z"}, ""}}},
      {"no To: line", "Subject: only\r\n.\r\n", {{{}, "only"}}},
      {"text after the last full stop is a piece",
       Block("a@x", "") + "To: b@y",
       {{{" a@x"}, ""}, {{" b@y"}, ""}}},
      {"a blank line after the last block is an empty piece",
       Block("a@x", "") + "\r\n",
       {{{" a@x"}, ""}, {{}, ""}}},
      {"TAB as first character of the address", "To:\ta@x\r\n.\r\n", {{{"\ta@x"}, ""}}},
  };
  // JoinReadLines has to come first: it takes off the CR LF after the closing full stop, which
  // would otherwise add an empty piece, as the row with the extra blank line shows.
  for (auto& c : cases) EXPECT_EQ(ReadOldFormat(JoinReadLines(c.bytes)), c.pieces) << c.what;
  EXPECT_TRUE(ReadOldFormat("").empty());
}

TEST(ReadBookEntries, LaterLinesOverrideInTheOldFormat) {
  // Each piece gives one entry made of its last To: and last Subject. " b@y" replaces the first
  // address yet keeps "one", as no later Subject follows in that piece. The second piece has no
  // To: line and still gives an entry, with an empty address.
  auto entries = ReadBookEntries(
      JoinReadLines("To: A <a@x>\r\nSubject: one\r\nTo: b@y\r\n.\r\nSubject: s\r\n.\r\n"), false);
  EXPECT_EQ(entries, (std::vector<AddressEntry>{{" b@y", "one"}, {"", "s"}}));
}

TEST(Records, ExactBytesOfBothFormats) {
  std::string lst;
  AppendNewFormatRecord(lst, "A <a@x>", "friend");
  AppendNewFormatRecord(lst, "b@y", "");
  // An empty comment leaves out the TAB in the new format, while the old format writes "Subject: "
  // with its blank even then, the exact prefix its reader looks for.
  EXPECT_EQ(lst, "A <a@x>\tfriend\r\nb@y\r\n");
  EXPECT_EQ(Block("A <a@x>", ""),
            "To: A <a@x>\r\nSubject: \r\nX-MailNo: 0\r\nX-MailStatus: 0\r\n"
            "X-MailDownload: 0\r\n\r\n\r\n.\r\n");
}

class BookPathTest : public ExchangeTest {};

// The steps build on one folder: no book, the old one, both, then the new one alone. Unless the
// flag asks for the old book, Address.lst wins as soon as it exists; the files here are empty, so
// existence decides and not content.
TEST_F(BookPathTest, ChoosesTheFileAndFormat) {
  // Neither file: the old book, even though it does not exist.
  BookLocation none = AddressBookPath(folder, false);
  EXPECT_EQ(none.path, Dat());
  EXPECT_FALSE(none.newFormat);

  Put(Dat(), "");
  EXPECT_EQ(AddressBookPath(folder, false).path, Dat());

  Put(Lst(), "");
  BookLocation both = AddressBookPath(folder, false);
  EXPECT_EQ(both.path, Lst());
  EXPECT_TRUE(both.newFormat);
  BookLocation checked = AddressBookPath(folder, true);
  EXPECT_EQ(checked.path, Dat());
  EXPECT_FALSE(checked.newFormat);

  std::remove(Dat().c_str());
  // The check box counts even when it is hidden and the old book is missing.
  EXPECT_EQ(AddressBookPath(folder, true).path, Dat());
  EXPECT_EQ(AddressBookPath(folder, false).path, Lst());
}

}  // namespace
