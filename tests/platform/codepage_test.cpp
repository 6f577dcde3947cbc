// CP932 conversions.
#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, RoundTripOfJapaneseText) {
  // Each pair is checked in both directions, so it holds only text whose conversion loses nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"アドレス帳", "\x83\x41\x83\x68\x83\x8C\x83\x58\x92\xA0"},
      {"ABC", "ABC"},
      {"～", "\x81\x60"},  // full-width tilde as Windows writes it
      {"①", "\x87\x40"},   // NEC special character
      {"ｱ", "\xB1"},       // half-width katakana
      {"，", "\x81\x43"},
  };
  for (const auto& [utf8, cp] : cases) {
    EXPECT_EQ(ToCp932(utf8), cp) << utf8;
    EXPECT_EQ(FromCp932(cp), utf8) << utf8;
    // The length counts CP932 bytes, not characters: アドレス帳 has 5 characters and gives 10, the
    // half-width ｱ gives 1.
    EXPECT_EQ(Cp932Length(utf8), cp.size());
    EXPECT_TRUE(Cp932CanHold(utf8));
  }
}

TEST(Codepage, UnrepresentableAndInvalid) {
  // The literal is split because a hex escape takes in every hex digit after it, so b would join
  // \x80. The four bytes are one character and give one question mark.
  EXPECT_EQ(ToCp932("a\xF0\x9F\x98\x80"
                    "b"),
            "a?b");
  EXPECT_FALSE(Cp932CanHold("\xF0\x9F\x98\x80"));
  EXPECT_EQ(ToCp932("a\xFF"
                    "b"),
            "a?b");  // not UTF-8 at all
  EXPECT_EQ(FromCp932("a\x82\xFF"
                      "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(FromCp932("a\x82"), "a\xEF\xBF\xBD");  // lead byte at the end
  EXPECT_EQ(FromCp932(""), "");
  EXPECT_TRUE(IsCp932LeadByte(0x83));
  EXPECT_FALSE(IsCp932LeadByte(0x41));
  EXPECT_FALSE(IsCp932LeadByte(0xA0));
}

TEST(Codepage, LongText) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "日本語";
  // 20000 rounds of three characters at two bytes each make 120000.
  EXPECT_EQ(ToCp932(text).size(), 120000u);
  EXPECT_EQ(FromCp932(ToCp932(text)), text);
}
