// The application style with edges that stand out: check boxes, the check marks of the check
// lists and the frames drawn in a colour that keeps 3:1 against the page in any palette.
#pragma once
#include <QColor>
#include <QPalette>

// Contrast ratio of two colours as the accessibility guidelines define it (1 to 21), from
// their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The colour of those edges for a palette: the least step from the window colour towards the
// text colour that stands kEdgeContrast against both the window and the base colour.
inline constexpr double kEdgeContrast = 3.5;
QColor ReadableEdgeColor(const QPalette& palette);

// Wraps the application's current style, so that the palette chosen before stays in force.
// Only Fusion is touched: its box and frame outlines are a shade of the window colour (1.6:1
// on a light page, darker than a dark one); other styles draw as they are.
void ApplyReadableStyle();
