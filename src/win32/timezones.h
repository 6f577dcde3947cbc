// The time zone database (ICU) standing in for the registry's zone keys and GetTimeZoneInformation.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ZoneInfo {
  std::string id;            // "Asia/Tokyo"
  std::string display;       // "(UTC+09:00) 日本標準時 (Asia/Tokyo)"
  int rawOffsetMinutes = 0;  // standard offset east of UTC, daylight saving left aside
};

// Every canonical zone id in id order. False when the database cannot be enumerated.
bool ListTimeZoneIds(std::vector<std::string>& ids);
// One zone of that list: its standard offset and its display text in the given ICU locale
// (UserPictureLocale for the user's). Looking up the names loads the locale's zone names, so
// the list asks for a zone's text only when it is shown.
int ZoneRawOffsetMinutes(const std::string& id);
std::string ZoneDisplayText(const std::string& id, int rawOffsetMinutes, const std::string& locale);
ZoneInfo DescribeZone(const std::string& id, const std::string& locale);
// The standard offset (minutes east of UTC) of the computer's own zone, as ICU detects
// it from TZ or the system's setting at the moment of the call; nullopt when no zone can
// be determined.
std::optional<int> ComputerZoneRawOffsetMinutes();
// "(UTC+09:00)", "(UTC-03:30)".
std::string UtcOffsetLabel(int offsetMinutes);
