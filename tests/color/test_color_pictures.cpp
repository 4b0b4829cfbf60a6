#include "color/ColorModel.h"
#include "color/ColorPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectClose(QRgb got, RGBColor want, int tolerance, const char* where)
{
    EXPECT_LE(std::abs(qRed(got) - want.red), tolerance) << where;
    EXPECT_LE(std::abs(qGreen(got) - want.green), tolerance) << where;
    EXPECT_LE(std::abs(qBlue(got) - want.blue), tolerance) << where;
}

TEST(ColorPictures, WheelShowsHueByAngleAndSaturationByDistance)
{
    const QImage& w = HsbWheelPicture();
    ASSERT_EQ(w.size(), QSize(202, 201));
    EXPECT_EQ(w.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu); // white centre

    for (int deg = 0; deg < 360; deg += 15) {
        for (int d : {20, 60, 99}) {
            const double a = deg * M_PI / 180;
            const int x = 100 + int(std::lround(d * std::cos(a)));
            const int y = 100 - int(std::lround(d * std::sin(a)));
            // The exact angle and distance of the pixel that was sampled.
            double h = std::atan2(100.0 - y, x - 100.0) * 180 / M_PI;
            if (h < 0)
                h += 360;
            const double r = std::hypot(x - 100.0, 100.0 - y);
            const RGBColor want = HSBColor{int(h) % 360, int(r / 100 * 255), 255}.ToRGB();
            ExpectClose(w.pixel(x, y), want, 6, qPrintable(QStringLiteral("%1 deg, %2 px").arg(deg).arg(d)));
        }
    }
    // Outside the disc: the background, which never occurs inside it.
    for (QPoint p : {QPoint(0, 0), QPoint(201, 200), QPoint(201, 100), QPoint(100, 0) + QPoint(30, 0)})
        EXPECT_EQ(w.pixel(p), kPictureBackground) << p.x() << "," << p.y();
    EXPECT_NE(w.pixel(0, 100), kPictureBackground); // on the rim: distance 100 is inside
    int background = 0;
    for (int y = 0; y < w.height(); ++y)
        for (int x = 0; x < w.width(); ++x)
            if (w.pixel(x, y) == kPictureBackground) {
                ++background;
                EXPECT_FALSE(InsideWheel(x, y, 100, 100)) << x << "," << y;
            }
    // The disc holds the points less than 101 pixels from the centre.
    EXPECT_GT(background, 202 * 201 - 32400);
    EXPECT_LT(background, 202 * 201 - 31400);
}

TEST(ColorPictures, CubeFacesAxesAndArrowheads)
{
    const QImage& c = RgbCubePicture();
    ASSERT_EQ(c.size(), QSize(190, 190));
    const CubeGeometry g;
    // White axis lines from the black corner.
    EXPECT_EQ(c.pixel(102, 60) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(c.pixel(g.origin.x, g.origin.y) & 0xFFFFFF, 0xFFFFFFu);

    // A face point a * axis1 + b * axis2 shows those fractions of 255.
    auto facePoint = [&](int k1, double a, int k2, double b) {
        const double x = g.origin.x + a * (g.end[k1].x - g.origin.x) + b * (g.end[k2].x - g.origin.x);
        const double y = g.origin.y + a * (g.end[k1].y - g.origin.y) + b * (g.end[k2].y - g.origin.y);
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    };
    const struct {
        int k1, k2;
        double a, b;
    } samples[] = {
        {kAxisRed, kAxisGreen, 0.5, 0.5},  {kAxisRed, kAxisGreen, 0.9, 0.2},   {kAxisRed, kAxisBlue, 0.3, 0.8},
        {kAxisRed, kAxisBlue, 0.95, 0.95}, {kAxisGreen, kAxisBlue, 0.5, 0.25}, {kAxisGreen, kAxisBlue, 0.9, 0.9},
    };
    for (const auto& s : samples) {
        int comp[3] = {0, 0, 0};
        comp[s.k1] = int(s.a * 255);
        comp[s.k2] = int(s.b * 255);
        const QPoint p = facePoint(s.k1, s.a, s.k2, s.b);
        ExpectClose(c.pixel(p), {comp[0], comp[1], comp[2]}, 8,
                    qPrintable(QStringLiteral("face %1%2 at %3,%4").arg(s.k1).arg(s.k2).arg(p.x()).arg(p.y())));
    }

    // Arrowheads in the axis colour beyond the ends: above red, below-left of green,
    // below-right of blue; outlined in black.
    EXPECT_EQ(c.pixel(102, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(c.pixel(19, 150) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c.pixel(184, 149) & 0xFFFFFF, 0x0000FFu);
    bool blackOutline = false;
    for (int y = 0; y < 9; ++y)
        blackOutline |= (c.pixel(102, y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(blackOutline);

    // Background around the hexagon.
    for (QPoint p :
         {QPoint(0, 0), QPoint(189, 189), QPoint(10, 10), QPoint(180, 20), QPoint(20, 180), QPoint(175, 175)})
        EXPECT_EQ(c.pixel(p), kPictureBackground) << p.x() << "," << p.y();
}

TEST(ColorPictures, LoadingReplacesOnlyTheBackground)
{
    const QColor face(12, 34, 56);
    const QImage wheel = LoadColorPicture(IDB_HSB_WHEEL, face);
    const QImage cube = LoadColorPicture(IDB_RGB_CUBE, face);
    ASSERT_EQ(wheel.size(), HsbWheelPicture().size());
    ASSERT_EQ(cube.size(), RgbCubePicture().size());
    for (const auto& [loaded, original] : {std::pair(wheel, HsbWheelPicture()), std::pair(cube, RgbCubePicture())}) {
        int replaced = 0;
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                if (original.pixel(x, y) == kPictureBackground) {
                    ASSERT_EQ(loaded.pixel(x, y), face.rgb());
                    ++replaced;
                } else {
                    ASSERT_EQ(loaded.pixel(x, y), original.pixel(x, y));
                }
            }
        EXPECT_GT(replaced, 1000);
    }
    EXPECT_TRUE(LoadColorPicture(999, face).isNull());
    // The cached originals are not touched by loading.
    EXPECT_EQ(HsbWheelPicture().pixel(0, 0), kPictureBackground);
}

} // namespace
