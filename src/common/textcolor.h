// Text colours that the design fixes (the information page's addresses, the version check's
// status lines), kept readable whatever the palette.
#pragma once
#include <QColor>

// The designed colour on a light background; on a dark one (a dark palette) a lighter
// shade of it, since the designed dark blue, green or red would all but vanish there.
inline QColor DesignedTextColor(const QColor& designed, const QColor& background) {
  if (background.lightness() >= 128 || designed.lightness() >= 160) return designed;
  return designed.lighter(170);
}
