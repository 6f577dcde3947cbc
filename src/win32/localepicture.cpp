// Windows date and time pictures formatted with locale names from ICU.
#include "win32/localepicture.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/codepage.h"

namespace {

// The formatter's buffer: 255 bytes of CP932, the closing zero included.
constexpr std::size_t kMaxResultBytes = 254;

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

template <std::size_t N>
void CopyNames(std::array<std::string, N>& target, const icu::UnicodeString* names, int32_t count,
               int32_t first) {
  for (std::size_t i = 0; i < N; ++i) {
    const int32_t k = first + static_cast<int32_t>(i);
    if (names && k < count) target[i] = ToUtf8(names[k]);
  }
}

// The first character of a UTF-8 text (the "t" marker).
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return {};
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  return text.substr(0, std::min(length, text.size()));
}

// The Gregorian calendar repeats every 400 years, weekdays included (146,097 days are whole
// weeks), so every year a SystemTime can hold maps to one std::chrono::year can.
std::chrono::year_month_day CalendarDate(const SystemTime& t) {
  return {std::chrono::year{2000 + t.year % 400}, std::chrono::month{t.month},
          std::chrono::day{t.day}};
}

bool IsValidDate(const SystemTime& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && CalendarDate(t).ok();
}

bool IsValidTime(const SystemTime& t) {
  return t.hour < 24 && t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

// 0 Sunday ... 6 Saturday, from the date itself as the Windows formatter does.
std::size_t DayOfWeek(const SystemTime& t) {
  return std::chrono::weekday{std::chrono::sys_days{CalendarDate(t)}}.c_encoding();
}

std::string Number(int value, bool twoDigits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", value);
  return buffer;
}

enum class PictureKind { Date, Time };

bool IsTokenLetter(PictureKind kind, char c) {
  if (kind == PictureKind::Date) return c == 'd' || c == 'M' || c == 'y' || c == 'g';
  return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

std::string Token(char letter, std::size_t count, const SystemTime& t, const PictureNames& names) {
  switch (letter) {
    case 'd':
      if (count >= 4) return names.weekdays[DayOfWeek(t)];
      if (count == 3) return names.shortWeekdays[DayOfWeek(t)];
      return Number(t.day, count == 2);
    case 'M':
      if (count >= 4) return names.months[t.month - 1];
      if (count == 3) return names.shortMonths[t.month - 1];
      return Number(t.month, count == 2);
    case 'y':
      if (count >= 4) return Number(t.year, false);
      if (count == 1) return Number(t.year % 10, false);
      return Number(t.year % 100, true);
    case 'g':
      return names.era;
    case 'h': {
      const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
      return Number(hour12, count >= 2);
    }
    case 'H':
      return Number(t.hour, count >= 2);
    case 'm':
      return Number(t.minute, count >= 2);
    case 's':
      return Number(t.second, count >= 2);
    case 't': {
      const std::string& marker = t.hour < 12 ? names.am : names.pm;
      return count == 1 ? FirstCharacter(marker) : marker;
    }
  }
  return {};
}

std::string FormatPicture(PictureKind kind, const SystemTime& time, const std::string& picture,
                          const PictureNames& names) {
  if (picture.empty()) return {};
  if (kind == PictureKind::Date ? !IsValidDate(time) : !IsValidTime(time)) return {};
  std::string out;
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text is literal; a doubled apostrophe inside stands for one, and an
      // unterminated quote runs to the end of the picture.
      ++i;
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    if (IsTokenLetter(kind, c)) {
      std::size_t count = 1;
      while (i + count < picture.size() && picture[i + count] == c) ++count;
      out += Token(c, count, time, names);
      i += count;
      continue;
    }
    out += c;
    ++i;
  }
  // The text passes through the ANSI code page on its way out, and must fit its buffer.
  const std::string bytes = ToCp932(out);
  if (bytes.empty() || bytes.size() > kMaxResultBytes) return {};
  return FromCp932(bytes);
}

const PictureNames& UserNames() {
  // The locale can change between calls (the regional settings tool); the names are
  // loaded again only when it does.
  static std::mutex mutex;
  static std::string cachedLocale;
  static PictureNames cachedNames;
  static bool loaded = false;
  std::lock_guard<std::mutex> lock(mutex);
  const std::string locale = UserPictureLocale();
  if (!loaded || locale != cachedLocale) {
    cachedNames = LoadPictureNames(locale);
    cachedLocale = locale;
    loaded = true;
  }
  return cachedNames;
}

}  // namespace

std::string UserPictureLocale() {
  std::string value;
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      value = v;
      break;
    }
  }
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return "ja_JP";
  return value;
}

PictureNames LoadPictureNames(const std::string& locale) {
  PictureNames names;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale icuLocale(locale.c_str());
  icu::DateFormatSymbols symbols(icuLocale, status);
  // A locale ICU has no data for comes back as its default locale's (or the root's)
  // data; such a language is formatted in the tool's home locale instead.
  UErrorCode actualStatus = U_ZERO_ERROR;
  const icu::Locale actual = symbols.getLocale(ULOC_ACTUAL_LOCALE, actualStatus);
  if (U_FAILURE(status) || U_FAILURE(actualStatus) ||
      std::strcmp(actual.getLanguage(), icuLocale.getLanguage()) != 0) {
    status = U_ZERO_ERROR;
    symbols = icu::DateFormatSymbols(icu::Locale("ja_JP"), status);
    icuLocale = icu::Locale("ja_JP");
  }
  if (U_FAILURE(status)) return names;
  using S = icu::DateFormatSymbols;
  int32_t count = 0;
  const icu::UnicodeString* list = symbols.getMonths(count, S::FORMAT, S::WIDE);
  CopyNames(names.months, list, count, 0);
  list = symbols.getMonths(count, S::FORMAT, S::ABBREVIATED);
  CopyNames(names.shortMonths, list, count, 0);
  // ICU's weekday arrays start at index 1 (UCAL_SUNDAY).
  list = symbols.getWeekdays(count, S::FORMAT, S::WIDE);
  CopyNames(names.weekdays, list, count, 1);
  list = symbols.getWeekdays(count, S::FORMAT, S::ABBREVIATED);
  CopyNames(names.shortWeekdays, list, count, 1);
  const icu::UnicodeString* eras = symbols.getEras(count);
  if (eras && count > 1) names.era = ToUtf8(eras[1]);
  const icu::UnicodeString* markers = symbols.getAmPmStrings(count);
  if (markers && count > 1) {
    names.am = ToUtf8(markers[0]);
    names.pm = ToUtf8(markers[1]);
  }
  // The Windows formatter writes the Japanese abbreviated month as its bare number.
  if (std::string(icuLocale.getLanguage()) == "ja") {
    for (std::size_t m = 0; m < names.shortMonths.size(); ++m)
      names.shortMonths[m] = std::to_string(m + 1);
  }
  return names;
}

std::string FormatDatePicture(const SystemTime& time, const std::string& picture,
                              const PictureNames& names) {
  return FormatPicture(PictureKind::Date, time, picture, names);
}

std::string FormatTimePicture(const SystemTime& time, const std::string& picture,
                              const PictureNames& names) {
  return FormatPicture(PictureKind::Time, time, picture, names);
}

std::string FormatDatePicture(const SystemTime& time, const std::string& picture) {
  return FormatDatePicture(time, picture, UserNames());
}

std::string FormatTimePicture(const SystemTime& time, const std::string& picture) {
  return FormatTimePicture(time, picture, UserNames());
}
