// Zone list and the computer's own zone from ICU.
#include "platform/timezones.h"

#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/localepicture.h"

namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string UtcOffsetLabel(int offsetMinutes) {
  // The sign is written apart from the digits because integer division would lose it for offsets
  // under an hour: -30 gives magnitude 30 and "(UTC-00:30)", though its hours are 0.
  const int magnitude = std::abs(offsetMinutes);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "(UTC%c%02d:%02d)", offsetMinutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return buffer;
}

bool ListTimeZones(std::vector<ZoneInfo>& zones) {
  zones.clear();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createTimeZoneIDEnumeration(
      UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
  if (U_FAILURE(status) || !ids) return false;
  const icu::Locale locale(UserPictureLocale().c_str());
  std::vector<std::string> names;
  // The enumeration owns the string it returns and may reuse it at the next call, so each id is
  // copied out at once.
  while (const icu::UnicodeString* id = ids->snext(status)) {
    if (U_FAILURE(status)) return false;
    names.push_back(ToUtf8(*id));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (!zone) continue;
    ZoneInfo info;
    info.id = name;
    // ICU counts in milliseconds: 32400000 / 60000 gives 540 minutes, shown as +09:00.
    info.rawOffsetMinutes = zone->getRawOffset() / 60000;
    icu::UnicodeString display;
    // The false asks for the standard-time name, so that it agrees with the raw offset, which
    // leaves daylight saving out too.
    zone->getDisplayName(false, icu::TimeZone::LONG, locale, display);
    info.display =
        UtcOffsetLabel(info.rawOffsetMinutes) + " " + ToUtf8(display) + " (" + name + ")";
    zones.push_back(std::move(info));
  }
  return true;
}

std::optional<int> ComputerZoneRawOffsetMinutes() {
  // Detected afresh at every call: ICU's cached default zone would not follow a change
  // of TZ or of the system's zone while the tool runs.
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (!zone) return std::nullopt;
  icu::UnicodeString id, unknown;
  zone->getID(id);
  icu::TimeZone::getUnknown().getID(unknown);
  // When detection fails ICU can answer with its unknown zone, whose offset is 0. Without this
  // check the caller would take that for a computer set to UTC.
  if (id == unknown) return std::nullopt;
  return zone->getRawOffset() / 60000;
}
