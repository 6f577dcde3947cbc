// BuildTimeZoneList and the hhmm offset texts.
#include "editors/timezonelist.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/timezones.h"

int OffsetToHhmm(int offsetMinutes) {
  // C++ division truncates toward zero and % keeps the dividend's sign, as the
  // original arithmetic does.
  return (offsetMinutes / 60) * 100 + offsetMinutes % 60;
}

std::string FormatZoneOffset(int hhmm) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%s%04ld", hhmm < 0 ? "-" : "+", std::labs(hhmm));
  return buffer;
}

bool BuildTimeZoneList(QComboBox* box) {
  if (!box) return false;
  // Filling the list selects nothing: Qt would select the first entry added and run
  // the list's Click, overwriting the offset text with that zone's.
  const QSignalBlocker quiet(box);
  box->clear();
  std::vector<ZoneInfo> zones;
  const bool listed = ListTimeZones(zones);
  for (const ZoneInfo& zone : zones)
    box->addItem(QString::fromStdString(zone.display), OffsetToHhmm(zone.rawOffsetMinutes));
  box->setCurrentIndex(-1);
  return listed;
}

std::optional<std::string> ComputerZoneOffsetText() {
  const std::optional<int> offset = ComputerZoneRawOffsetMinutes();
  if (!offset) return std::nullopt;
  return FormatZoneOffset(OffsetToHhmm(*offset));
}
