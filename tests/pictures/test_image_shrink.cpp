// Shrinking opaque images by area: against an exact average in floating point
// for a table of shapes, plain colours kept exactly, and what it refuses.
#include "pictures/ImageShrink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

QImage Noise(QSize size, std::uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(int(state >> 24), int((state >> 16) & 255), int((state >> 8) & 255)));
        }
    return image;
}

// The share of source pixel s inside result pixel d when `from` pixels become `to`.
double Overlap(int s, int d, int from, int to)
{
    const double lo = double(d) * from / to, hi = double(d + 1) * from / to;
    return std::max(0.0, std::min(double(s + 1), hi) - std::max(double(s), lo));
}

// The largest difference of any channel from the exact area average.
int LargestError(const QImage& src, const QImage& out)
{
    int worst = 0;
    const int sw = src.width(), sh = src.height(), dw = out.width(), dh = out.height();
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            double sum[3] = {0, 0, 0}, area = 0;
            for (int sy = y * sh / dh; sy < sh && sy <= (y + 1) * sh / dh; ++sy)
                for (int sx = x * sw / dw; sx < sw && sx <= (x + 1) * sw / dw; ++sx) {
                    const double w = Overlap(sx, x, sw, dw) * Overlap(sy, y, sh, dh);
                    const QRgb p = src.pixel(sx, sy);
                    sum[0] += w * qRed(p);
                    sum[1] += w * qGreen(p);
                    sum[2] += w * qBlue(p);
                    area += w;
                }
            const QRgb got = out.pixel(x, y);
            EXPECT_EQ(qAlpha(got), 255);
            const int channels[3] = {qRed(got), qGreen(got), qBlue(got)};
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, int(std::lround(std::abs(channels[c] - sum[c] / area))));
        }
    return worst;
}

} // namespace

TEST(ImageShrink, EachPixelIsTheAverageOfTheAreaItCovers)
{
    const struct {
        QSize from, to;
    } cases[] = {
        {{96, 72}, {80, 60}},   {{81, 61}, {80, 60}}, {{159, 100}, {80, 97}}, {{128, 96}, {80, 60}}, {{3, 3}, {2, 2}},
        {{80, 200}, {80, 101}}, {{17, 1}, {9, 1}},    {{5, 5}, {5, 5}},       {{1000, 3}, {501, 2}},
    };
    for (const auto& c : cases) {
        const QImage src = Noise(c.from, std::uint32_t(c.from.width() * 7 + c.to.height()));
        ASSERT_TRUE(CanShrinkOpaque(src, c.to));
        const QImage out = ShrinkOpaque(src, c.to);
        ASSERT_EQ(out.size(), c.to);
        EXPECT_EQ(out.format(), QImage::Format_RGB32);
        EXPECT_LE(LargestError(src, out), 1) << c.from.width() << "x" << c.from.height();
    }
    const QImage same = Noise({7, 5}, 3);
    EXPECT_EQ(ShrinkOpaque(same, same.size()), same);
}

TEST(ImageShrink, PlainColoursStayExactlyThemselves)
{
    for (const QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(1, 128, 254), qRgb(37, 0, 200)}) {
        QImage src(97, 73, QImage::Format_RGB32);
        src.fill(colour);
        const QImage out = ShrinkOpaque(src, {80, 60});
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), colour) << x << "," << y;
    }
}

TEST(ImageShrink, RefusesWhatItDoesNotShrink)
{
    const QImage rgb = Noise({100, 80}, 1);
    QImage alpha(100, 80, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    const struct {
        const QImage& image;
        QSize to;
    } cases[] = {
        {alpha, {80, 60}},  // not opaque 32-bit
        {rgb, {50, 60}},    // half the width: too far
        {rgb, {80, 40}},    // half the height
        {rgb, {101, 80}},   // larger
        {rgb, {0, 10}},     // empty
        {QImage(), {1, 1}}, // nothing
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CanShrinkOpaque(c.image, c.to)) << c.to.width() << "x" << c.to.height();
        EXPECT_TRUE(ShrinkOpaque(c.image, c.to).isNull());
    }
}
