// Text colours that the design fixes (the information page's addresses, the version check's
// status lines), kept readable whatever the palette.
#pragma once
#include <QColor>

// The designed colour on a light background; on a dark one (a dark palette) the same hue
// made light, since the designed dark blue, green or red would all but vanish there.
inline QColor DesignedTextColor(const QColor& designed, const QColor& background) {
  constexpr int kLightOnDark = 190;
  if (background.lightness() >= 128) return designed;
  int h = 0, s = 0, l = 0, a = 255;
  designed.getHsl(&h, &s, &l, &a);
  return l >= kLightOnDark ? designed : QColor::fromHsl(h, s, kLightOnDark, a);
}
