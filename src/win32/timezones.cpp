// Zone list and the computer's own zone from ICU.
#include "win32/timezones.h"

#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string UtcOffsetLabel(int offsetMinutes) {
  // The sign is taken from offsetMinutes itself, because the hours alone can lose it: -30 gives
  // magnitude 30, hours 0 and minutes 30, so "(UTC-00:30)".
  const int magnitude = std::abs(offsetMinutes);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "(UTC%c%02d:%02d)", offsetMinutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return buffer;
}

bool ListTimeZoneIds(std::vector<std::string>& ids) {
  // Cleared before anything can fail, so a false return leaves the list empty and not holding an
  // earlier call's ids.
  ids.clear();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> all(icu::TimeZone::createTimeZoneIDEnumeration(
      UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
  if (U_FAILURE(status) || !all) return false;
  while (const icu::UnicodeString* id = all->snext(status)) {
    if (U_FAILURE(status)) {
      ids.clear();
      return false;
    }
    ids.push_back(ToUtf8(*id));
  }
  std::sort(ids.begin(), ids.end());
  return true;
}

int ZoneRawOffsetMinutes(const std::string& id) {
  // An id ICU does not know gives its unknown zone, at offset 0.
  std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
  // ICU counts in milliseconds: 32400000 for Asia/Tokyo becomes 540.
  return zone ? zone->getRawOffset() / 60000 : 0;
}

std::string ZoneDisplayText(const std::string& id, int rawOffsetMinutes,
                            const std::string& locale) {
  std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
  icu::UnicodeString display;
  // The false asks for the standard-time name even in summer, to agree with the raw offset in the
  // label. The label itself shows the caller's rawOffsetMinutes, which is not checked against the
  // zone.
  if (zone) zone->getDisplayName(false, icu::TimeZone::LONG, icu::Locale(locale.c_str()), display);
  return UtcOffsetLabel(rawOffsetMinutes) + " " + ToUtf8(display) + " (" + id + ")";
}

ZoneInfo DescribeZone(const std::string& id, const std::string& locale) {
  ZoneInfo info;
  info.id = id;
  info.rawOffsetMinutes = ZoneRawOffsetMinutes(id);
  // Needs the offset set just above, as the label is built from it.
  info.display = ZoneDisplayText(id, info.rawOffsetMinutes, locale);
  return info;
}

std::optional<int> ComputerZoneRawOffsetMinutes() {
  // Detected afresh at every call: ICU's cached default zone would not follow a change
  // of TZ or of the system's zone while the tool runs.
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (!zone) return std::nullopt;
  icu::UnicodeString id, unknown;
  zone->getID(id);
  icu::TimeZone::getUnknown().getID(unknown);
  // The unknown zone also has offset 0, so it is told apart by its id; otherwise a failed
  // detection would pass for a computer set to UTC.
  if (id == unknown) return std::nullopt;
  return zone->getRawOffset() / 60000;
}
