// A proxy over the application style that redraws the outlines Fusion makes too faint.
#include "shell/readablestyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {

// Wraps Fusion in a proxy style with stronger outlines. Check boxes are drawn by the base and then
// outlined again, while group box frames are drawn here in full. Both take their colour from
// ReadableEdgeColor, which tests blends with ContrastRatio; that rests on Luminance and on
// Channel, which turns 0 to 255 into linear light from 0 to 1.
double Channel(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Channel(rgb.red()) + 0.7152 * Channel(rgb.green()) + 0.0722 * Channel(rgb.blue());
}

// Blends each channel and rounds: from 240 to 0 with t 0.25 gives 180. Alpha is dropped.
QColor Mix(const QColor& from, const QColor& to, double t) {
  auto step = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  const QColor f = from.toRgb(), e = to.toRgb();
  return QColor(step(f.red(), e.red()), step(f.green(), e.green()), step(f.blue(), e.blue()));
}

// Fusion's space between a group box's top and its frame, above and below the title.
constexpr int kGroupBoxTopMargin = 3;

class ReadableStyle : public QProxyStyle {
 public:
  explicit ReadableStyle(QStyle* base) : QProxyStyle(base) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    switch (element) {
      case PE_IndicatorCheckBox:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // The keyboard focus keeps Fusion's highlighted outline, and a disabled box its faint
        // one, which tells that it cannot be ticked now.
        if (option->state & State_Enabled &&
            !(option->state & State_HasFocus && option->state & State_KeyboardFocusChange))
          DrawEdge(option->rect, option->palette, painter);
        return;
      case PE_FrameGroupBox:
        DrawGroupBoxFrame(option, painter, widget);
        return;
      default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
  }

 private:
  static void DrawEdge(const QRect& rect, const QPalette& palette, QPainter* painter) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(ReadableEdgeColor(palette));
    painter->setBrush(Qt::NoBrush);
    // A 1-pixel pen covers one pixel more than the rectangle's size, so without the -1 the outline
    // would leave the box at the right and bottom.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
  // Where Fusion puts its frame picture: below the title line, if there is a title.
  void DrawGroupBoxFrame(const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const {
    int top = kGroupBoxTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    // Only a box with neither title nor check mark keeps the small margin. With an indicator of 14
    // and a font height of 17, top is 3 + 17 = 20.
    if (!box || box->isCheckable() || !box->title().isEmpty())
      top += std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                      option->fontMetrics.height());
    const QRect frame = option->rect.adjusted(0, top, 0, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(ReadableEdgeColor(option->palette));
    painter->setBrush(Qt::NoBrush);
    // The half pixel puts the line on pixel centres, so antialiasing does not smear it over two
    // rows.
    painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
  }
};

}  // namespace

// The order of the colours does not matter: equal ones give 1, black and white 21.
double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableEdgeColor(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window), base = palette.color(QPalette::Base),
               text = palette.color(QPalette::WindowText);
  // Goes from window to text colour in steps of 5 percent and takes the first that contrasts
  // enough with both backgrounds. If none does, the text colour is used even though it falls
  // short.
  for (int step = 1; step <= 20; ++step) {
    const QColor c = Mix(window, text, step / 20.0);
    if (ContrastRatio(c, window) >= kEdgeContrast && ContrastRatio(c, base) >= kEdgeContrast)
      return c;
  }
  return text;
}

void ApplyReadableStyle() {
  QStyle* current = QApplication::style();
  if (!current || current->name().compare("fusion", Qt::CaseInsensitive) != 0) return;
  // Wraps a new Fusion instance, because setStyle deletes the style in use.
  QApplication::setStyle(new ReadableStyle(QStyleFactory::create(current->name())));
}
