// The Windows date and time picture formatter: tokens, literals, limits and the user's locale.
#include "win32/localepicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Compares date and time pictures, formatted for three fixed moments, with the exact text
// expected. Most tests hand a table of picture, moment and result to CheckDates or CheckTimes,
// which load the names of a given locale and so do not depend on the environment. The limit and
// calendar tests call the formatters directly with the Japanese names. The last tests do read the
// environment: a LocaleEnv sets the process-wide variables and has to stay alive while
// UserPictureLocale or a formatter called without names runs.
SystemTime At(std::uint16_t y, std::uint16_t mo, std::uint16_t d, std::uint16_t h, std::uint16_t mi,
              std::uint16_t s) {
  SystemTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.dayOfWeek = 6;  // deliberately wrong: the formatter takes the weekday from the date
  return t;
}

// Thursday morning, a Sunday just after midnight, a Tuesday late evening.
const SystemTime kThursday = At(2026, 3, 5, 9, 7, 3);
// Year 2000 and hour 0 are edge values: yy has to keep both zeros, and the 12-hour h shows 12
// rather than 0.
const SystemTime kSunday = At(2000, 1, 2, 0, 30, 0);
// Month and day have two digits here, so M and d must not cut them; hour 23 becomes 11 in the
// 12-hour form.
const SystemTime kTuesday = At(2024, 12, 31, 23, 5, 9);

// The formatters return std::string, so EXPECT_EQ compares expected by content and not by pointer.
struct Case {
  const char* picture;
  SystemTime time;
  const char* expected;
};

void CheckDates(const std::string& locale, const std::vector<Case>& cases) {
  const PictureNames names = LoadPictureNames(locale);
  for (const Case& c : cases)
    EXPECT_EQ(FormatDatePicture(c.time, c.picture, names), c.expected)
        << locale << " date picture [" << c.picture << "]";
}

void CheckTimes(const std::string& locale, const std::vector<Case>& cases) {
  const PictureNames names = LoadPictureNames(locale);
  for (const Case& c : cases)
    EXPECT_EQ(FormatTimePicture(c.time, c.picture, names), c.expected)
        << locale << " time picture [" << c.picture << "]";
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
 public:
  // An empty optional unsets the variable, while an empty string sets it to nothing. The locale
  // table uses both.
  LocaleEnv(const std::optional<std::string>& all, const std::optional<std::string>& time,
            const std::optional<std::string>& lang) {
    Set("LC_ALL", all);
    Set("LC_TIME", time);
    Set("LANG", lang);
  }
  // Each name is saved once, so the order of restoring does not matter.
  ~LocaleEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    // The old value is copied into saved_ before setenv runs, because the pointer from getenv may
    // not outlive a change to the variable.
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // No value means the variable did not exist, so the destructor removes it instead of leaving it
  // empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// A run of one letter is one token, and a run longer than the longest form acts like that form:
// yyyyy as yyyy, MMMMM as MMMM, ddddd as dddd. A single y gives just the last digit of the year, 6
// for 2026. The short Japanese month name is the bare number, so MMM gives 3 where MMMM gives 3月.
TEST(LocalePicture, JapaneseDateTokens) {
  CheckDates("ja_JP", {
                          {"yyyy/MM/dd", kThursday, "2026/03/05"},
                          {"yyyy", kSunday, "2000"},
                          {"yyyyy", kThursday, "2026"},
                          {"yy", kThursday, "26"},
                          {"yy", kSunday, "00"},
                          {"y", kThursday, "6"},
                          {"M", kThursday, "3"},
                          {"MM", kThursday, "03"},
                          {"MMM", kThursday, "3"},
                          {"MMM", kTuesday, "12"},
                          {"MMMM", kThursday, "3月"},
                          {"MMMMM", kTuesday, "12月"},
                          {"d", kThursday, "5"},
                          {"dd", kThursday, "05"},
                          {"dd", kTuesday, "31"},
                          {"ddd", kThursday, "木"},
                          {"ddd", kSunday, "日"},
                          {"dddd", kThursday, "木曜日"},
                          {"ddddd", kTuesday, "火曜日"},
                          {"gg", kThursday, "西暦"},
                          {"g", kThursday, "西暦"},
                          {"ggg", kThursday, "西暦"},
                          {"gg yyyy'年'M'月'd'日'(ddd)", kThursday, "西暦 2026年3月5日(木)"},
                          {"yyyy年M月d日", kThursday, "2026年3月5日"},
                      });
}

// Here MMM and MMMM differ as Dec and December, unlike the Japanese pair of number and number with
// 月.
TEST(LocalePicture, EnglishDateTokens) {
  CheckDates("en_US", {
                          {"dddd, MMMM d, yyyy", kThursday, "Thursday, March 5, 2026"},
                          {"ddd MMM dd yy", kSunday, "Sun Jan 02 00"},
                          {"MMMM", kTuesday, "December"},
                          {"MMM", kTuesday, "Dec"},
                          {"M/d/y", kTuesday, "12/31/4"},
                          {"gg", kThursday, "AD"},
                      });
}

// The 12-hour forms map 0 to 12 and 23 to 11. A single t takes the first character of the marker,
// not its first byte; both Japanese markers begin with 午, so t cannot tell morning from evening
// there.
TEST(LocalePicture, JapaneseTimeTokens) {
  CheckTimes("ja_JP", {
                          {"HH:mm:ss", kThursday, "09:07:03"},
                          {"H:m:s", kThursday, "9:7:3"},
                          {"HH", kSunday, "00"},
                          {"HHH", kTuesday, "23"},
                          {"hh", kSunday, "12"},
                          {"h", kSunday, "12"},
                          {"h", kTuesday, "11"},
                          {"hh", kThursday, "09"},
                          {"hhh", kThursday, "09"},
                          {"mm", kTuesday, "05"},
                          {"m", kTuesday, "5"},
                          {"ss", kTuesday, "09"},
                          {"s", kTuesday, "9"},
                          {"tt", kThursday, "午前"},
                          {"tt", kTuesday, "午後"},
                          {"t", kThursday, "午"},
                          {"t", kTuesday, "午"},
                          {"tt h時m分", kTuesday, "午後 11時5分"},
                          {"HH:mm tt", kTuesday, "23:05 午後"},
                      });
}

// The marker depends on the hour alone, not on which hour form stands beside it: H t at 23 gives
// 23 P.
TEST(LocalePicture, EnglishTimeTokens) {
  CheckTimes("en_US", {
                          {"h:mm:ss tt", kThursday, "9:07:03 AM"},
                          {"hh:mm tt", kTuesday, "11:05 PM"},
                          {"h t", kSunday, "12 A"},
                          {"H t", kTuesday, "23 P"},
                      });
}

// Outside quotes a pair of quotes yields nothing, so d''d gives 55. Inside quotes a pair yields
// one quote: in '''' the outer two open and close, and the middle two become the result. A quote
// left open runs to the end of the picture.
TEST(LocalePicture, LiteralsAndOtherCharacters) {
  // No row yields a month, weekday, era or day-half name, so the same results must hold in both
  // locales.
  const std::vector<Case> common = {
      {"'yyyy'", kThursday, "yyyy"}, {"'it''s' d", kThursday, "it's 5"},
      {"d''d", kThursday, "55"},     {"''", kThursday, ""},
      {"''''", kThursday, "'"},      {"'unterminated d", kThursday, "unterminated d"},
      {"d 'x", kThursday, "5 x"},    {"@ 1-2, .#", kThursday, "@ 1-2, .#"},
      {"[d]", kThursday, "[5]"},
  };
  CheckDates("ja_JP", common);
  CheckDates("en_US", common);
  CheckTimes("ja_JP", {{"'HH' HH", kThursday, "HH 09"}, {"'tt''s' tt", kTuesday, "tt's 午後"}});
}

// Each formatter replaces just its own letters: the date side turns yyyy HH into 2026 HH, the time
// side turns dd HH into dd 09.
TEST(LocalePicture, LettersOfTheOtherKindAreCopied) {
  CheckDates("ja_JP",
             {{"hh:mm:ss tt", kThursday, "hh:mm:ss tt"}, {"yyyy HH", kThursday, "2026 HH"}});
  CheckTimes("ja_JP",
             {{"yyyy/MM/dd gg", kThursday, "yyyy/MM/dd gg"}, {"dd HH", kThursday, "dd 09"}});
}

// An empty string is both the result of an empty picture and the sign of failure, so a caller
// cannot tell the two apart from the result.
TEST(LocalePicture, EmptyPictureAndBufferLimit) {
  const PictureNames ja = LoadPictureNames("ja_JP");
  EXPECT_EQ(FormatDatePicture(kThursday, "", ja), "");
  EXPECT_EQ(FormatTimePicture(kThursday, "", ja), "");

  // 254 bytes plus the closing zero fill the 255-byte buffer exactly; one more fails.
  EXPECT_EQ(FormatDatePicture(kThursday, std::string(254, 'x'), ja), std::string(254, 'x'));
  EXPECT_EQ(FormatDatePicture(kThursday, std::string(255, 'x'), ja), "");
  // Counted in CP932 bytes: 127 two-byte characters fit, 128 do not.
  std::string fits, tooLong;
  // In UTF-8 these 127 characters take 381 bytes, so a limit counted on the UTF-8 text would
  // wrongly refuse them; in CP932 they take 254.
  for (int i = 0; i < 127; ++i) fits += "年";
  tooLong = fits + "年";
  EXPECT_EQ(FormatDatePicture(kThursday, fits, ja), fits);
  EXPECT_EQ(FormatDatePicture(kThursday, tooLong, ja), "");
  // Names count too: 43 weekday names of 6 bytes and their blanks are 301 bytes.
  std::string names;
  // The picture itself is just 215 bytes long, so it is the size of the result that makes it fail.
  for (int i = 0; i < 43; ++i) names += "dddd ";
  EXPECT_EQ(FormatDatePicture(kThursday, names, ja), "");

  // A picture of exactly 255 characters is formatted; a longer one is formatted too.
  const std::string picture255 = "'" + std::string(250, 'x') + "' dd";
  // Two quotes, 250 letters, a blank and dd make 255; the result loses the quotes and has 253
  // bytes.
  ASSERT_EQ(picture255.size(), 255u);
  EXPECT_EQ(FormatDatePicture(kThursday, picture255, ja), std::string(250, 'x') + " 05");
  // All 300 letters form one year token with a four-byte result, which shows that the limit
  // applies to the output and not to the picture.
  EXPECT_EQ(FormatDatePicture(kThursday, std::string(300, 'y'), ja), "2026");
}

// The whole date is checked even if the picture asks for the year alone: month 13 and 29 February
// 2025 both fail, while the leap day of 2024 passes.
TEST(LocalePicture, InvalidCalendarValuesGiveEmpty) {
  const PictureNames ja = LoadPictureNames("ja_JP");
  EXPECT_EQ(FormatDatePicture(At(2026, 13, 1, 0, 0, 0), "yyyy", ja), "");
  EXPECT_EQ(FormatDatePicture(At(2025, 2, 29, 0, 0, 0), "yyyy", ja), "");
  EXPECT_EQ(FormatDatePicture(At(2024, 2, 29, 0, 0, 0), "ddd", ja), "木");
  EXPECT_EQ(FormatTimePicture(At(2026, 1, 1, 24, 0, 0), "HH", ja), "");
}

// The character is four bytes in UTF-8 but gives a single question mark, not one for each byte.
TEST(LocalePicture, CharactersOutsideCp932ComeBackAsQuestionMarks) {
  const PictureNames ja = LoadPictureNames("ja_JP");
  EXPECT_EQ(FormatDatePicture(kThursday, "d \xF0\x9F\x98\x80", ja), "5 ?");
}

// LC_ALL goes before LC_TIME, and LC_TIME before LANG; the first one that is set and not empty
// decides. Whatever follows a dot or an at sign is cut off. C and POSIX mean Japanese and do not
// pass the choice on, so POSIX in LC_ALL wins over en_US in the other two.
TEST(LocalePicture, UserLocaleFromTheEnvironment) {
  struct EnvCase {
    std::optional<std::string> all, time, lang;
    const char* expected;
  };
  const EnvCase cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "ja_JP"},
      {std::nullopt, std::nullopt, "C", "ja_JP"},
      {std::nullopt, std::nullopt, "C.UTF-8", "ja_JP"},
      {"POSIX", "en_US.UTF-8", "en_US.UTF-8", "ja_JP"},
      {std::nullopt, std::nullopt, "en_US.UTF-8", "en_US"},
      {"", "de_DE@euro", "en_US.UTF-8", "de_DE"},
      {"fr_FR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "fr_FR"},
      {std::nullopt, "ja_JP.eucJP", "en_US", "ja_JP"},
  };
  for (const EnvCase& c : cases) {
    // Built anew for each row and destroyed at the end of it, so no row sees the variables of the
    // one before.
    LocaleEnv env(c.all, c.time, c.lang);
    EXPECT_EQ(UserPictureLocale(), c.expected)
        << c.all.value_or("-") << " " << c.time.value_or("-") << " " << c.lang.value_or("-");
  }
}

TEST(LocalePicture, UserLocaleNamesFollowTheEnvironment) {
  {
    LocaleEnv env("C", std::nullopt, std::nullopt);
    EXPECT_EQ(FormatDatePicture(kThursday, "MMMM dddd"), "3月 木曜日");
    EXPECT_EQ(FormatTimePicture(kThursday, "tt"), "午前");
  }
  {
    // LC_ALL has to be unset here, since a value in it would hide LC_TIME.
    LocaleEnv env(std::nullopt, "en_US.UTF-8", std::nullopt);
    EXPECT_EQ(FormatDatePicture(kThursday, "MMMM dddd"), "March Thursday");
    EXPECT_EQ(FormatTimePicture(kThursday, "tt"), "AM");
  }
}

TEST(LocalePicture, UnknownLocaleTakesTheJapaneseNames) {
  const PictureNames names = LoadPictureNames("xx_YY");
  // The indexes fix the order of the lists: months start with January at 0, and weekdays start
  // with Sunday at 0, which puts Saturday at 6.
  EXPECT_EQ(names.months[0], "1月");
  EXPECT_EQ(names.shortMonths[11], "12");
  EXPECT_EQ(names.weekdays[6], "土曜日");
  EXPECT_EQ(names.am, "午前");
  // A language ICU knows keeps its own names.
  EXPECT_EQ(LoadPictureNames("de_DE").months[2], "März");
  EXPECT_EQ(LoadPictureNames("en_GB").shortWeekdays[0], "Sun");
}
