// The zone database: every canonical zone with its standard offset, and the computer's zone from
// TZ.
#include "win32/timezones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/envvar.h"
#include "win32/localepicture.h"

namespace {

// Every zone described in the user's locale, as the zone list shows them one by one.
bool ListAllZones(std::vector<ZoneInfo>& zones) {
  std::vector<std::string> ids;
  const bool listed = ListTimeZoneIds(ids);
  zones.clear();
  for (const std::string& id : ids) zones.push_back(DescribeZone(id, UserPictureLocale()));
  return listed;
}

std::map<std::string, ZoneInfo> ById(const std::vector<ZoneInfo>& zones) {
  std::map<std::string, ZoneInfo> map;
  for (const ZoneInfo& z : zones) map[z.id] = z;
  return map;
}

}  // namespace

TEST(TimeZones, ListHoldsCanonicalZonesWithStandardOffsetsInIdOrder) {
  EnvVar lang("LC_ALL", "C");
  std::vector<ZoneInfo> zones;
  ASSERT_TRUE(ListAllZones(zones));
  ASSERT_GT(zones.size(), 300u);
  EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end(),
                             [](const ZoneInfo& a, const ZoneInfo& b) { return a.id < b.id; }));
  const auto byId = ById(zones);
  EXPECT_EQ(byId.size(), zones.size()) << "a zone is listed twice";

  struct Expect {
    const char* id;
    int offset;
    const char* label;
  };
  // Standard offsets whatever the season: New York and London are listed without DST.
  // The ids are ICU's canonical ones, which keep some older spellings (Asia/Calcutta).
  const Expect expected[] = {
      {"Asia/Tokyo", 540, "(UTC+09:00)"},        {"Asia/Calcutta", 330, "(UTC+05:30)"},
      {"America/St_Johns", -210, "(UTC-03:30)"}, {"Pacific/Honolulu", -600, "(UTC-10:00)"},
      {"America/New_York", -300, "(UTC-05:00)"}, {"Europe/London", 0, "(UTC+00:00)"},
      {"Asia/Katmandu", 345, "(UTC+05:45)"},
  };
  for (const Expect& e : expected) {
    auto it = byId.find(e.id);
    ASSERT_NE(it, byId.end()) << e.id;
    EXPECT_EQ(it->second.rawOffsetMinutes, e.offset) << e.id;
    EXPECT_EQ(it->second.display.rfind(std::string(e.label) + " ", 0), 0u) << it->second.display;
    EXPECT_TRUE(it->second.display.ends_with(std::string(" (") + e.id + ")")) << it->second.display;
  }
  // Aliases are not canonical zones.
  EXPECT_EQ(byId.count("Asia/Kolkata"), 0u);
  EXPECT_EQ(byId.count("Japan"), 0u);
  // Japanese names under a C locale.
  EXPECT_EQ(byId.at("Asia/Tokyo").display, "(UTC+09:00) 日本標準時 (Asia/Tokyo)");
}

TEST(TimeZones, DisplayNamesFollowTheUserLocale) {
  EnvVar all("LC_ALL", "en_US.UTF-8");
  std::vector<ZoneInfo> zones;
  ASSERT_TRUE(ListAllZones(zones));
  EXPECT_EQ(ById(zones).at("Asia/Tokyo").display, "(UTC+09:00) Japan Standard Time (Asia/Tokyo)");
}

TEST(TimeZones, ComputerZoneFollowsTz) {
  struct Case {
    const char* tz;
    int offset;
  };
  const Case cases[] = {
      {"Asia/Tokyo", 540},
      {"America/New_York", -300},
      {"America/St_Johns", -210},
      {"Asia/Kolkata", 330},
      {"UTC", 0},
      {"Pacific/Honolulu", -600},
      {":Europe/Berlin", 60},
  };
  for (const Case& c : cases) {
    EnvVar tz("TZ", c.tz);
    EXPECT_EQ(ComputerZoneRawOffsetMinutes(), std::optional<int>(c.offset)) << c.tz;
  }
}

TEST(TimeZones, UtcOffsetLabels) {
  EXPECT_EQ(UtcOffsetLabel(540), "(UTC+09:00)");
  EXPECT_EQ(UtcOffsetLabel(-210), "(UTC-03:30)");
  EXPECT_EQ(UtcOffsetLabel(0), "(UTC+00:00)");
  EXPECT_EQ(UtcOffsetLabel(-600), "(UTC-10:00)");
  EXPECT_EQ(UtcOffsetLabel(765), "(UTC+12:45)");
}
