// Encoding detection of imported files and the fitting of UTF-8 contacts into CP932.
#include "addressbook/textencoding.h"

#include <gtest/gtest.h>

#include "addressbook/cp932fit.h"
#include "platform/codepage.h"

namespace {

// Each case runs one byte string through detection, the display name and decoding. The detection
// result is handed whole to DecodeToUtf8, and the expected text leaves the mark out, so decoding
// has to drop it.
TEST(TextEncodingTest, DetectsAndDecodes) {
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    const char* displayName;
    std::string utf8;
  };
  // A mark settles the encoding even when invalid bytes follow: a, FF after the UTF-8 mark stays
  // UTF-8 and FF becomes U+FFFD. Without a mark, one malformed sequence sends the whole text to
  // CP932, where C0 AF reads as two half-width katakana. The last literal is split after BF
  // because a following "a" would be taken as another hex digit of the escape.
  const std::vector<Case> cases = {
      {"UTF-8 mark", "\xEF\xBB\xBF名前", TextEncoding::Utf8WithBom, "UTF-8 (BOM)", "名前"},
      {"UTF-16 LE mark", std::string("\xFF\xFE\x0D\x54\x4D\x52", 6), TextEncoding::Utf16Le,
       "UTF-16 LE", "名前"},
      {"UTF-16 BE mark", std::string("\xFE\xFF\x54\x0D\x52\x4D", 6), TextEncoding::Utf16Be,
       "UTF-16 BE", "名前"},
      {"UTF-8 without mark", "名前,a", TextEncoding::Utf8, "UTF-8", "名前,a"},
      {"ASCII", "Name,E-mail", TextEncoding::Utf8, "UTF-8", "Name,E-mail"},
      {"empty", "", TextEncoding::Utf8, "UTF-8", ""},
      {"CP932", ToCp932("表示名,ソ"), TextEncoding::Cp932, "Shift_JIS (CP932)", "表示名,ソ"},
      {"overlong slash is not UTF-8", "\xC0\xAF", TextEncoding::Cp932, "Shift_JIS (CP932)", "ﾀｯ"},
      {"surrogate is not UTF-8", "\xED\xA0\x80", TextEncoding::Cp932, "Shift_JIS (CP932)",
       FromCp932("\xED\xA0\x80")},
      {"cut sequence is not UTF-8", "\xE5\x90", TextEncoding::Cp932, "Shift_JIS (CP932)",
       FromCp932("\xE5\x90")},
      {"beyond U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", TextEncoding::Cp932, "Shift_JIS (CP932)",
       FromCp932("\xF4\x90\x80\x80")},
      {"UTF-8 mark, invalid after it",
       "\xEF\xBB\xBF"
       "a\xFF",
       TextEncoding::Utf8WithBom, "UTF-8 (BOM)", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    DetectedEncoding detected = DetectTextEncoding(c.bytes);
    EXPECT_EQ(detected.encoding, c.encoding) << c.what;
    EXPECT_EQ(EncodingDisplayName(detected.encoding), c.displayName) << c.what;
    EXPECT_EQ(DecodeToUtf8(c.bytes, detected), c.utf8) << c.what;
  }
}

TEST(TextEncodingTest, ImportDetectionAddsUnmarkedUtf16AndCp1252) {
  struct Case {
    const char* what;
    std::string bytes;
    bool cut;
    TextEncoding encoding;
  };
  // The explicit lengths keep the NUL bytes, at which a plain literal would end. In Müller, FC is
  // a CP932 lead byte, but its pair with "l" is undefined; in "Zo\xEB," the comma cannot be a
  // trail byte. Three bytes of the four in 名前 end on a lead byte, which is excused only when cut
  // says the sample stops mid-text.
  const Case cases[] = {
      {"UTF-16 LE", std::string("N\0a\0,\0\x0D\x54", 8), false, TextEncoding::Utf16Le},
      {"UTF-16 BE", std::string("\0N\0a\0,\x54\x0D", 8), false, TextEncoding::Utf16Be},
      {"a stray NUL is no UTF-16", std::string("Name,Mail\0,x,y", 15), false, TextEncoding::Utf8},
      {"CP932", ToCp932("表示名,ソ,ｱ"), false, TextEncoding::Cp932},
      {"a pair CP932 leaves undefined", "M\xFCller", false, TextEncoding::Cp1252},
      {"a byte CP932 has no use for", "Zo\xEB,", false, TextEncoding::Cp1252},
      {"a lead byte at a cut", ToCp932("名前").substr(0, 3), true, TextEncoding::Cp932},
      {"a lead byte at the end", ToCp932("名前").substr(0, 3), false, TextEncoding::Cp1252},
      {"a mark decides", "\xEF\xBB\xBFM\xFC", false, TextEncoding::Utf8WithBom},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectImportEncoding(c.bytes, c.cut).encoding, c.encoding) << c.what;
  // Here the encoding is given by hand, so only the decoder is under test: 93 and 94 are curly
  // quotes in code page 1252, not control characters.
  EXPECT_EQ(DecodeToUtf8("J\xFCrgen \x93x\x94", {TextEncoding::Cp1252, 0}), "Jürgen “x”");
  EXPECT_EQ(DecodeToUtf8("\xC6\xFC\xCB\xDC", {TextEncoding::EucJp, 0}), "日本");
}

TEST(Cp932FitTest, KeepsWhatFitsAndNormalisesTheRest) {
  struct Case {
    std::string utf8;
    std::string cp932Utf8;  // the result, read back as UTF-8
    bool changed;
  };
  // The changed flag stays false where the code page maps a character itself, as with the wave
  // dash, though it reads back as another one. What has no fallback costs one question mark per
  // character: five for the Hebrew word, one for the emoji.
  const std::vector<Case> cases = {
      {"山田 太郎 ＡＢＣ ｱｲｳ ①㈱", "山田 太郎 ＡＢＣ ｱｲｳ ①㈱", false},
      {"", "", false},
      {"ℌello ﬁle", "Hello file", true},   // letterlike symbol, ligature
      {"カ\xE3\x82\x99ス", "ガス", true},  // combining voiced mark joins its base
      {"髙橋 Ⅹ №", "髙橋 Ⅹ №", false},     // CP932's own extensions
      {"〜", "～", false},                 // the code page's own mapping
      {"Ⅻ", "XII", true},
      {"Zoë Müller", "Zoe Muller", true},  // accents removed
      {"Grüße", "Grusse", true},
      {"Ørsted Łódź Æsir", "Orsted Lodz AEsir", true},
      {"„Hallo“ ‚x‘ «y» – a — b − c", "“Hallo“ ‘x‘ ≪y≫ ‐ a ― b － c", true},
      {"ガ\u00E9", "ガe", true},   // the kana before it keeps its voiced mark
      {"Ελλάδα", "Ελλαδα", true},  // CP932 holds Greek letters, not their accents
      {"עברית", "?????", true},    // nothing to fit it to
      {"😀 mail", "? mail", true},  // nothing to normalise to
      {"²", "2", true},
  };
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
  EXPECT_EQ(FitToCp932(ascii).text, ToCp932(ascii));  // its quick path is the code page's own
  for (const Case& c : cases) {
    Cp932Fit fit = FitToCp932(c.utf8);
    // The result is CP932 bytes, so it is decoded before comparing; characters that CP932 holds
    // under two codes are therefore not told apart here.
    EXPECT_EQ(FromCp932(fit.text), c.cp932Utf8) << c.utf8;
    EXPECT_EQ(fit.changed, c.changed) << c.utf8;
  }
}

}  // namespace
