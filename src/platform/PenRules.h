#pragma once
// The pen, dash and hatch rules shared by the label's drawing context and the
// metafile player, so that a style means the same wherever it is drawn.
#include "platform/WinTypes.h"

#include <QList>
#include <QRectF>

class QPainterPath;
class QPen;

namespace PenRules {

// A pen thinner than one device pixel is drawn as a hairline: a thinner painted
// line comes out grey and partly transparent.
inline bool IsHairline(double deviceWidth)
{
    return !(deviceWidth >= 1.0);
}

// True for the styles drawn with dashes (PS_DASH .. PS_DASHDOTDOT).
bool IsDashed(int style);

// The dash pattern of style for a pen penWidth device pixels wide (0: a
// hairline), drawn penDrawn pixels wide (narrower when the pen is wider than
// can show), in units of penDrawn as QPen takes it. The lengths are those of a
// one-pixel pen at 96 dpi times scale (device pixels per such pixel), and never
// shorter than the same multiples of the pen's own width. Empty for a style
// without dashes.
QList<qreal> DashPattern(int style, double scale, double penWidth, double penDrawn);

// Hatches: lines one eighth of their period apart, the period 8 pixels at 96
// dpi times the pattern scale.
constexpr double kHatchPeriodPx = 8.0;
struct HatchLines {
    bool horizontal = false;
    bool vertical = false;
    bool forward = false;  // "\": x - y constant (y down)
    bool backward = false; // "/": x + y constant
};
bool IsHatch(int style); // HS_HORIZONTAL .. HS_DIAGCROSS
HatchLines LinesOf(int style);

// The widest a stroke needs to be drawn: beyond twice the distance across the
// area that can show and the path together, every point there is covered by
// the pen already, so a wider pen adds nothing but cost (its outline would
// reach millions of pixels out). Returns width when it is narrower than that.
double VisibleStrokeWidth(double width, const QRectF& visible, const QRectF& pathBounds);

// Qt's stroker lets the two sides of a closed figure cancel out once the pen is
// at least as wide as the figure, which then draws nothing at all. Such a solid
// pen is set to stroke the outline as one open dash as long as the outline,
// whose round ends close it as a round join would. True when pen was changed.
bool CoverWideClosedStroke(QPen& pen, const QPainterPath& path);

} // namespace PenRules
