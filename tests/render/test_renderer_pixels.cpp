// What only pixels show: hatch and dash gaps, the clip at a rounded corner,
// pictures and text the right way up.
#include "doc/SleevixDoc.h"
#include "platform/PainterDC.h"
#include "render/LabelRenderer.h"

#include "quadrant_source.h"
#include "solid_source.h"
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <set>

namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kWindow = 0xFFFF00FF;

void GivePicture(CLabelData& doc, std::shared_ptr<const PictureSource> src)
{
    const QSize s = src->PixelSize();
    doc.m_picture = CPicture::FromSource(std::move(src));
    ASSERT_EQ(QSize(doc.m_picture.GetWidth(), doc.m_picture.GetHeight()), s);
}

QImage Render(const CLabelData& doc, QSize size = QSize(800, 600), bool printing = false, int dpi = 96)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(kWindow);
    QPainter painter(&img);
    PainterDC dc(painter, dpi, dpi, size, printing);
    LabelRenderer::DrawLabel(doc, dc, size);
    return img;
}

// A plain label: square white frame, no lines, no text.
void MakePlain(CLabelData& doc)
{
    doc.m_nLineCount = 0;
    doc.m_bRoundFrame = 0;
}

int Dev(int origin, double logical, int dpi = 96)
{
    return int(std::lround(origin + logical * dpi / 254.0));
}

TEST(RendererPixels, HatchGapsTakeInnerColour)
{
    for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
        CLabelData doc;
        MakePlain(doc);
        doc.m_bSolidFill = 0;
        doc.m_nHatchStyle = style;
        doc.m_crFill = RGB(255, 0, 0);
        doc.m_crInner = RGB(0, 255, 0);
        const QImage img = Render(doc);
        std::set<QRgb> seen;
        for (int y = 284; y < 316; ++y)
            for (int x = 384; x < 416; ++x)
                seen.insert(img.pixel(x, y));
        EXPECT_EQ(seen, (std::set<QRgb>{kRed, kGreen})) << "style " << style;
    }
}

TEST(RendererPixels, HatchPeriodFollowsZoomAndKeepsSizeInPrint)
{
    struct Case {
        double zoom;
        bool printing;
        int dpi;
        int period;
    };
    for (const Case& c :
         {Case{1.0, false, 96, 8}, Case{2.0, false, 96, 16}, Case{0.5, false, 96, 4}, Case{3.0, true, 300, 25}}) {
        CLabelData doc;
        MakePlain(doc);
        doc.m_dZoom = c.zoom;
        doc.m_bSolidFill = 0;
        doc.m_nHatchStyle = HS_VERTICAL;
        doc.m_crFill = RGB(255, 0, 0);
        doc.m_crInner = RGB(0, 255, 0);
        const QSize size = c.printing ? QSize(2000, 1500) : QSize(800, 600);
        const QImage img = Render(doc, size, c.printing, c.dpi);
        const int row = size.height() / 2;
        std::vector<int> starts;
        for (int x = size.width() / 2 - 100; x < size.width() / 2 + 100; ++x)
            if (img.pixel(x, row) == kRed && img.pixel(x - 1, row) == kGreen)
                starts.push_back(x);
        ASSERT_GE(starts.size(), 3u) << "zoom " << c.zoom;
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_EQ(starts[i] - starts[i - 1], c.period) << "zoom " << c.zoom;
    }
}

TEST(RendererPixels, DashGapsTakeInnerColour)
{
    CLabelData doc;
    MakePlain(doc);
    doc.m_nLineStyle = PS_DASH;
    doc.m_crFrame = RGB(0, 0, 0);
    doc.m_crInner = RGB(0, 255, 0);
    const QImage img = Render(doc);
    // The top edge: the row of the frame with the most black.
    int edge = -1, most = 0;
    for (int y = 195; y < 215; ++y) {
        int n = 0;
        for (int x = 300; x < 500; ++x)
            n += img.pixel(x, y) == kBlack;
        if (n > most)
            most = n, edge = y;
    }
    ASSERT_GT(most, 50);
    std::vector<std::pair<QRgb, int>> runs;
    for (int x = 300; x < 500; ++x) {
        const QRgb p = img.pixel(x, edge);
        ASSERT_TRUE(p == kBlack || p == kGreen) << std::hex << p << " at " << std::dec << x;
        if (runs.empty() || runs.back().first != p)
            runs.push_back({p, 0});
        ++runs.back().second;
    }
    // Interior runs: 18-pixel dashes and 6-pixel gaps of a one-pixel pen at 96 dpi.
    ASSERT_GE(runs.size(), 6u);
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i].second, runs[i].first == kBlack ? 18 : 6);
}

TEST(RendererPixels, PictureClippedToRoundedOutline)
{
    for (bool round : {true, false}) {
        CLabelData doc;
        doc.m_nLineCount = 0;
        doc.m_bRoundFrame = round;
        doc.m_dZoom = 3.0;
        doc.m_nImageMode = 1;
        GivePicture(doc, std::make_shared<SolidSource>());
        const QImage img = Render(doc);
        const int left = Dev(400, -1050), top = Dev(300, -750); // y-down: top edge at 300 - 283
        const int cornerRadius = int(90 * 96 / 254.0 / 2);
        EXPECT_EQ(img.pixel(left + cornerRadius, top + cornerRadius), kBlue);
        EXPECT_EQ(img.pixel(left + 2, top + 2) == kBlue, !round) << (round ? "round" : "square");
        // Nothing spills past the label.
        EXPECT_NE(img.pixel(left - 2, top + 100), kBlue);
    }
}

TEST(RendererPixels, PicturesDrawUpright)
{
    struct Case {
        const char* name;
        int mode;
        double zoom;
        QPoint centre; // device centre of one drawn copy
        int offset;    // from the centre into each quadrant
    };
    // Centred: 40 px at zoom 2 = 80 units = 30 px around the label centre.
    // Stretched: the whole label. Tiled: the first 40 px tile at the top-left corner.
    const int left = Dev(400, -350), top = Dev(300, -250);
    for (const Case& c :
         {Case{"centred", 0, 2.0, {400, 300}, 7}, Case{"stretched", 1, 1.0, {400, 300}, 60},
          Case{"tiled", 2, 1.0, {left + 20, top + 20}, 10}, Case{"second tile", 2, 1.0, {left + 60, top + 60}, 10}}) {
        CLabelData doc;
        doc.m_nLineCount = 0;
        doc.m_nImageMode = c.mode;
        doc.m_dZoom = c.zoom;
        GivePicture(doc, std::make_shared<QuadrantSource>(40));
        const QImage img = Render(doc);
        const int d = c.offset;
        EXPECT_EQ(img.pixel(c.centre + QPoint(-d, -d)), kRed) << c.name;
        EXPECT_EQ(img.pixel(c.centre + QPoint(d, -d)), kGreen) << c.name;
        EXPECT_EQ(img.pixel(c.centre + QPoint(-d, d)), kBlue) << c.name;
        EXPECT_EQ(img.pixel(c.centre + QPoint(d, d)), kYellow) << c.name;
    }
}

struct Ink {
    QRect box;
    std::vector<int> perRow; // ink pixels per row of box
};

Ink FindInk(const QImage& img, QRect area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ink.box = ink.box.united(QRect(x, y, 1, 1));
    for (int y = ink.box.top(); y <= ink.box.bottom(); ++y) {
        int n = 0;
        for (int x = ink.box.left(); x <= ink.box.right(); ++x)
            n += qGray(img.pixel(x, y)) < 100;
        ink.perRow.push_back(n);
    }
    return ink;
}

CLabelData& TextDoc(CLabelData& doc, const QString& text, int height, unsigned align)
{
    MakePlain(doc);
    doc.m_crFrame = RGB(255, 255, 255);
    doc.m_strText = text;
    doc.m_logFont.lfHeight = height;
    doc.m_nTextAlign = align;
    return doc;
}

TEST(RendererPixels, TextUprightFromTheTopLeft)
{
    CLabelData doc;
    const QImage img = Render(TextDoc(doc, QStringLiteral("T"), 200, DT_LEFT));
    const int textLeft = Dev(400, -330), textTop = Dev(300, -230);
    const Ink ink = FindInk(img, QRect(260, 200, 280, 200));
    ASSERT_FALSE(ink.box.isEmpty());
    EXPECT_GE(ink.box.top(), textTop);
    EXPECT_LE(ink.box.top(), textTop + 25); // the cell's internal leading only
    EXPECT_GE(ink.box.left(), textLeft);
    EXPECT_LE(ink.box.left(), textLeft + 10);
    // A "T": the bar is at the top, the stem below it.
    EXPECT_GT(ink.perRow[1], 3 * ink.perRow[ink.perRow.size() * 3 / 4]);
}

TEST(RendererPixels, CentredLinesAndCutAtTheEdges)
{
    {
        CLabelData doc;
        const QImage img = Render(TextDoc(doc, QStringLiteral("H\r\nHHHH\r\nH"), 80, DT_CENTER));
        // Three bands of ink, each centred on the label.
        std::vector<QRect> bands;
        bool inBand = false;
        for (int y = 205; y < 400; ++y) {
            const Ink row = FindInk(img, QRect(270, y, 260, 1));
            if (!row.box.isEmpty()) {
                if (!inBand)
                    bands.push_back(row.box);
                bands.back() = bands.back().united(row.box);
            }
            inBand = !row.box.isEmpty();
        }
        ASSERT_EQ(bands.size(), 3u);
        EXPECT_LT(bands[0].top(), Dev(300, -230) + 10);
        for (const QRect& b : bands)
            EXPECT_NEAR((b.left() + b.right()) / 2.0, 400, 2.5);
        EXPECT_GT(bands[1].width(), 3 * bands[0].width());
    }
    {
        CLabelData doc;
        QString text = QString(200, QLatin1Char('W'));
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("\r\nWWW");
        const QImage img = Render(TextDoc(doc, text, 80, DT_LEFT));
        const QRect textRect(QPoint(Dev(400, -330), Dev(300, -230)), QPoint(Dev(400, 330) - 1, Dev(300, 230) - 1));
        const Ink ink = FindInk(img, QRect(200, 150, 400, 300));
        EXPECT_TRUE(textRect.contains(ink.box))
            << ink.box.left() << "," << ink.box.top() << " " << ink.box.right() << "," << ink.box.bottom();
        EXPECT_GE(ink.box.right(), textRect.right() - 3) << "the long line reaches the edge";
        EXPECT_GE(ink.box.bottom(), textRect.bottom() - 20) << "lines run down to the bottom";
    }
}

TEST(RendererPixels, TextScalesWithZoom)
{
    int heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        CLabelData doc;
        TextDoc(doc, QStringLiteral("H"), 100, DT_CENTER).m_dZoom = i ? 2.0 : 1.0;
        heights[i] = FindInk(Render(doc), QRect(0, 0, 800, 600)).box.height();
    }
    ASSERT_GT(heights[0], 10);
    EXPECT_NEAR(heights[1], 2 * heights[0], 2);
}

// A frame pen kilometres wide covers the whole view in its colour, dashed or
// not, whatever the zoom: nothing of the label, its shadow or the window shows.
TEST(RendererPixels, APenWiderThanTheViewCoversIt)
{
    struct Case {
        bool round;
        int style;
        double zoom;
    };
    const Case cases[] = {
        {true, PS_DASH, 1}, {true, PS_DOT, 4}, {true, PS_DASHDOTDOT, 10}, {true, PS_SOLID, 1}, {false, PS_SOLID, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << " style " << c.style << " zoom " << c.zoom);
        CLabelData doc;
        doc.m_nLineCount = 0;
        doc.m_strText.clear();
        doc.m_bRoundFrame = c.round;
        doc.m_nLineStyle = c.style;
        doc.m_nFrameWidth = 12582912;
        doc.m_crFrame = RGB(255, 0, 0);
        doc.m_crInner = RGB(0, 255, 0);
        doc.m_dZoom = c.zoom;
        const QImage img = Render(doc, QSize(320, 240));
        std::set<QRgb> colours;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                colours.insert(img.pixel(x, y));
        EXPECT_EQ(colours, std::set<QRgb>{kRed});
    }
    // A pen wider than the label but not the view covers the label's middle too.
    for (bool round : {true, false}) {
        CLabelData doc;
        doc.m_nLineCount = 0;
        doc.m_strText.clear();
        doc.m_bRoundFrame = round;
        doc.m_nFrameWidth = 1500;
        doc.m_crFrame = RGB(255, 0, 0);
        const QImage img = Render(doc, QSize(1600, 1200));
        EXPECT_EQ(img.pixel(800, 600), kRed) << "round " << round;
        EXPECT_EQ(img.pixel(5, 5), kWindow) << "round " << round;
    }
}

TEST(RendererPixels, ExtremeValuesFinishAndFillTheView)
{
    CLabelData doc;
    doc.m_nLabelWidth = INT_MAX;
    doc.m_nLabelHeight = INT_MAX;
    doc.m_dZoom = 1e300;
    doc.m_nFrameWidth = INT_MAX;
    doc.m_nLineCount = INT_MAX;
    doc.m_nLineStyle = PS_DASHDOTDOT;
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_DIAGCROSS;
    doc.m_crFill = RGB(255, 0, 0);
    doc.m_crInner = RGB(0, 255, 0);
    doc.m_strText = QStringLiteral("Huge");
    doc.m_nImageMode = 2;
    GivePicture(doc, std::make_shared<QuadrantSource>(4));
    const QImage img = Render(doc);
    // Everything on the device lies inside the label: tiles cover it.
    const QRgb centre = img.pixel(400, 300);
    EXPECT_TRUE(centre == kRed || centre == kGreen || centre == kBlue || centre == kYellow);
}

} // namespace
