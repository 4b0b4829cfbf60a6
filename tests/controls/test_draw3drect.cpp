#include "controls/Draw3dRect.h"

#include "test_names.h"
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
const QColor kBack(10, 20, 30);
const QColor kA(250, 0, 0);
const QColor kB(0, 0, 250);

// What the frame of (l, t, r, b) puts at (x, y): 'A', 'B' or '.' (untouched).
char Expected(int l, int t, int r, int b, int x, int y)
{
    if (r <= l || b <= t)
        return '.';
    if (x == r - 1 && y >= t && y <= b - 1)
        return 'B';
    if (y == b - 1 && x >= l && x <= r - 1)
        return 'B';
    if (y == t && x >= l && x <= r - 2)
        return 'A';
    if (x == l && y >= t && y <= b - 2)
        return 'A';
    return '.';
}

struct Case {
    int l, t, r, b;
};

class Draw3dRectTest : public ::testing::TestWithParam<Case> { };

TEST_P(Draw3dRectTest, PaintsExactlyTheFramePixels)
{
    const Case c = GetParam();
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(kBack);
    {
        QPainter p(&img);
        Draw3dRect(p, c.l, c.t, c.r, c.b, kA, kB);
    }
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const char e = Expected(c.l, c.t, c.r, c.b, x, y);
            const QColor want = e == 'A' ? kA : e == 'B' ? kB : kBack;
            ASSERT_EQ(QColor(img.pixel(x, y)), want) << "pixel " << x << "," << y << " expected " << e;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rects, Draw3dRectTest,
                         ::testing::Values(Case{2, 3, 10, 8}, Case{0, 0, 16, 16}, Case{4, 4, 6, 6}, Case{5, 5, 6, 6},
                                           Case{3, 9, 12, 10}, Case{5, 5, 5, 9}, Case{-3, -2, 4, 5}),
                         [](const auto& test) {
                             const Case& c = test.param;
                             // Formatted in one call: GCC 12 warns (-Wrestrict, a false positive)
                             // on a chain of std::string concatenations here.
                             char name[64];
                             std::snprintf(name, sizeof name, "L%d_T%d_R%d_B%d", c.l, c.t, c.r, c.b);
                             return TestName(name);
                         });

TEST(Draw3dRect, QRectFormUsesWidthAndHeightAsExclusiveEdges)
{
    QImage a(12, 12, QImage::Format_RGB32), b(12, 12, QImage::Format_RGB32);
    a.fill(kBack);
    b.fill(kBack);
    {
        QPainter pa(&a), pb(&b);
        Draw3dRect(pa, QRect(1, 2, 7, 5), kA, kB);
        Draw3dRect(pb, 1, 2, 8, 7, kA, kB);
    }
    EXPECT_EQ(a, b);
}
} // namespace
