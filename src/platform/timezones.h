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

// Every canonical zone in zone-id order, display names in the user's locale
// (UserPictureLocale). False when the database cannot be enumerated.
bool ListTimeZones(std::vector<ZoneInfo>& zones);
// The standard offset (minutes east of UTC) of the computer's own zone, as ICU detects
// it from TZ or the system's setting at the moment of the call; nullopt when no zone can
// be determined.
std::optional<int> ComputerZoneRawOffsetMinutes();
// "(UTC+09:00)", "(UTC-03:30)".
std::string UtcOffsetLabel(int offsetMinutes);
