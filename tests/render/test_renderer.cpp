// The label renderer's geometry, asserted through the recorded drawing calls.
#include "doc/SleevixDoc.h"
#include "platform/RecordingDC.h"
#include "render/LabelRenderer.h"

#include "solid_source.h"
#include "test_names.h"
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Gives the document a loaded picture of w x h screen pixels without a file.
void GivePicture(CLabelData& doc, int w, int h)
{
    doc.m_picture = CPicture::FromSource(std::make_shared<SolidSource>(QSize(w, h)));
    ASSERT_EQ(doc.m_picture.GetWidth(), w);
    ASSERT_EQ(doc.m_picture.GetHeight(), h);
}

// Drawn calls named op (not those recorded into the path).
std::vector<DrawCall> Drawn(const RecordingDC& dc, std::string_view op)
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : dc.Find(op))
        if (!c.inPath)
            out.push_back(c);
    return out;
}

std::vector<DrawCall> InPath(const RecordingDC& dc)
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : dc.Calls())
        if (c.inPath)
            out.push_back(c);
    return out;
}

std::vector<int> LineYs(const RecordingDC& dc)
{
    std::vector<int> ys;
    for (const DrawCall& c : Drawn(dc, "LineTo"))
        ys.push_back(c.args[1]);
    return ys;
}

size_t IndexOf(const RecordingDC& dc, std::string_view op, bool inPath = false)
{
    for (size_t i = 0; i < dc.Calls().size(); ++i)
        if (dc.Calls()[i].op == op && dc.Calls()[i].inPath == inPath)
            return i;
    return SIZE_MAX;
}

struct ZoomCase {
    double zoom;
    std::vector<int> frame;  // RoundRect args: R and the corner twice
    std::vector<int> shadow; // RoundRect args
    std::vector<int> lineYs;
    int lineX1, lineX2;
    std::vector<int> text;
    int fontHeight;
};

class RendererZoom : public ::testing::TestWithParam<ZoomCase> { };

TEST_P(RendererZoom, NewDocumentGeometry)
{
    const ZoomCase& c = GetParam();
    CLabelData doc;
    doc.m_dZoom = c.zoom;
    doc.m_strText = QStringLiteral("Label");
    RecordingDC dc(false, QSize(800, 600));
    dc.SetShadowColor(RGB(10, 20, 30));
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    SCOPED_TRACE(dc.Dump());

    ASSERT_EQ(dc.Find("SetMapMode").size(), 1u);
    EXPECT_EQ(dc.Find("SetMapMode")[0].args, std::vector<int>{MM_LOMETRIC});
    EXPECT_EQ(dc.Find("SetViewportOrg")[0].args, (std::vector<int>{400, 300}));
    ASSERT_EQ(dc.Find("SetPatternScale").size(), 1u);
    EXPECT_DOUBLE_EQ(dc.Find("SetPatternScale")[0].value, c.zoom);

    // Shadow first, then the frame, both rounded; the outline went into the path.
    const auto rounds = Drawn(dc, "RoundRect");
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].args, c.shadow);
    EXPECT_EQ(rounds[0].brush, Brush::MakeSolid(RGB(10, 20, 30)));
    EXPECT_EQ(rounds[0].pen, (Pen{PS_SOLID, 1, RGB(10, 20, 30)}));
    EXPECT_EQ(rounds[1].args, c.frame);
    EXPECT_EQ(rounds[1].brush, Brush::MakeSolid(RGB(255, 255, 255)));
    EXPECT_EQ(rounds[1].pen, (Pen{PS_SOLID, LabelRenderer::T(c.zoom), RGB(0, 0, 0)}));
    EXPECT_EQ(rounds[1].bkColor, RGB(255, 255, 255));
    EXPECT_EQ(rounds[1].bkMode, OPAQUE);
    const auto path = InPath(dc);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].op, "RoundRect");
    EXPECT_EQ(path[0].args, c.frame);

    // Inner lines with the frame pen, nothing clipped without a picture.
    EXPECT_EQ(LineYs(dc), c.lineYs);
    for (const DrawCall& m : Drawn(dc, "MoveTo"))
        EXPECT_EQ(m.args[0], c.lineX1);
    for (const DrawCall& l : Drawn(dc, "LineTo")) {
        EXPECT_EQ(l.args[0], c.lineX2);
        EXPECT_EQ(l.pen, rounds[1].pen);
        EXPECT_FALSE(l.clipped);
    }
    EXPECT_TRUE(dc.Find("SelectClipPath").empty());

    // Text last, transparent, in the text colour, font scaled with the label.
    const auto text = dc.Find("DrawText");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].args, c.text);
    EXPECT_EQ(text[0].text, QStringLiteral("Label"));
    EXPECT_EQ(text[0].bkMode, TRANSPARENT);
    EXPECT_EQ(text[0].font.lfHeight, c.fontHeight);
    EXPECT_EQ(text[0].font.FaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(text[0].pen, (Pen{PS_SOLID, 0, RGB(0, 0, 0)})) << "frame pen must be deselected before the text";
    EXPECT_EQ(dc.Find("SelectFont").back().font.lfHeight, 0) << "previous font selected again";

    EXPECT_LT(IndexOf(dc, "RoundRect"), IndexOf(dc, "BeginPath"));
    EXPECT_LT(IndexOf(dc, "EndPath"), IndexOf(dc, "LineTo"));
    EXPECT_LT(IndexOf(dc, "LineTo"), IndexOf(dc, "DrawText"));
}

INSTANTIATE_TEST_SUITE_P(Zooms, RendererZoom,
                         ::testing::Values(ZoomCase{1.0,
                                                    {-350, 250, 350, -250, 30, 30},
                                                    {-320, 220, 380, -280, 30, 30},
                                                    {-200, -130, -60},
                                                    -330,
                                                    330,
                                                    {-330, 230, 330, -230},
                                                    50},
                                           ZoomCase{0.25,
                                                    {-87, 62, 87, -62, 7, 7},
                                                    {-57, 32, 117, -92, 7, 7},
                                                    {-49, -31, -13},
                                                    -82,
                                                    82,
                                                    {-82, 57, 82, -57},
                                                    12},
                                           ZoomCase{2.0,
                                                    {-700, 500, 700, -500, 60, 60},
                                                    {-670, 470, 730, -530, 60, 60},
                                                    {-400, -260, -120},
                                                    -660,
                                                    660,
                                                    {-660, 460, 660, -460},
                                                    100},
                                           ZoomCase{1.5,
                                                    {-525, 375, 525, -375, 45, 45},
                                                    {-495, 345, 555, -405, 45, 45},
                                                    {-300, -195, -90},
                                                    -495,
                                                    495,
                                                    {-495, 345, 495, -345},
                                                    75}),
                         [](const auto& test) { return "Zoom" + NumberName(test.param.zoom); });

// Zoom values no one can draw at fall back to 1.0.
class RendererBadZoom : public ::testing::TestWithParam<double> { };

TEST_P(RendererBadZoom, DrawsAsZoomOne)
{
    CLabelData reference;
    RecordingDC expected;
    LabelRenderer::DrawLabel(reference, expected, QSize(800, 600));

    CLabelData doc;
    doc.m_dZoom = GetParam();
    RecordingDC dc;
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    EXPECT_EQ(dc.Dump(), expected.Dump());
}

INSTANTIATE_TEST_SUITE_P(Values, RendererBadZoom,
                         ::testing::Values(std::numeric_limits<double>::quiet_NaN(), 0.0, -2.0,
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity()),
                         [](const auto& test) {
                             const double z = test.param;
                             if (std::isnan(z))
                                 return std::string("NaN");
                             if (std::isinf(z))
                                 return std::string(z > 0 ? "PlusInfinity" : "MinusInfinity");
                             return NumberName(z);
                         });

TEST(Renderer, SquareFrameOutlineFollowsWin9xFlag)
{
    struct Case {
        bool win9x;
        std::vector<std::string> pathOps;
    };
    for (const Case& c : {Case{true, {"MoveTo", "LineTo", "LineTo", "LineTo", "LineTo"}}, Case{false, {"Rectangle"}}}) {
        CLabelData doc;
        doc.m_bRoundFrame = 0;
        doc.m_bWin9x = c.win9x;
        RecordingDC dc;
        LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
        SCOPED_TRACE(dc.Dump());

        const auto path = InPath(dc);
        std::vector<std::string> ops;
        for (const DrawCall& p : path)
            ops.push_back(p.op);
        EXPECT_EQ(ops, c.pathOps);
        if (c.win9x) {
            const std::vector<std::vector<int>> points{{-350, 250}, {350, 250}, {350, -250}, {-350, -250}, {-350, 250}};
            for (size_t i = 0; i < path.size(); ++i)
                EXPECT_EQ(path[i].args, points[i]);
        } else {
            EXPECT_EQ(path[0].args, (std::vector<int>{-350, 250, 350, -250}));
        }
        // The visible frame and the shadow are plain rectangles either way.
        const auto rects = Drawn(dc, "Rectangle");
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0].args, (std::vector<int>{-320, 220, 380, -280}));
        EXPECT_EQ(rects[1].args, (std::vector<int>{-350, 250, 350, -250}));
        EXPECT_TRUE(Drawn(dc, "RoundRect").empty());
    }
}

TEST(Renderer, PrintingIgnoresZoomAndShadowAndCentresOnDevice)
{
    CLabelData doc;
    doc.m_nLabelType = 3;
    doc.m_nLabelWidth = 1500;
    doc.m_nLabelHeight = 1200;
    doc.m_nLineCount = 0;
    doc.m_dZoom = 2.0;
    RecordingDC dc(true, QSize(4961, 7016), 600, 600);
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    SCOPED_TRACE(dc.Dump());

    EXPECT_EQ(dc.Find("SetViewportOrg")[0].args, (std::vector<int>{2480, 3508}));
    EXPECT_DOUBLE_EQ(dc.Find("SetPatternScale")[0].value, 1.0);
    const auto rounds = Drawn(dc, "RoundRect");
    ASSERT_EQ(rounds.size(), 1u) << "no shadow when printing";
    EXPECT_EQ(rounds[0].args, (std::vector<int>{-750, 600, 750, -600, 30, 30}));
    EXPECT_EQ(rounds[0].pen.width, 1);
    EXPECT_EQ(dc.Find("DrawText")[0].args, (std::vector<int>{-730, 580, 730, -580}));
    EXPECT_EQ(dc.Find("DrawText")[0].font.lfHeight, 50);
}

TEST(Renderer, FillPenAndBackgroundFromDocument)
{
    CLabelData doc;
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_DIAGCROSS;
    doc.m_crFill = RGB(200, 0, 0);
    doc.m_crInner = RGB(0, 200, 0);
    doc.m_crFrame = RGB(0, 0, 200);
    doc.m_nLineStyle = PS_DASHDOT;
    doc.m_nFrameWidth = 3;
    doc.m_dZoom = 2.0;
    doc.m_crText = RGB(1, 2, 3);
    doc.m_nTextAlign = DT_RIGHT;
    RecordingDC dc;
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));

    const auto frame = Drawn(dc, "RoundRect").back();
    EXPECT_EQ(frame.brush, Brush::MakeHatch(HS_DIAGCROSS, RGB(200, 0, 0)));
    EXPECT_EQ(frame.pen, (Pen{PS_DASHDOT, 6, RGB(0, 0, 200)}));
    EXPECT_EQ(frame.bkColor, RGB(0, 200, 0));
    EXPECT_EQ(frame.bkMode, OPAQUE);
    for (const DrawCall& l : Drawn(dc, "LineTo")) {
        EXPECT_EQ(l.pen, frame.pen);
        EXPECT_EQ(l.bkColor, RGB(0, 200, 0));
    }
    const auto text = dc.Find("DrawText")[0];
    EXPECT_EQ(text.textColor, RGB(1, 2, 3));
    EXPECT_EQ(text.format, unsigned(DT_RIGHT));
}

struct CentredCase {
    int w, h;
    double zoom;
    std::vector<int> expected;
};

TEST(RendererPicture, CentredPlacement)
{
    for (const CentredCase& c :
         {CentredCase{200, 100, 1.5, {-150, 75, 300, -150}}, CentredCase{201, 99, 1.0, {-100, 49, 201, -99}},
          CentredCase{640, 480, 0.5, {-160, 120, 320, -240}}}) {
        CLabelData doc;
        doc.m_dZoom = c.zoom;
        doc.m_nImageMode = 0;
        doc.m_strText = QStringLiteral("x");
        GivePicture(doc, c.w, c.h);
        RecordingDC dc;
        LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
        SCOPED_TRACE(dc.Dump());

        const auto pics = dc.Find("DrawPicture");
        ASSERT_EQ(pics.size(), 1u);
        EXPECT_EQ(pics[0].args, c.expected);
        EXPECT_EQ(pics[0].picture, doc.m_picture.Source().get());
        EXPECT_TRUE(pics[0].clipped);
        // The clip stays for the lines and the text.
        EXPECT_LT(IndexOf(dc, "SelectClipPath"), IndexOf(dc, "DrawPicture"));
        EXPECT_LT(IndexOf(dc, "RoundRect"), IndexOf(dc, "DrawPicture")) << "frame first, picture over it";
        for (const DrawCall& l : Drawn(dc, "LineTo"))
            EXPECT_TRUE(l.clipped);
        EXPECT_TRUE(dc.Find("DrawText")[0].clipped);
    }
}

TEST(RendererPicture, StretchedFillsLabelRectangle)
{
    for (QSize pic : {QSize(10, 300), QSize(640, 20)}) {
        for (double zoom : {1.0, 0.25}) {
            CLabelData doc;
            doc.m_dZoom = zoom;
            doc.m_nImageMode = 1;
            GivePicture(doc, pic.width(), pic.height());
            RecordingDC dc;
            LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
            const auto pics = dc.Find("DrawPicture");
            ASSERT_EQ(pics.size(), 1u);
            const auto r = LabelRenderer::LabelRect(doc, LabelRenderer::DrawZoom(doc, dc));
            EXPECT_EQ(pics[0].args, (std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top}));
        }
    }
}

TEST(RendererPicture, UnloadedPictureDrawsLikeNoPicture)
{
    CLabelData reference;
    reference.m_nImageMode = 3;
    RecordingDC expected;
    LabelRenderer::DrawLabel(reference, expected, QSize(800, 600));

    for (int mode : {0, 1, 2}) {
        CLabelData doc;
        doc.m_nImageMode = mode;
        doc.m_picture.Load(QStringLiteral("/nonexistent/picture.bmp"));
        RecordingDC dc;
        LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
        EXPECT_EQ(dc.Dump(), expected.Dump()) << "mode " << mode;
    }
    // A loaded picture with placement 3 is not drawn either.
    CLabelData doc;
    GivePicture(doc, 50, 50);
    RecordingDC dc;
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    EXPECT_EQ(dc.Dump(), expected.Dump());
}

struct TileCase {
    const char* name;
    bool printing;
    int dpi;
    int picW, picH;
    double zoom;
    int imageMode;
    std::vector<int> expected; // x0, y0, tw, th, cols, rows
};

TEST(RendererPicture, TileGrid)
{
    const TileCase cases[] = {
        // 40 px -> 106 units at 96 dpi; columns at 0..636 (<= 700), rows at 0..553 (<= 500 + 79).
        {"screen", false, 96, 40, 30, 1.0, 2, {-350, 250, 106, 79, 7, 8}},
        // Printing ignores the zoom and tiles at the size a 96 dpi screen shows at
        // zoom 1, whatever the device's resolution.
        {"printer 600 dpi", true, 600, 40, 30, 3.0, 2, {-350, 250, 106, 79, 7, 8}},
        {"printer 1200 dpi", true, 1200, 40, 30, 3.0, 2, {-350, 250, 106, 79, 7, 8}},
        // The last column may start right on the label's edge (i <= totalW):
        // 96 px -> 254 units: columns at 0, 254, 508 (762 > 700), rows at 0 .. 508 (635 > 627).
        {"edge", true, 254, 96, 48, 1.0, 7, {-350, 250, 254, 127, 3, 5}},
        {"exact edge", false, 254, 70, 50, 1.0, 7, {-350, 250, 70, 50, 11, 12}},
        {"zoomed", false, 96, 40, 30, 2.0, -1, {-700, 500, 212, 159, 7, 8}},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelData doc;
        doc.m_dZoom = c.zoom;
        doc.m_nImageMode = c.imageMode;
        GivePicture(doc, c.picW, c.picH);
        RecordingDC dc(c.printing, QSize(800, 600), c.dpi, c.dpi);
        LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
        const auto tiles = dc.Find("DrawPictureTiled");
        ASSERT_EQ(tiles.size(), 1u) << dc.Dump();
        EXPECT_EQ(tiles[0].args, c.expected);
        EXPECT_TRUE(tiles[0].clipped);
        EXPECT_TRUE(dc.Find("DrawPicture").empty());
    }
}

TEST(RendererPicture, TileTooSmallDrawsNoTilesAndFinishes)
{
    CLabelData doc;
    doc.m_dZoom = 0.25;
    doc.m_nImageMode = 2;
    GivePicture(doc, 3, 3); // 0.75 pixel: tile size 0
    RecordingDC dc;
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    EXPECT_TRUE(dc.Find("DrawPictureTiled").empty());
    EXPECT_EQ(dc.Find("SelectClipPath").size(), 1u);
    EXPECT_EQ(dc.Find("DrawText").size(), 1u);
}

TEST(RendererLines, StopAtLabelEdgeOrWhenNotMoving)
{
    struct Case {
        double zoom;
        int count;
        std::vector<int> ys;
    };
    const Case cases[] = {
        {1.0, 1000, {-200, -130, -60, 10, 80, 150, 220}}, // 290 would be above the 250 top edge
        {1.0, 0, {}},
        {1.0, -5, {}},
        {0.001, INT_MAX, {0}}, // each step truncates back to 0
        {1e-9, INT_MAX, {0}},
    };
    for (const Case& c : cases) {
        CLabelData doc;
        doc.m_dZoom = c.zoom;
        doc.m_nLineCount = c.count;
        RecordingDC dc;
        LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
        EXPECT_EQ(LineYs(dc), c.ys) << "zoom " << c.zoom << " count " << c.count;
    }
}

TEST(RendererLines, HugeLabelWithCountlessLinesDrawsOnlyVisibleOnes)
{
    CLabelData doc;
    doc.m_nLabelWidth = 2000000000;
    doc.m_nLabelHeight = 2000000000;
    doc.m_nLineCount = INT_MAX;
    RecordingDC dc; // 800 x 600 at 96 dpi: about +-794 units around the centre
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    const auto ys = LineYs(dc);
    ASSERT_FALSE(ys.empty());
    // The lines keep their 7 mm rhythm from the bottom edge and stop above the device.
    for (int y : ys) {
        EXPECT_EQ((std::int64_t(y) + 1000000020) % 70, 0) << y;
        EXPECT_LE(std::abs(y), 800);
    }
    EXPECT_GE(ys.size(), 20u);
}

TEST(RendererExtremes, HugeZoomClampsEveryProduct)
{
    CLabelData doc;
    doc.m_nLabelWidth = INT_MAX;
    doc.m_nLabelHeight = INT_MAX;
    doc.m_dZoom = 1e300;
    doc.m_nFrameWidth = 5;
    doc.m_nImageMode = 0;
    doc.m_logFont.lfHeight = 50;
    GivePicture(doc, 100, 100);
    RecordingDC dc;
    LabelRenderer::DrawLabel(doc, dc, QSize(800, 600));
    SCOPED_TRACE(dc.Dump());

    const auto rounds = Drawn(dc, "RoundRect");
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].args, (std::vector<int>{30 - INT_MAX, INT_MAX - 30, INT_MAX, INT_MIN, INT_MAX, INT_MAX}));
    EXPECT_EQ(rounds[1].args, (std::vector<int>{INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX}));
    EXPECT_EQ(rounds[1].pen.width, INT_MAX);
    EXPECT_EQ(dc.Find("DrawPicture")[0].args, (std::vector<int>{INT_MIN + 1, INT_MAX, INT_MAX, -INT_MAX}));
    EXPECT_EQ(dc.Find("DrawText")[0].font.lfHeight, INT_MAX);
}

TEST(Renderer, DrawOrigin)
{
    RecordingDC screen(false, QSize(1000, 1000));
    EXPECT_EQ(LabelRenderer::GetDrawOrigin(screen, QSize(801, 599)), QPoint(400, 299));
    RecordingDC printer(true, QSize(4961, 7015));
    EXPECT_EQ(LabelRenderer::GetDrawOrigin(printer, QSize(801, 599)), QPoint(2480, 3507));
}

TEST(Renderer, Truncation)
{
    struct Case {
        double v;
        int t;
    };
    for (const Case& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{-0.5, 0}, Case{3e9, INT_MAX}, Case{-3e9, INT_MIN},
                          Case{2147483647.5, INT_MAX}, Case{std::numeric_limits<double>::quiet_NaN(), 0}})
        EXPECT_EQ(LabelRenderer::T(c.v), c.t) << c.v;
}

} // namespace
