// The shared string helpers and the CP932 character rule.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace {

using Views = std::vector<std::string_view>;

TEST(Text, SplitKeepsEmptyPiecesAndSplitCrLfHasNoLineForNothing) {
  EXPECT_EQ(Split("a||b", "|"), (Views{"a", "", "b"}));
  EXPECT_EQ(Split("", "|"), (Views{""}));
  EXPECT_EQ(Split("a|", "|"), (Views{"a", ""}));
  EXPECT_EQ(SplitCrLf(""), Views{});
  EXPECT_EQ(SplitCrLf("a\r\nb"), (Views{"a", "b"}));
  EXPECT_EQ(SplitCrLf("a\r\n"), (Views{"a", ""}));
  // A lone CR or LF stays inside its line.
  EXPECT_EQ(SplitCrLf("a\rb\nc\r\n\r\nd"), (Views{"a\rb\nc", "", "d"}));
}

TEST(Text, ReplaceAllGoesLeftToRightAndNeverIntoAReplacement) {
  EXPECT_EQ(ReplaceAll("a\\\\nb", "\\\\", "\\"), "a\\nb");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

TEST(Text, TrimSpacesLeavesTabsAndTrimBlanksTakesThem) {
  EXPECT_EQ(TrimSpaces("  a b \t "), "a b \t");
  EXPECT_EQ(TrimBlanks(" \ta b \t "), "a b");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimBlanks("\t"), "");
}

std::vector<std::string> Characters(std::string_view bytes) {
  std::vector<std::string> out;
  for (std::string_view ch : Cp932Chars(bytes)) out.emplace_back(ch);
  return out;
}

TEST(Cp932Chars, ALeadByteTakesOnlyATrailByte) {
  // ア (83 41), ソ (83 5C: its trail byte is a backslash), a stray lead byte before "=" and
  // one at the very end.
  EXPECT_EQ(Characters("\x83\x41"
                       "\x83\x5C"
                       "a\x83="
                       "\x83"),
            (std::vector<std::string>{"\x83\x41", "\x83\x5C", "a", "\x83", "=", "\x83"}));
  // A lead byte followed by a byte above the trail range stands alone.
  EXPECT_EQ(Characters("\x81\xFD"), (std::vector<std::string>{"\x81", "\xFD"}));
  EXPECT_TRUE(Characters("").empty());
  // The converter counts characters by the same rule: one replacement per stray lead byte.
  EXPECT_EQ(FromCp932("\x83="), "\xEF\xBF\xBD=");
}

TEST(Cp932Chars, FindSkipsTrailBytes) {
  EXPECT_EQ(FindCp932Char("\x83\x5C\\", '\\'), 2u);
  EXPECT_EQ(FindCp932Char("\x83\x5C", '\\'), std::string_view::npos);
  EXPECT_EQ(FindCp932Char("a=b=c", '=', 2), 3u);
  EXPECT_EQ(FindCp932Char("\x83=", '='), 1u);
}

}  // namespace
