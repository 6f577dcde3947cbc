// The zone list of the time zone choice and the offset texts it writes.
#pragma once
#include <optional>
#include <string>

class QComboBox;

// Minutes east of UTC as the hhmm number the list keeps: hours x 100 + minutes, both
// carrying the offset's sign (-210 -> -330).
int OffsetToHhmm(int offsetMinutes);
// +0900, -0330, +0000, -1000.
std::string FormatZoneOffset(int hhmm);
// Fills the box with every zone of the database, the hhmm number as item data; false
// when the database gives no zone list.
bool BuildTimeZoneList(QComboBox* box);
// The offset text of the computer's own zone (standard offset), nullopt on failure.
std::optional<std::string> ComputerZoneOffsetText();
