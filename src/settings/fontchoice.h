// ShowFontDialog: the font dialog started from a face name and a size in points.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/dialogs.h"

struct FontChoice {
  std::string Name;
  std::int32_t Size = 0;  // points
  bool Bold = false;
  bool Italic = false;
  bool StrikeOut = false;
  bool Underline = false;
  std::int32_t Color = 0;
};

// The fixed factor between points and the font height is 72 points over 96 pixels per
// inch, whatever the screen; halves go to the even neighbour both ways.
int PointsToHeight(int points);
int HeightToPoints(int height);

// nullopt when the user cancelled or the dialog failed.
std::optional<FontChoice> ShowFontDialog(Dialogs& dialogs, const std::string& faceName, int size,
                                         int weight, bool italic, bool strikeOut, bool underline,
                                         int smallest, int largest);
