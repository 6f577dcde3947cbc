// The key comparison of two versions of a profile file.
#include "history/keydiff.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

// Compares pairs of profile texts by flattening the list from CompareProfiles into one string and
// matching it with a literal. Describe keeps the order it is given, so a wrong order or one change
// too many fails just like a wrong value. A change of B in section G from 2 to 3 reads "~G/B(2>3)
// ", with the space at the end.
std::string Describe(const std::vector<KeyChange>& changes) {
  std::string out;
  for (const KeyChange& c : changes) {
    const char* kind = c.kind == KeyChange::Kind::Changed ? "~"
                       : c.kind == KeyChange::Kind::Added ? "+"
                                                          : "-";
    out += std::string(kind) + c.section + "/" + c.key + "(" + c.before + ">" + c.after + ") ";
  }
  return out;
}

TEST(CompareProfiles, ListsExactlyTheKeysThatReadsSeeChanged) {
  struct Case {
    const char* name;
    std::string before, after, expected;
  };
  // A section without keys is reported as one change with an empty key. In the CP932 case the
  // second byte of both ソ and 表 is 0x5c, the ASCII backslash, so handling single bytes would go
  // wrong there. In the last case Z exists in after alone and therefore comes last, although its
  // section stands first there.
  const Case cases[] = {
      {"same bytes", "[G]\r\nA=1\r\n", "[G]\r\nA=1\r\n", ""},
      {"a value", "[G]\r\nA=1\r\nB=2\r\n", "[G]\r\nA=1\r\nB=3\r\n", "~G/B(2>3) "},
      {"a key added and one removed", "[G]\r\nA=1\r\nB=2\r\n", "[G]\r\nB=2\r\nC=\r\n",
       "-G/A(1>) +G/C(>) "},
      {"an empty value is not a missing key", "[G]\r\nA=\r\n", "[G]\r\n", "-G/A(>) "},
      {"names without regard to ASCII case", "[General]\r\nFontSize=9\r\n",
       "[GENERAL]\r\nfontsize=9\r\n", ""},
      {"value case counts", "[G]\r\nA=abc\r\n", "[G]\r\nA=ABC\r\n", "~G/A(abc>ABC) "},
      {"spacing, quotes, comments and line ends alone", "[G]\r\nA=1\r\n;note\r\nB=x\r\n",
       "[G]\n  A = 1 \n B=\"x\"\n", ""},
      {"only the first of two equal keys counts", "[G]\r\nA=1\r\nA=2\r\n", "[G]\r\nA=1\r\nA=3\r\n",
       ""},
      {"only the first of two equal sections counts", "[G]\r\nA=1\r\n[H]\r\n[G]\r\nB=1\r\n",
       "[G]\r\nA=1\r\n[H]\r\n[G]\r\nB=2\r\n", ""},
      {"a section with its keys", "[G]\r\nA=1\r\n", "[G]\r\nA=1\r\n[Mail1]\r\nReplyTo=r\r\n",
       "+Mail1/ReplyTo(>r) "},
      {"a section without keys", "[G]\r\n[Empty]\r\n", "[G]\r\n", "-Empty/(>) "},
      {"lines before the first section are no keys", "A=1\r\n[G]\r\n", "A=2\r\n[G]\r\n", ""},
      {"CP932 names and values become UTF-8", "[G]\r\n\x83\x5c=\x95\x5c\r\n",
       "[G]\r\n\x83\x5c=\x82\xa0\r\n", "~G/ソ(表>あ) "},
      {"keys of sections in before's order, then after's new ones", "[B]\r\nY=1\r\n[A]\r\nX=1\r\n",
       "[A]\r\nX=2\r\nZ=1\r\n[B]\r\nY=2\r\n", "~B/Y(1>2) ~A/X(1>2) +A/Z(>1) "},
  };
  for (const Case& c : cases) {
    // Puts the case's name into a failure message; EXPECT then lets the remaining cases run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(CompareProfiles(c.before, c.after)), c.expected);
  }
}

}  // namespace
