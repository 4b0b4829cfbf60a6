#include "platform/PenRules.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace PenRules {

namespace {

// The line pattern of a one-pixel pen at 96 dpi (on, off, ...), in pixels.
QList<qreal> OnePixelPattern(int style)
{
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

} // namespace

bool IsDashed(int style)
{
    return style >= PS_DASH && style <= PS_DASHDOTDOT;
}

QList<qreal> DashPattern(int style, double scale, double penWidth, double penDrawn)
{
    QList<qreal> pattern = OnePixelPattern(style);
    const double penUnit = penWidth > 0 ? penWidth : 1.0;
    const double drawnUnit = penDrawn > 0 ? penDrawn : 1.0;
    const double unit = std::clamp(std::max(scale, penUnit), 1e-3, 1e7);
    for (qreal& v : pattern)
        v = v * unit / drawnUnit;
    return pattern;
}

bool IsHatch(int style)
{
    return style >= HS_HORIZONTAL && style <= HS_DIAGCROSS;
}

HatchLines LinesOf(int style)
{
    HatchLines l;
    l.horizontal = style == HS_HORIZONTAL || style == HS_CROSS;
    l.vertical = style == HS_VERTICAL || style == HS_CROSS;
    l.forward = style == HS_FDIAGONAL || style == HS_DIAGCROSS;
    l.backward = style == HS_BDIAGONAL || style == HS_DIAGCROSS;
    return l;
}

double VisibleStrokeWidth(double width, const QRectF& visible, const QRectF& pathBounds)
{
    const QRectF all = visible.normalized().united(pathBounds.normalized());
    const double reach = 2.0 * std::hypot(all.width(), all.height()) + 2.0;
    return std::isfinite(reach) && width > reach ? reach : width;
}

namespace {

// True when every figure of path ends where it starts (lines and open curves do not).
bool AllFiguresClosed(const QPainterPath& path)
{
    const int n = path.elementCount();
    if (n < 3)
        return false;
    QPointF start, last;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (i > 0 && last != start)
                return false;
            start = e;
        }
        last = e;
    }
    return last == start;
}

} // namespace

bool CoverWideClosedStroke(QPen& pen, const QPainterPath& path)
{
    const double width = pen.widthF();
    const QRectF box = path.controlPointRect();
    if (pen.style() != Qt::SolidLine || !(width > 0) || width < std::min(box.width(), box.height()) ||
        !AllFiguresClosed(path))
        return false;
    const double length = path.length();
    if (!(length > 0) || !std::isfinite(length))
        return false;
    pen.setDashPattern({length / width + 2, 1});
    pen.setCapStyle(Qt::RoundCap);
    return true;
}

} // namespace PenRules
