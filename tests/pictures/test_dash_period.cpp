// A dashed line in a metafile and one drawn by the label's drawing context
// follow one dash table: their periods, measured from the pixels, agree.
#include "helper_wmf_fixtures.h"
#include "pictures/WmfPlayer.h"
#include "platform/PainterDC.h"
#include "platform/PenRules.h"

#include "../test_names.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int kLength = 720; // of the line, in pixels at 96 dpi
constexpr int kHeight = 40;

// Which columns of the middle rows are inked.
std::vector<bool> Inked(const QImage& img)
{
    std::vector<bool> on(std::size_t(img.width()), false);
    const int mid = img.height() / 2;
    for (int x = 0; x < img.width(); ++x)
        for (int y = mid - 2; y <= mid + 2; ++y)
            if (qGray(img.pixel(x, y)) < 160)
                on[std::size_t(x)] = true;
    return on;
}

// The shortest shift that maps the inked columns onto themselves (all but a
// few edge pixels), over the middle of the line; 0 when there is none.
int Period(const std::vector<bool>& on)
{
    const int n = int(on.size());
    const int from = n / 8, to = n - n / 8;
    for (int p = 2; p < n / 4; ++p) {
        int differ = 0;
        for (int x = from; x + p < to; ++x)
            differ += on[std::size_t(x)] != on[std::size_t(x + p)];
        if (differ * 50 < to - from)
            return p;
    }
    return 0;
}

QImage DrawnByContext(int style, int scale)
{
    QImage img(kLength * scale, kHeight * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PainterDC dc(p, 96 * scale, 96 * scale, img.size(), false);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectPen(Pen{style, 0, RGB(0, 0, 0)});
    dc.MoveTo(0, img.height() / 2);
    dc.LineTo(img.width(), img.height() / 2);
    return img;
}

QImage DrawnByPlayer(int style, int scale)
{
    // A frame of kLength x kHeight pixels at 96 dpi, drawn scale times its size.
    const QByteArray bytes = fixtures::WmfWriter::Placeable(0, 0, kLength, kHeight, 96)
                                 .SetBkMode(TRANSPARENT)
                                 .CreatePen(style, 0, RGB(0, 0, 0))
                                 .Select(0)
                                 .MoveTo(0, kHeight / 2)
                                 .LineTo(kLength, kHeight / 2)
                                 .Bytes();
    std::shared_ptr<const wmf::WmfPicture> pic;
    EXPECT_TRUE(wmf::LoadWmf(bytes, pic));
    QImage img(kLength * scale, kHeight * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (pic) {
        QPainter p(&img);
        // The header stores the size in hundredths of a millimetre.
        EXPECT_NEAR(pic->NaturalSize().width(), kLength, 0.1);
        EXPECT_NEAR(pic->NaturalSize().height(), kHeight, 0.1);
        wmf::Play(pic->Doc(), pic->NaturalSize(), p, QRectF(QPointF(0, 0), QSizeF(img.size())));
    }
    return img;
}

struct DashCase {
    const char* name;
    int style;
    int scale; // device pixels per pixel at 96 dpi
};

class DashPeriod : public ::testing::TestWithParam<DashCase> { };

TEST_P(DashPeriod, PlayerAndDrawingContextAgree)
{
    const DashCase& c = GetParam();
    const QList<qreal> pattern = PenRules::DashPattern(c.style, c.scale, 0, 0);
    const int expected = int(std::lround(std::accumulate(pattern.begin(), pattern.end(), 0.0)));
    ASSERT_GT(expected, 0);

    const std::vector<bool> context = Inked(DrawnByContext(c.style, c.scale));
    const std::vector<bool> player = Inked(DrawnByPlayer(c.style, c.scale));
    // Both lines are there and broken, not solid or missing.
    for (const auto* on : {&context, &player}) {
        const auto inked = std::count(on->begin(), on->end(), true);
        EXPECT_GT(inked, std::ptrdiff_t(on->size() / 5));
        EXPECT_LT(inked, std::ptrdiff_t(on->size() * 9 / 10));
    }
    EXPECT_EQ(Period(context), expected);
    EXPECT_EQ(Period(player), Period(context));
}

INSTANTIATE_TEST_SUITE_P(Styles, DashPeriod,
                         ::testing::Values(DashCase{"dash", PS_DASH, 1}, DashCase{"dot", PS_DOT, 1},
                                           DashCase{"dash_dot", PS_DASHDOT, 1},
                                           DashCase{"dash_dot_dot", PS_DASHDOTDOT, 1},
                                           DashCase{"dash_at_twice_the_size", PS_DASH, 2},
                                           DashCase{"dash_dot_at_twice_the_size", PS_DASHDOT, 2}),
                         [](const auto& test) { return TestName(test.param.name); });

} // namespace
