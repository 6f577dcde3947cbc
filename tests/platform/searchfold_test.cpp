// The search form of texts: width, letter case and kana kind fall together.
#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace {

TEST(FoldForSearch, WidthCaseAndKanaFallTogether) {
  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ＨＥＬＯ", "helo"},             // full-width Latin
      {"HeLo", "helo"},                 // letter case
      {"ﾌｫﾝﾄ", "ふぉんと"},             // half-width katakana
      {"フォント名：", "ふぉんと名:"},  // katakana; the full-width colon is NFKC's ':'
      {"ふぉんと", "ふぉんと"},         // hiragana stays
      {"ヴァ", "ゔぁ"},                 // U+30F4 and U+30A1, the ends of the shifted range
      {"ヵヶ", "ゕゖ"},                 // U+30F5, U+30F6 have hiragana too
      {"ヷヺー", "ヷヺー"},             // no hiragana for these: they stay
      {"（v0.8.4～）", "(v0.8.4~)"},    // full-width parentheses and tilde
      {"ｶﾞ", "が"},                     // a half-width voiced mark joins its kana
      {"Ⅲ", "iii"},                     // a compatibility character
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldForSearch(c.text), c.folded) << c.text;
}

TEST(FoldForSearch, QueryAndCaptionMeetInTheMiddle) {
  // The same folding on both sides finds a half-width, upper-case query in a caption.
  const std::string caption = FoldForSearch("SMTPの HELO に付加する文字列を指定  >>");
  EXPECT_NE(caption.find(FoldForSearch("ｈｅｌｏ")), std::string::npos);
  EXPECT_EQ(caption.find(FoldForSearch("helo!")), std::string::npos);
  const std::string entry = FoldForSearch("フォーカスが移っても選択状態を保持する");
  EXPECT_NE(entry.find(FoldForSearch("ふぉーかす")), std::string::npos);
  EXPECT_NE(entry.find(FoldForSearch("ﾌｫｰｶｽ")), std::string::npos);
}

TEST(FoldForSearch, InvalidBytesAreRepairedNotPassedOn) {
  EXPECT_EQ(FoldForSearch("A\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
