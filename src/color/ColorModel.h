#pragma once
// The colour picker's arithmetic: RGB and HSB colours, the conversions between
// them, and the geometry that ties a colour to points of the wheel, the
// brightness bar and the cube pictures. Pure integer and double computation:
// every truncation is deliberate, because the pictures' markers must land on
// the same pixels whatever path led to a colour.
#include <cstdint>

// Stands for 1/255, 1/60 and 1/180: these multiplications, not the divisions,
// are what the conversions compute.
inline constexpr double K255 = 0.00392156862745098;
inline constexpr double K60 = 0.016666666666666666;
inline constexpr double K180 = 0.005555555555555556;
// Pi cut to 12 digits, and the reciprocal of that value.
inline constexpr double KPI12 = 3.14159265358;
inline constexpr double KPI = 0.31830988618478295;
// The slope that marks a vertical line.
inline constexpr double KVerticalSlope = 1000000.0;

struct IntPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IntPoint&) const = default;
};

// A rectangle with exclusive right and bottom edges.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const IntRect&) const = default;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Contains(IntPoint p) const { return Contains(p.x, p.y); }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    static IntRect Around(IntPoint p, int half) { return {p.x - half, p.y - half, p.x + half, p.y + half}; }
};

struct HSBColor;

struct RGBColor {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;

    HSBColor ToHSB() const;

    // 0x00BBGGRR words, each component masked to 8 bits.
    static RGBColor FromColorRef(std::uint32_t c);
    std::uint32_t ToColorRef() const;

    bool operator==(const RGBColor&) const = default;
};

struct HSBColor {
    std::int32_t hue = 0;        // 0..359 degrees
    std::int32_t saturation = 0; // 0..255
    std::int32_t brightness = 0; // 0..255

    RGBColor ToRGB() const;

    bool operator==(const HSBColor&) const = default;
};

// A line in pixel coordinates (y down): a point on it, its slope and where it
// meets x = 0. Vertical lines carry KVerticalSlope and are known by their x.
struct Line2D {
    double x = 0;
    double y = 0;
    double slope = 0;
    double intercept = 0;
};

// Truncation toward zero, kept inside the 32-bit range.
int Trunc(double v);

int PointDistance(int x1, int y1, int x2, int y2);
inline int PointDistance(IntPoint a, IntPoint b)
{
    return PointDistance(a.x, a.y, b.x, b.y);
}
// Angle of (x, y) seen from (cx, cy), counter-clockwise with y pointing up, in (-pi, pi].
double PointAngle(int x, int y, int cx, int cy);
double LineSlope(int x1, int y1, int x2, int y2);
double LineIntercept(const Line2D& line);
// A line through (x, y) with the given slope and its intercept filled in.
Line2D MakeLine(double x, double y, double slope);
IntPoint LineIntersection(const Line2D& a, const Line2D& b);
// The point at distance e from (x0, y0) on the segment towards (x1, y1) of length L.
IntPoint PointOnAxis(int x0, int y0, int x1, int y1, int e, int L);

// ---- the HSB wheel ----
inline constexpr int kWheelRadius = 100;

IntPoint WheelPoint(double hue, double saturation, int cx, int cy);
// A press starts a wheel drag only inside the disc.
bool InsideWheel(int x, int y, int cx, int cy);

struct HueSaturation {
    int hue = 0;
    int saturation = 0;
    bool operator==(const HueSaturation&) const = default;
};
// Hue and saturation of any point (beyond the rim the saturation stays 255).
HueSaturation WheelColorAt(int x, int y, int cx, int cy);

// ---- the brightness bar (h rows, bottom edge b exclusive) ----
// Brightness shown by row k (0 at the top).
int BarRowBrightness(int k, int h);
// Centre row of the brightness marker.
int BarMarkerRow(int brightness, int b, int h);
// Brightness picked at row y; rows above the bar give 255, below it 0.
int BarBrightnessAt(int y, int b, int h);

// ---- the RGB cube ----
enum CubeAxis : int { kAxisRed = 0, kAxisGreen = 1, kAxisBlue = 2 };

struct CubeGeometry {
    // Origin (the black corner) and the red, green and blue axis ends, in
    // picture coordinates until Offset moves them.
    IntPoint origin{102, 108};
    IntPoint end[3] = {{102, 9}, {23, 147}, {181, 147}};
    int length[3] = {0, 0, 0};
    Line2D axis[3];

    // Moves the points by (dx, dy); call once, before Derive.
    void Offset(int dx, int dy);
    // Axis lengths and lines from the points.
    void Derive();

    // Centre of the handle that shows value v on the axis.
    IntPoint HandlePoint(int axisIndex, int value) const;
    IntRect HandleRect(int axisIndex, int value) const { return IntRect::Around(HandlePoint(axisIndex, value), 5); }

    // The colour box: O, R, RG, G, GB, RGB, RB, B.
    enum BoxCorner : int { kO, kR, kRG, kG, kGB, kRGB, kRB, kB, kBoxCorners };
    void BoxCorners(const RGBColor& rgb, IntPoint out[kBoxCorners]) const;

    // New component value while its handle is dragged to (x, y); handleRow is the
    // current centre row of the dragged handle (used for green and blue).
    int DragValue(int axisIndex, int x, int y, int handleRow) const;
};
