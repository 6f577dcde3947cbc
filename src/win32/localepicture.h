// Our stand-in for the Windows date and time picture formatting (GetDateFormatA / GetTimeFormatA).
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The calendar record the pictures are formatted from, in the platform's SYSTEMTIME order.
struct SystemTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;      // 1 ... 12
  std::uint16_t dayOfWeek = 0;  // 0 Sunday ... 6 Saturday; the formatter computes its own
  std::uint16_t day = 0;        // 1 ... 31
  std::uint16_t hour = 0;       // 0 ... 23
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

// The names a picture can ask for, in one locale.
struct PictureNames {
  std::array<std::string, 12> months;        // MMMM
  std::array<std::string, 12> shortMonths;   // MMM
  std::array<std::string, 7> weekdays;       // dddd, Sunday first
  std::array<std::string, 7> shortWeekdays;  // ddd
  std::string era;                           // g, gg
  std::string am, pm;                        // tt (t takes the first character)
};

// The locale the user's pictures are formatted in: the first of LC_ALL, LC_TIME and LANG
// that is set, without its encoding and modifier ("en_US.UTF-8" -> "en_US"); "ja_JP" when
// that is C or POSIX or nothing is set.
std::string UserPictureLocale();

// Names of a locale from ICU. Japanese abbreviated months are the bare digits 1 ... 12,
// as the Windows formatter writes them.
PictureNames LoadPictureNames(const std::string& locale);

// The picture formatted with the names: date tokens only (time letters are copied as
// they are) or time tokens only. The result is "" when the date is not a valid calendar
// date, when the picture formats to nothing, or when the result does not fit the
// formatter's buffer of 255 bytes of CP932 with its closing zero. Characters CP932
// cannot hold come back as '?', as they do through the ANSI interface.
std::string FormatDatePicture(const SystemTime& time, const std::string& picture,
                              const PictureNames& names);
std::string FormatTimePicture(const SystemTime& time, const std::string& picture,
                              const PictureNames& names);

// The same in the user's locale (UserPictureLocale), read afresh at each call.
std::string FormatDatePicture(const SystemTime& time, const std::string& picture);
std::string FormatTimePicture(const SystemTime& time, const std::string& picture);
