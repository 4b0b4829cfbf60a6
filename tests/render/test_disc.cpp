// The disc label by pixels and by the recorded calls: its size, nothing on the
// hole or outside the edge, and the texts along the rim.
#include "doc/LabelData.h"
#include "doc/LabelTypes.h"
#include "platform/RecordingDC.h"
#include "render/LabelExport.h"
#include "render/LabelRenderer.h"

#include "solid_source.h"
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kDpi = 254; // one pixel is 0.1 mm

CLabelData Disc(std::int32_t outer = 1170, std::int32_t hole = 410)
{
    CLabelData doc;
    doc.m_nLabelType = kLabelTypeDisc;
    ApplyLabelType(doc, LabelTypeApply::Chosen);
    doc.m_nDiscDiameter = outer;
    doc.m_nHoleDiameter = hole;
    ApplyLabelType(doc, LabelTypeApply::Opened);
    doc.m_nFrameWidth = 1;
    doc.m_crFrame = RGB(0, 0, 0);
    doc.m_crFill = RGB(255, 0, 0);
    doc.m_crText = RGB(0, 160, 0);
    doc.m_strText.clear();
    return doc;
}

QImage Export(const CLabelData& doc)
{
    QString error;
    const QSize canvas = ExportPngSize(doc, kDpi, &error);
    EXPECT_FALSE(canvas.isEmpty()) << error.toStdString();
    QImage img(canvas, QImage::Format_ARGB32_Premultiplied);
    RenderLabelBand(doc, kDpi, canvas, 0, img);
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Distance of a pixel's centre from the canvas centre, in pixels (0.1 mm).
double Distance(const QImage& img, int x, int y)
{
    const double c = img.width() / 2 + 0.5;
    return std::hypot(x + 0.5 - c, y + 0.5 - (img.height() / 2 + 0.5));
}

// The run of opaque pixels on the middle row: its outer extent and the gap in it.
void MiddleRow(const QImage& img, int& outer, int& hole)
{
    const int y = img.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x) {
        if (qAlpha(img.pixel(x, y)) >= 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    outer = last - first + 1;
    int gapFirst = -1, gapLast = -1;
    for (int x = img.width() / 2; x >= 0 && qAlpha(img.pixel(x, y)) < 128; --x)
        gapFirst = x;
    for (int x = img.width() / 2; x < img.width() && qAlpha(img.pixel(x, y)) < 128; ++x)
        gapLast = x;
    hole = gapFirst < 0 ? 0 : gapLast - gapFirst + 1;
}

TEST(Disc, ExportedRingHasTheTypedSizeAndNothingOutsideIt)
{
    struct Case {
        const char* name;
        std::int32_t outer, hole;
        bool solid;
        int imageMode; // 3: no picture
        bool longText;
    };
    const Case cases[] = {
        {"solid 117/41", 1170, 410, true, 3, false},
        {"hatched full face", 1170, 170, false, 3, false},
        {"centred picture larger than the disc", 1180, 220, true, 0, false},
        {"stretched picture", 1160, 220, false, 1, false},
        {"tiled picture", 780, 410, true, 2, false},
        {"long text over everything", 1170, 410, false, 3, true},
        {"no hole", 300, 0, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelData doc = Disc(c.outer, c.hole);
        doc.m_bSolidFill = c.solid ? 1 : 0;
        doc.m_nHatchStyle = HS_DIAGCROSS;
        doc.m_nImageMode = c.imageMode;
        if (c.imageMode != 3)
            doc.m_picture =
                CPicture::FromSource(std::make_shared<SolidSource>(QSize(c.imageMode == 2 ? 97 : 1400, 1300)));
        if (c.longText) {
            QString line = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
            for (int i = 0; i < 40; ++i)
                doc.m_strText += line + QStringLiteral("\r\n");
            doc.m_logFont.lfHeight = 120;
            doc.m_strEdgeTextTop = line + line + line;
            doc.m_strEdgeTextBottom = line;
        }
        const QImage img = Export(doc);
        int outer = 0, hole = 0;
        MiddleRow(img, outer, hole);
        // The frame pen is one pixel wide, centred on each circle.
        EXPECT_NEAR(outer, c.outer, 1.0);
        EXPECT_NEAR(hole, c.hole, 1.0);

        const double r = c.outer / 2.0, h = c.hole / 2.0;
        int outside = 0, inHole = 0, drawn = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const int alpha = qAlpha(img.pixel(x, y));
                const double d = Distance(img, x, y);
                if (d > r + 1.5)
                    outside += alpha > 0;
                else if (d < h - 1.5)
                    inHole += alpha > 0;
                else if (d > h + 2 && d < r - 2 && alpha == 255)
                    ++drawn;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inHole, 0);
        EXPECT_GT(drawn, 0);
        if (c.longText) {
            // The text reached the ring (green ink was drawn).
            int green = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    green += img.pixel(x, y) == qRgb(0, 160, 0);
            EXPECT_GT(green, 100);
        }
    }
}

TEST(Disc, EdgeGlyphsSitOnTheirArcUprightInReadingOrder)
{
    const struct {
        const char* name;
        QString text;
        bool top;
        bool shrunk;
    } cases[] = {
        {"top", QStringLiteral("Office fluff waffles AV"), true, false},
        {"bottom", QStringLiteral("Side A \u2013 Side B"), false, false},
        {"bottom, Greek", QStringLiteral("\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"), false, false},
        {"top, too long for half the rim", QString(300, QLatin1Char('M')), true, true},
        {"bottom, too long", QString(300, QLatin1Char('x')), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelData doc = Disc();
        (c.top ? doc.m_strEdgeTextTop : doc.m_strEdgeTextBottom) = c.text;
        doc.m_nEdgeTextHeight = 50;
        RecordingDC dc(true, QSize(2000, 2000), kDpi, kDpi);
        LabelRenderer::DrawLabel(doc, dc, QSize());
        const auto calls = dc.Find("DrawArcText");
        ASSERT_EQ(calls.size(), 1u);
        const DrawCall& call = calls[0];
        EXPECT_EQ(call.args[1], c.top ? 1 : 0);
        const double rim = call.args[0];
        EXPECT_LE(rim, 1170 / 2);
        EXPECT_GE(rim, 1170 / 2 - 20);
        ASSERT_GE(call.arc.size(), std::size_t(c.text.size() / 2));

        const double radius = std::hypot(call.arc[0].baselineMid.x(), call.arc[0].baselineMid.y());
        // Inside the rim, by no more than a glyph cell.
        EXPECT_LT(radius, rim);
        EXPECT_GT(radius, rim - 60);
        double lastX = -1e9, firstAngle = 0, lastAngle = 0;
        for (std::size_t i = 0; i < call.arc.size(); ++i) {
            SCOPED_TRACE(i);
            const QPointF p = call.arc[i].baselineMid;
            EXPECT_NEAR(std::hypot(p.x(), p.y()), radius, 3.0); // 0.3 mm
            const double outward = std::atan2(p.y(), p.x());
            const double wanted = c.top ? outward : outward + std::numbers::pi;
            EXPECT_NEAR(std::remainder(call.arc[i].up - wanted, 2 * std::numbers::pi), 0.0, 1e-9);
            EXPECT_GT(p.x(), lastX); // left to right for the reader
            lastX = p.x();
            EXPECT_EQ(p.y() > 0, c.top);
            (i == 0 ? firstAngle : lastAngle) = outward;
        }
        // Centred on the vertical axis.
        const QPointF first = call.arc.front().baselineMid, last = call.arc.back().baselineMid;
        EXPECT_NEAR(first.x() + last.x(), 0.0, 60.0);
        // Half the circumference at most: the span stays within half the rim.
        EXPECT_LE(std::abs(lastAngle - firstAngle), std::numbers::pi);
        if (c.shrunk) {
            EXPECT_GT(std::abs(lastAngle - firstAngle), std::numbers::pi * 0.8);
        }
    }
}

// Upright by pixels: a T has its bar on the side away from the
// glyphs' feet, which for both texts is the upper side on the page.
TEST(Disc, EdgeTextIsUprightOnThePage)
{
    for (bool top : {true, false}) {
        SCOPED_TRACE(top ? "top" : "bottom");
        CLabelData doc = Disc();
        doc.m_crFill = RGB(255, 255, 255);
        doc.m_crFrame = RGB(255, 0, 0);
        doc.m_crText = RGB(0, 0, 0);
        (top ? doc.m_strEdgeTextTop : doc.m_strEdgeTextBottom) = QStringLiteral("T");
        doc.m_nEdgeTextHeight = 80;
        const QImage img = Export(doc);
        // Rows of dark pixels near the vertical axis, within the text's band.
        std::vector<int> counts;
        int firstRow = -1;
        for (int y = 0; y < img.height(); ++y) {
            int n = 0;
            for (int x = img.width() / 2 - 150; x < img.width() / 2 + 150; ++x) {
                const QRgb p = img.pixel(x, y);
                n += qAlpha(p) == 255 && qRed(p) < 100 && qGreen(p) < 100;
            }
            if (n > 0 && firstRow < 0)
                firstRow = y;
            if (firstRow >= 0)
                counts.push_back(n);
        }
        while (!counts.empty() && counts.back() == 0)
            counts.pop_back();
        ASSERT_GT(counts.size(), 20u);
        const std::size_t third = counts.size() / 3;
        int upper = 0, lower = 0;
        for (std::size_t i = 0; i < third; ++i) {
            upper += counts[i];
            lower += counts[counts.size() - 1 - i];
        }
        EXPECT_GT(upper, 2 * lower);
        // The top text is in the upper half of the disc, the bottom one in the lower.
        EXPECT_EQ(firstRow < img.height() / 2, top);
    }
}

// The straight text: what fits above the hole stays there, the rest goes below.
TEST(Disc, TextFillsTheBandAboveTheHoleThenBelowIt)
{
    const struct {
        const char* name;
        int lines;
        std::size_t bands;
    } cases[] = {{"title only", 1, 1}, {"title and list", 12, 2}, {"no text", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelData doc = Disc();
        doc.m_logFont.lfHeight = 50;
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << QStringLiteral("Line %1").arg(i);
        doc.m_strText = lines.join(QStringLiteral("\r\n"));
        doc.m_nTextAlign = DT_CENTER;
        RecordingDC dc(true, QSize(2000, 2000), kDpi, kDpi);
        LabelRenderer::DrawLabel(doc, dc, QSize());
        const auto texts = dc.Find("DrawText");
        ASSERT_EQ(texts.size(), c.bands);
        if (c.bands == 0)
            continue;
        // The upper band ends above the hole, the lower starts below it; both
        // lie within the ring and are centred.
        const auto& above = texts[0].args;
        EXPECT_LE(above[1], 1170 / 2);
        EXPECT_GE(above[3], 410 / 2);
        EXPECT_EQ(above[0], -above[2]);
        EXPECT_LE(std::hypot(above[2], above[3]), 1170 / 2.0);
        EXPECT_EQ(texts[0].format, unsigned(DT_CENTER));
        EXPECT_TRUE(texts[0].clipped);
        QString joined = texts[0].text;
        if (c.bands == 2) {
            const auto& below = texts[1].args;
            EXPECT_LE(below[1], -410 / 2);
            EXPECT_GE(below[3], -1170 / 2);
            EXPECT_LT(std::hypot(below[2], below[1]), 1170 / 2.0);
            EXPECT_LT(below[2], above[2]); // narrower: its lowest line is nearer the rim
            joined += QStringLiteral("\r\n") + texts[1].text;
        }
        EXPECT_TRUE(lines.join(QStringLiteral("\r\n")).startsWith(joined));
        EXPECT_TRUE(joined.startsWith(QStringLiteral("Line 0")));
    }
}

// Inner lines and the rounded frame are not drawn on a disc, and kept.
TEST(Disc, NoInnerLinesOrCornersButTheValuesStay)
{
    CLabelData doc = Disc();
    doc.m_nLineCount = 3;
    doc.m_bRoundFrame = 1;
    RecordingDC dc(false, QSize(2000, 2000), 96, 96);
    LabelRenderer::DrawLabel(doc, dc, QSize(2000, 2000));
    EXPECT_TRUE(dc.Find("RoundRect").empty()) << dc.Dump();
    EXPECT_TRUE(dc.Find("LineTo").empty()) << dc.Dump();
    EXPECT_TRUE(dc.Find("Rectangle").empty()) << dc.Dump();
    // Shadow, frame and the clip's path.
    EXPECT_EQ(dc.Find("Ring").size(), 3u) << dc.Dump();
    EXPECT_EQ(doc.m_nLineCount, 3);
    EXPECT_EQ(doc.m_bRoundFrame, 1);
}

} // namespace
