// Size conversion between points and the font height, and the font dialog call.
#include "settings/fontchoice.h"

#include <cmath>
#include <cstdlib>

namespace {
// std::nearbyint would follow the process's rounding mode; the conversion must not.
long long RoundHalfEven(double v) {
  // floor keeps diff between 0 and 1 for negative values too, so the comparisons with 0.5 work for
  // either sign.
  double f = std::floor(v);
  double diff = v - f;
  long long n = static_cast<long long>(f);
  if (diff > 0.5) return n + 1;
  if (diff < 0.5) return n;
  // Reached only on an exact half: 10.5 gives 10 and 13.5 gives 14.
  return n % 2 == 0 ? n : n + 1;
}
}  // namespace

// 9 points give exactly 12; 10 points give 13.33 and so 13.
int PointsToHeight(int points) { return static_cast<int>(RoundHalfEven(points / 0.75)); }

// The sign of the height is dropped, so 13 and -13 both give 9.75 and so 10. Converting to double
// before abs also avoids overflow for the smallest int.
int HeightToPoints(int height) {
  return static_cast<int>(RoundHalfEven(std::abs(static_cast<double>(height)) * 0.75));
}

std::optional<FontChoice> ShowFontDialog(Dialogs& dialogs, const std::string& faceName, int size,
                                         int weight, bool italic, bool strikeOut, bool underline,
                                         int smallest, int largest) {
  FontRequest request;
  request.faceName = faceName;
  request.height = PointsToHeight(size);
  request.weight = weight;
  request.italic = italic;
  request.strikeOut = strikeOut;
  request.underline = underline;
  request.minSize = smallest;
  request.maxSize = largest;
  std::optional<FontResponse> response = dialogs.ChooseFont(request);
  // Leaves before any field is read, so the caller's values stay as they were.
  if (!response) return std::nullopt;
  FontChoice choice;
  choice.Name = response->faceName;
  choice.Size = HeightToPoints(response->height);
  // 400 is the normal weight; a lighter weight also counts as bold here.
  choice.Bold = response->weight != 400;
  choice.Italic = response->italic;
  choice.StrikeOut = response->strikeOut;
  choice.Underline = response->underline;
  choice.Color = response->color;
  return choice;
}
