#include "color/ColorModel.h"

#include "platform/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

int Trunc(double v)
{
    // Mouse positions and picture sizes keep every value far inside the range;
    // the clamp only guards against undefined conversions.
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

RGBColor RGBColor::FromColorRef(std::uint32_t c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

std::uint32_t RGBColor::ToColorRef() const
{
    return RGB(red, green, blue);
}

HSBColor RGBColor::ToHSB() const
{
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    const double delta = double(max - min);
    HSBColor hsb;
    hsb.brightness = max;
    if (delta == 0)
        return hsb;
    hsb.saturation = Trunc((delta / max) * 255);
    double h;
    if (red == max)
        h = (green - blue) / delta;
    else if (green == max)
        h = (blue - red) / delta + 2;
    else
        h = (red - green) / delta + 4;
    h = h * 60;
    if (h < 0)
        h = h + 360;
    if (h == 360)
        h = 0;
    hsb.hue = Trunc(h);
    return hsb;
}

RGBColor HSBColor::ToRGB() const
{
    const double V = brightness;
    const double C = (saturation * V) * K255;
    const double m = V - C;
    if (hue <= 60)
        return {Trunc(V), Trunc((hue * K60) * C + m), Trunc(m)};
    if (hue < 120)
        return {Trunc(m - (hue * K60 - 2) * C), Trunc(V), Trunc(m)};
    if (hue < 180)
        return {Trunc(m), Trunc(V), Trunc((hue * K60 - 2) * C + m)};
    if (hue < 240)
        return {Trunc(m), Trunc(m - (hue * K60 - 4) * C), Trunc(V)};
    if (hue <= 300)
        return {Trunc((hue * K60 - 4) * C + m), Trunc(m), Trunc(V)};
    return {Trunc(V), Trunc(m), Trunc(m - ((hue - 360) * K60) * C)};
}

int PointDistance(int x1, int y1, int x2, int y2)
{
    // Squares in 64 bits: the same values as 32-bit squares wherever those fit.
    const long long dx = static_cast<long long>(x1) - x2;
    const long long dy = static_cast<long long>(y1) - y2;
    return Trunc(std::sqrt(double(dx * dx) + double(dy * dy)));
}

double PointAngle(int x, int y, int cx, int cy)
{
    const double dy = double(cy) - double(y);
    const double dx = double(x) - double(cx);
    if (dx == 0 && dy == 0)
        return 0;
    return std::atan2(dy, dx);
}

double LineSlope(int x1, int y1, int x2, int y2)
{
    if (x2 == x1)
        return KVerticalSlope;
    return (double(y2) - double(y1)) / (double(x2) - double(x1));
}

double LineIntercept(const Line2D& line)
{
    if (line.slope == KVerticalSlope)
        return line.y;
    return line.y - line.x * line.slope;
}

Line2D MakeLine(double x, double y, double slope)
{
    Line2D l{x, y, slope, 0};
    l.intercept = LineIntercept(l);
    return l;
}

IntPoint LineIntersection(const Line2D& a, const Line2D& b)
{
    if (a.slope == b.slope)
        return {0, 0};
    double x, y;
    if (a.slope == KVerticalSlope) {
        x = a.x;
        y = b.slope * a.x + b.intercept;
    } else if (b.slope == KVerticalSlope) {
        x = b.x;
        y = a.slope * b.x + a.intercept;
    } else {
        y = (a.intercept * b.slope - b.intercept * a.slope) / (b.slope - a.slope);
        x = (y - a.intercept) / a.slope;
    }
    return {Trunc(x), Trunc(y)};
}

IntPoint PointOnAxis(int x0, int y0, int x1, int y1, int e, int L)
{
    auto accepted = [&](IntPoint p) {
        return PointDistance(p.x, p.y, x0, y0) <= L && PointDistance(p.x, p.y, x1, y1) <= L;
    };
    if (x1 == x0) {
        const IntPoint first{x0, y0 - e};
        if (accepted(first))
            return first;
        return {x0, y0 + e};
    }
    // Worked out with y pointing up.
    const double t = (double(y0) - double(y1)) / (double(x1) - double(x0));
    const double k = -double(y0) - t * x0;
    const double s = e / std::sqrt(t * t + 1);
    double x = x0 + s;
    double Y = t * x + k;
    const IntPoint first{Trunc(x), -Trunc(Y)};
    if (accepted(first))
        return first;
    x = x0 - s;
    Y = t * x + k;
    return {Trunc(x), -Trunc(Y)};
}

IntPoint WheelPoint(double hue, double saturation, int cx, int cy)
{
    const double a = (hue * KPI12) * K180;
    const double r = (saturation * 100) * K255;
    return {cx + Trunc(r * std::cos(a)), cy - Trunc(r * std::sin(a))};
}

bool InsideWheel(int x, int y, int cx, int cy)
{
    return PointDistance(x, y, cx, cy) <= kWheelRadius;
}

HueSaturation WheelColorAt(int x, int y, int cx, int cy)
{
    HueSaturation hs;
    hs.hue = Trunc(PointAngle(x, y, cx, cy) * 180 * KPI);
    if (hs.hue < 0)
        hs.hue += 360;
    const int d = PointDistance(x, y, cx, cy);
    // A drag may leave the disc; the rim is as saturated as it gets.
    hs.saturation = std::min(Trunc(double(d) * 255 * 0.01), 255);
    return hs;
}

int BarRowBrightness(int k, int h)
{
    const double step = 255.0 / h;
    return Trunc((h - 1 - k) * step);
}

int BarMarkerRow(int brightness, int b, int h)
{
    return b - Trunc(h * (brightness * K255));
}

int BarBrightnessAt(int y, int b, int h)
{
    double v = ((double(b) - double(y)) * 255) / h;
    if (v < 0)
        v = 0;
    if (v > 255)
        v = 255;
    return Trunc(v);
}

void CubeGeometry::Offset(int dx, int dy)
{
    origin.x += dx;
    origin.y += dy;
    for (IntPoint& p : end) {
        p.x += dx;
        p.y += dy;
    }
}

void CubeGeometry::Derive()
{
    for (int k = 0; k < 3; ++k) {
        length[k] = PointDistance(origin, end[k]);
        axis[k] = MakeLine(origin.x, origin.y, LineSlope(end[k].x, end[k].y, origin.x, origin.y));
    }
}

IntPoint CubeGeometry::HandlePoint(int axisIndex, int value) const
{
    const int L = length[axisIndex];
    const int e = (L * value) / 255;
    return PointOnAxis(origin.x, origin.y, end[axisIndex].x, end[axisIndex].y, e, L);
}

void CubeGeometry::BoxCorners(const RGBColor& rgb, IntPoint out[kBoxCorners]) const
{
    const double sr = axis[kAxisRed].slope;
    const double sg = axis[kAxisGreen].slope;
    const double sb = axis[kAxisBlue].slope;
    const IntPoint R = HandlePoint(kAxisRed, rgb.red);
    const IntPoint G = HandlePoint(kAxisGreen, rgb.green);
    const IntPoint B = HandlePoint(kAxisBlue, rgb.blue);
    const IntPoint RG = LineIntersection(MakeLine(R.x, R.y, sg), MakeLine(G.x, G.y, sr));
    const IntPoint GB = LineIntersection(MakeLine(G.x, G.y, sb), MakeLine(B.x, B.y, sg));
    const IntPoint RB = LineIntersection(MakeLine(R.x, R.y, sb), MakeLine(B.x, B.y, sr));
    const IntPoint RGBc = LineIntersection(MakeLine(GB.x, GB.y, sr), MakeLine(RG.x, RG.y, sb));
    out[kO] = origin;
    out[kR] = R;
    out[kRG] = RG;
    out[kG] = G;
    out[kGB] = GB;
    out[kRGB] = RGBc;
    out[kRB] = RB;
    out[kB] = B;
}

int CubeGeometry::DragValue(int axisIndex, int x, int y, int handleRow) const
{
    int d;
    switch (axisIndex) {
    case kAxisRed:
        d = PointDistance(origin.x, std::min(y, origin.y), origin.x, origin.y);
        break;
    case kAxisGreen:
        d = PointDistance(std::min(x, origin.x), handleRow, origin.x, origin.y);
        break;
    default:
        d = PointDistance(std::max(x, origin.x), handleRow, origin.x, origin.y);
        break;
    }
    const int L = length[axisIndex];
    if (L <= 0)
        return 0;
    const double dd = std::min(double(d), double(L));
    return Trunc((dd / L) * 255);
}
