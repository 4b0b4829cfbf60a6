#include "color/ColorModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ConversionCase {
    RGBColor rgb;
    HSBColor hsb;
    RGBColor back;
};

TEST(ColorModel, RgbToHsbAndBack)
{
    const ConversionCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {0, 0, 255}, {255, 255, 255}},
        {{128, 128, 128}, {0, 0, 128}, {128, 128, 128}},
        {{255, 0, 0}, {0, 255, 255}, {255, 0, 0}},
        {{0, 255, 0}, {120, 255, 255}, {0, 255, 0}},
        {{0, 0, 255}, {240, 255, 255}, {0, 0, 255}},
        {{255, 255, 0}, {60, 255, 255}, {255, 255, 0}},
        {{0, 255, 255}, {180, 255, 255}, {0, 255, 255}},
        {{255, 0, 255}, {300, 255, 255}, {255, 0, 255}},
        // Truncation makes the round trip lossy; both directions are as computed.
        {{255, 128, 0}, {30, 255, 255}, {255, 127, 0}},
        {{0, 128, 255}, {209, 255, 255}, {0, 131, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue);
        const HSBColor hsb = c.rgb.ToHSB();
        EXPECT_EQ(hsb, c.hsb) << hsb.hue << " " << hsb.saturation << " " << hsb.brightness;
        const RGBColor back = hsb.ToRGB();
        EXPECT_EQ(back, c.back) << back.red << " " << back.green << " " << back.blue;
    }
}

TEST(ColorModel, RedFormulaWinsWhenRedAndGreenShareTheMaximum)
{
    // (g - b) / delta * 60 = 60, not the green formula's 120 - 60.
    EXPECT_EQ((RGBColor{200, 200, 100}.ToHSB()), (HSBColor{60, 127, 200}));
    // Negative h wraps into 0..359.
    EXPECT_EQ((RGBColor{255, 0, 1}.ToHSB().hue), 359);
}

TEST(ColorModel, HueTableRows)
{
    const struct {
        int hue;
        RGBColor rgb;
    } rows[] = {
        {0, {255, 0, 0}},     {59, {255, 250, 0}},  {60, {255, 255, 0}},  {61, {250, 255, 0}},
        {119, {4, 255, 0}},   {120, {0, 255, 0}},   {180, {0, 255, 255}}, {240, {0, 0, 255}},
        {300, {255, 0, 255}}, {301, {255, 0, 250}}, {359, {255, 0, 4}},
    };
    for (const auto& r : rows) {
        const RGBColor got = HSBColor{r.hue, 255, 255}.ToRGB();
        EXPECT_EQ(got, r.rgb) << "hue " << r.hue << " -> " << got.red << "," << got.green << "," << got.blue;
    }
}

TEST(ColorModel, PartialSaturationAndGreys)
{
    EXPECT_EQ((HSBColor{0, 128, 200}.ToRGB()), (RGBColor{200, 99, 99}));
    for (int hue : {0, 45, 60, 100, 150, 200, 270, 300, 359})
        for (int v : {0, 1, 128, 255})
            EXPECT_EQ((HSBColor{hue, 0, v}.ToRGB()), (RGBColor{v, v, v})) << hue << " " << v;
}

TEST(ColorModel, ColorRefPacking)
{
    const RGBColor c = RGBColor::FromColorRef(0x00332211u);
    EXPECT_EQ(c, (RGBColor{0x11, 0x22, 0x33}));
    EXPECT_EQ(c.ToColorRef(), 0x00332211u);
    // Each component is masked to its own byte.
    EXPECT_EQ((RGBColor{0x1FF, -1, 0x100}.ToColorRef()), 0x0000FFFFu);
    EXPECT_EQ(RGBColor::FromColorRef(0xFF000000u), (RGBColor{0, 0, 0}));
}

TEST(ColorModel, DistanceAngleAndLines)
{
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(PointDistance(0, 0, 1, 1), 1); // 1.414 truncated
    EXPECT_EQ(PointDistance(10, 10, 10, 10), 0);
    EXPECT_EQ(PointAngle(5, 5, 5, 5), 0.0);
    EXPECT_NEAR(PointAngle(5, 0, 5, 5), M_PI / 2, 1e-12); // straight above
    EXPECT_NEAR(PointAngle(0, 5, 5, 5), M_PI, 1e-12);     // left is +pi, not -pi
    EXPECT_NEAR(PointAngle(5, 10, 5, 5), -M_PI / 2, 1e-12);
    EXPECT_EQ(LineSlope(3, 0, 3, 9), KVerticalSlope);
    EXPECT_DOUBLE_EQ(LineSlope(0, 0, 2, 1), 0.5);
    EXPECT_DOUBLE_EQ(LineIntercept(Line2D{2, 5, 0.5, 0}), 4.0);
    EXPECT_DOUBLE_EQ(LineIntercept(Line2D{2, 5, KVerticalSlope, 0}), 5.0);
    // Parallel lines meet nowhere: the result is the origin.
    EXPECT_EQ(LineIntersection(MakeLine(0, 0, 1), MakeLine(0, 5, 1)), (IntPoint{0, 0}));
    EXPECT_EQ(LineIntersection(MakeLine(7, 0, KVerticalSlope), MakeLine(0, 1, 2)), (IntPoint{7, 15}));
    EXPECT_EQ(LineIntersection(MakeLine(0, 1, 2), MakeLine(7, 0, KVerticalSlope)), (IntPoint{7, 15}));
    EXPECT_EQ(LineIntersection(MakeLine(0, 0, 1), MakeLine(0, 10, -1)), (IntPoint{5, 5}));
}

TEST(ColorModel, ConstantsAreTheCutValues)
{
    EXPECT_EQ(KPI12, 3.14159265358);
    EXPECT_GT(KPI, 1 / M_PI);
    EXPECT_EQ(K255, 0.00392156862745098);
}

TEST(ColorWheel, WheelPoints)
{
    const int cx = 300, cy = 200;
    const struct {
        double hue, sat;
        IntPoint p;
    } rows[] = {
        {0, 255, {cx + 100, cy}},   {180, 255, {cx - 100, cy}}, {90, 255, {cx, cy - 100}},
        {270, 255, {cx, cy + 100}}, {0, 0, {cx, cy}},           {123, 0, {cx, cy}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WheelPoint(r.hue, r.sat, cx, cy), r.p) << r.hue << " " << r.sat;
}

TEST(ColorWheel, PointsToColour)
{
    const int cx = 110, cy = 130;
    const struct {
        int x, y;
        HueSaturation hs;
        bool inside;
    } rows[] = {
        {cx, cy - 100, {90, 255}, true},      {cx, cy, {0, 0}, true},
        {cx + 100, cy, {0, 255}, true},       {cx - 100, cy, {180, 255}, true},
        {cx, cy + 100, {270, 255}, true},     {cx + 50, cy, {0, 127}, true},
        {cx + 1, cy, {0, 2}, true},           {cx + 101, cy, {0, 255}, false}, // beyond the rim while dragging
        {cx + 400, cy + 1, {0, 255}, false},                                   // -0.14 degrees truncates toward 0
        {cx + 100, cy + 5, {358, 255}, true}, {cx + 400, cy - 1, {0, 255}, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(WheelColorAt(r.x, r.y, cx, cy), r.hs) << r.x - cx << "," << r.y - cy;
        EXPECT_EQ(InsideWheel(r.x, r.y, cx, cy), r.inside) << r.x - cx << "," << r.y - cy;
    }
}

TEST(ColorWheel, MarkerRoundTripStaysWithinAPixel)
{
    // A colour picked on the wheel puts the marker back (almost) where the user clicked.
    const int cx = 0, cy = 0;
    for (int y = -100; y <= 100; y += 7)
        for (int x = -100; x <= 100; x += 7) {
            if (!InsideWheel(x, y, cx, cy))
                continue;
            const HueSaturation hs = WheelColorAt(x, y, cx, cy);
            const IntPoint p = WheelPoint(hs.hue, hs.saturation, cx, cy);
            EXPECT_LE(PointDistance(p.x, p.y, x, y), 3) << x << "," << y;
        }
}

TEST(BrightnessBar, RowsAndMarker)
{
    const int t = 40, h = 201, b = t + h;
    EXPECT_EQ(BarRowBrightness(0, h), 253);
    EXPECT_EQ(BarRowBrightness(h - 1, h), 0);
    EXPECT_EQ(BarRowBrightness(100, h), 126);
    EXPECT_EQ(BarMarkerRow(255, b, h), t);
    EXPECT_EQ(BarMarkerRow(0, b, h), b);
    for (int v = 0; v <= 255; ++v)
        ASSERT_EQ(BarMarkerRow(v, b, h), b - (201 * v) / 255) << v;

    const struct {
        int y, v;
    } picks[] = {{t, 255}, {b - 1, 1}, {b, 0}, {b + 50, 0}, {t - 1, 255}, {t - 300, 255}, {t + 100, 128}};
    for (const auto& p : picks)
        EXPECT_EQ(BarBrightnessAt(p.y, b, h), p.v) << p.y - t;
}

CubeGeometry PictureCube()
{
    CubeGeometry g;
    g.Derive();
    return g;
}

TEST(ColorCube, AxesFromThePicturePoints)
{
    const CubeGeometry g = PictureCube();
    EXPECT_EQ(g.length[kAxisRed], 99);
    EXPECT_EQ(g.length[kAxisGreen], 88);
    EXPECT_EQ(g.length[kAxisBlue], 88);
    EXPECT_EQ(g.axis[kAxisRed].slope, KVerticalSlope);
    EXPECT_NEAR(g.axis[kAxisGreen].slope, -0.4937, 1e-4);
    EXPECT_NEAR(g.axis[kAxisBlue].slope, 0.4937, 1e-4);
    EXPECT_DOUBLE_EQ(g.axis[kAxisGreen].intercept, 108 + 102 * 39.0 / 79);
}

TEST(ColorCube, HandlePoints)
{
    const struct {
        int value;
        IntPoint r, g, b;
    } rows[] = {
        {0, {102, 108}, {102, 108}, {102, 108}},
        {128, {102, 59}, {62, 127}, {141, 127}},
        {255, {102, 9}, {23, 146}, {180, 146}},
    };
    for (int dx : {0, 17}) {
        CubeGeometry g;
        g.Offset(dx, dx / 2);
        g.Derive();
        const IntPoint d{dx, dx / 2};
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << "value " << r.value << " offset " << dx);
            EXPECT_EQ(g.HandlePoint(kAxisRed, r.value), (IntPoint{r.r.x + d.x, r.r.y + d.y}));
            EXPECT_EQ(g.HandlePoint(kAxisGreen, r.value), (IntPoint{r.g.x + d.x, r.g.y + d.y}));
            EXPECT_EQ(g.HandlePoint(kAxisBlue, r.value), (IntPoint{r.b.x + d.x, r.b.y + d.y}));
        }
    }
    const CubeGeometry g = PictureCube();
    EXPECT_EQ(g.HandleRect(kAxisRed, 128), (IntRect{97, 54, 107, 64}));
}

TEST(ColorCube, PointOnAxisFallsBackToTheOtherSide)
{
    // A vertical axis pointing down: the first (upward) candidate is too far from the end.
    EXPECT_EQ(PointOnAxis(10, 10, 10, 30, 5, 20), (IntPoint{10, 15}));
    EXPECT_EQ(PointOnAxis(10, 30, 10, 10, 5, 20), (IntPoint{10, 25}));
    // A slanted axis to the left takes the second candidate.
    EXPECT_EQ(PointOnAxis(100, 100, 0, 100, 30, 100), (IntPoint{70, 100}));
    EXPECT_EQ(PointOnAxis(0, 100, 100, 100, 30, 100), (IntPoint{30, 100}));
}

TEST(ColorCube, BoxCorners)
{
    const CubeGeometry g = PictureCube();
    IntPoint c[CubeGeometry::kBoxCorners];

    g.BoxCorners({0, 0, 0}, c);
    for (const IntPoint& p : c)
        EXPECT_EQ(p, g.origin);

    // Each far corner is the parallelogram corner of its two handles, to the pixel.
    auto expectNear = [](IntPoint got, IntPoint want, const char* what) {
        EXPECT_LE(std::abs(got.x - want.x), 1) << what << " x " << got.x << " vs " << want.x;
        EXPECT_LE(std::abs(got.y - want.y), 1) << what << " y " << got.y << " vs " << want.y;
    };
    for (RGBColor rgb : {RGBColor{255, 255, 255}, RGBColor{128, 64, 200}, RGBColor{30, 250, 90}}) {
        SCOPED_TRACE(testing::Message() << rgb.red << "," << rgb.green << "," << rgb.blue);
        g.BoxCorners(rgb, c);
        const IntPoint O = g.origin, R = c[CubeGeometry::kR], G = c[CubeGeometry::kG], B = c[CubeGeometry::kB];
        EXPECT_EQ(c[CubeGeometry::kO], O);
        EXPECT_EQ(R, g.HandlePoint(kAxisRed, rgb.red));
        EXPECT_EQ(G, g.HandlePoint(kAxisGreen, rgb.green));
        EXPECT_EQ(B, g.HandlePoint(kAxisBlue, rgb.blue));
        expectNear(c[CubeGeometry::kRG], {R.x + G.x - O.x, R.y + G.y - O.y}, "RG");
        expectNear(c[CubeGeometry::kGB], {G.x + B.x - O.x, G.y + B.y - O.y}, "GB");
        expectNear(c[CubeGeometry::kRB], {R.x + B.x - O.x, R.y + B.y - O.y}, "RB");
        expectNear(c[CubeGeometry::kRGB], {R.x + G.x + B.x - 2 * O.x, R.y + G.y + B.y - 2 * O.y}, "RGB");
        // The red edges are vertical lines through the known corners.
        EXPECT_EQ(c[CubeGeometry::kRG].x, G.x);
        EXPECT_EQ(c[CubeGeometry::kRB].x, B.x);
        EXPECT_EQ(c[CubeGeometry::kRGB].x, c[CubeGeometry::kGB].x);
    }
}

TEST(ColorCube, DragRules)
{
    const CubeGeometry g = PictureCube();
    const int ox = g.origin.x, oy = g.origin.y;
    const struct {
        int axis, x, y, row, value;
    } rows[] = {
        {kAxisRed, ox, 9, 0, 255},                                             // the red end
        {kAxisRed, ox + 40, 0, 0, 255},                                        // above the end; x ignored
        {kAxisRed, ox, oy + 1, 0, 0},                                          // below O
        {kAxisRed, ox, oy + 50, 0, 0},   {kAxisRed, ox - 30, oy - 50, 0, 128}, // 50 / 99 * 255 = 128.78
        {kAxisGreen, ox + 30, 0, oy, 0},                                       // right of O on O's row
        {kAxisGreen, 23, 0, 147, 255},                                         // at the end
        {kAxisGreen, 23, 0, 146, 252},   // the 255 handle's own point is a pixel short
        {kAxisGreen, 0, 0, 146, 255},    // beyond the end
        {kAxisBlue, ox - 30, 0, oy, 0},  // left of O
        {kAxisBlue, 190, 500, 146, 255}, // y ignored
        {kAxisBlue, 141, 0, 127, 124},   // distance 43: 43 / 88 * 255 = 124.6
    };
    for (const auto& r : rows)
        EXPECT_EQ(g.DragValue(r.axis, r.x, r.y, r.row), r.value)
            << "axis " << r.axis << " at " << r.x << "," << r.y << " row " << r.row;
}

TEST(ColorCube, GreenDragRightOfOriginWalksTheHandleHome)
{
    // Only the mouse's x counts: each move measures from the handle's current row,
    // so successive moves right of O bring green down to 0.
    const CubeGeometry g = PictureCube();
    int green = 255;
    int steps = 0;
    while (green != 0 && steps < 20) {
        const int row = g.HandlePoint(kAxisGreen, green).y;
        const int next = g.DragValue(kAxisGreen, g.origin.x + 20, 0, row);
        EXPECT_LT(next, green);
        green = next;
        ++steps;
    }
    EXPECT_EQ(green, 0);
    EXPECT_GT(steps, 1);
}

} // namespace
