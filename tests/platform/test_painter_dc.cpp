// The QPainter drawing context: mapping, pens, hatches, clipping, pictures,
// text, and the limits that keep absurd values harmless.
#include "platform/FontResolver.h"
#include "platform/PainterDC.h"

#include "quadrant_source.h"
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <climits>
#include <functional>
#include <set>

namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

QImage Paint(QSize size, int dpi, const std::function<void(PainterDC&)>& draw, QRgb background = kWhite)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter painter(&img);
    PainterDC dc(painter, dpi, dpi, size, false);
    draw(dc);
    return img;
}

std::set<QRgb> Colours(const QImage& img, QRect area)
{
    std::set<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            seen.insert(img.pixel(x, y));
    return seen;
}

TEST(PainterDC, MetricMappingPutsLogicalUnitsOnDevicePixels)
{
    // At 254 dpi one tenth of a millimetre is one pixel; y grows upward from the origin.
    const QImage img = Paint(QSize(300, 300), 254, [](PainterDC& dc) {
        dc.SetMapMode(MM_LOMETRIC);
        dc.SetViewportOrg(QPoint(100, 100));
        dc.SelectPen(Pen{PS_NULL, 0, 0});
        dc.SelectBrush(Brush::MakeSolid(RGB(255, 0, 0)));
        dc.Rectangle(-50, 50, 50, -20);
    });
    EXPECT_EQ(Colours(img, QRect(QPoint(50, 50), QPoint(149, 119))), std::set<QRgb>{kRed});
    for (QPoint outside : {QPoint(49, 80), QPoint(150, 80), QPoint(100, 49), QPoint(100, 120)})
        EXPECT_EQ(img.pixel(outside), kWhite) << outside.x() << "," << outside.y();
}

TEST(PainterDC, PenThinnerThanAPixelStaysSolid)
{
    // One tenth of a millimetre at 96 dpi is 0.38 pixel: drawn as a crisp one-pixel line.
    const QImage img = Paint(QSize(200, 100), 96, [](PainterDC& dc) {
        dc.SetMapMode(MM_LOMETRIC);
        dc.SetViewportOrg(QPoint(100, 50));
        dc.SelectPen(Pen{PS_SOLID, 1, RGB(0, 0, 0)});
        dc.MoveTo(-200, 0);
        dc.LineTo(200, 0);
    });
    EXPECT_EQ(Colours(img, QRect(30, 50, 140, 1)), std::set<QRgb>{kBlack});
    EXPECT_EQ(Colours(img, QRect(30, 49, 140, 1)), std::set<QRgb>{kWhite});
    EXPECT_EQ(Colours(img, QRect(30, 51, 140, 1)), std::set<QRgb>{kWhite});
}

TEST(PainterDC, WidePenWidthIsInLogicalUnits)
{
    const QImage img = Paint(QSize(200, 200), 254, [](PainterDC& dc) {
        dc.SetMapMode(MM_LOMETRIC);
        dc.SetViewportOrg(QPoint(100, 100));
        dc.SelectPen(Pen{PS_SOLID, 30, RGB(0, 0, 0)});
        dc.MoveTo(-50, 0);
        dc.LineTo(50, 0);
    });
    int rows = 0;
    for (int y = 0; y < 200; ++y)
        rows += img.pixel(100, y) == kBlack;
    EXPECT_EQ(rows, 30);
}

TEST(PainterDC, HatchGapsFollowBackgroundMode)
{
    struct Case {
        int mode;
        std::set<QRgb> colours;
    };
    for (const Case& c : {Case{OPAQUE, {kRed, kGreen}}, Case{TRANSPARENT, {kRed, kBlue}}}) {
        const QImage img = Paint(
            QSize(100, 100), 96,
            [&](PainterDC& dc) {
                dc.SelectPen(Pen{PS_NULL, 0, 0});
                dc.SelectBrush(Brush::MakeHatch(HS_CROSS, RGB(255, 0, 0)));
                dc.SetBkColor(RGB(0, 255, 0));
                dc.SetBkMode(c.mode);
                dc.Rectangle(0, 0, 100, 100);
            },
            kBlue);
        EXPECT_EQ(Colours(img, QRect(10, 10, 80, 80)), c.colours) << c.mode;
    }
}

TEST(PainterDC, HatchIsAnchoredAtTheDeviceOrigin)
{
    auto hatch = [](int left) {
        return Paint(QSize(120, 40), 96, [&](PainterDC& dc) {
            dc.SelectPen(Pen{PS_NULL, 0, 0});
            dc.SelectBrush(Brush::MakeHatch(HS_FDIAGONAL, RGB(255, 0, 0)));
            dc.SetBkColor(RGB(0, 255, 0));
            dc.Rectangle(left, 0, left + 100, 40);
        });
    };
    const QImage a = hatch(0), b = hatch(13);
    EXPECT_EQ(a.copy(20, 0, 80, 40), b.copy(20, 0, 80, 40));
}

TEST(PainterDC, HatchedRectanglesFollowThePatternEverywhere)
{
    // Filled rectangles are blitted from a pre-repeated strip: every pixel must
    // still be where the pattern puts it, across strip and band boundaries, at
    // negative device coordinates and under a translated painter.
    struct Case {
        double scale;
        QPoint shift; // painter translation on entry
    };
    for (const Case& c : {Case{1.0, {0, 0}}, Case{2.5, {-37, 11}}, Case{10.0, {5, -300}}}) {
        for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
            QImage img(700, 500, QImage::Format_ARGB32_Premultiplied);
            img.fill(kBlue);
            {
                QPainter painter(&img);
                painter.translate(c.shift);
                PainterDC dc(painter, 96, 96, img.size(), false);
                dc.SetPatternScale(c.scale);
                dc.SelectPen(Pen{PS_NULL, 0, 0});
                dc.SelectBrush(Brush::MakeHatch(style, RGB(255, 0, 0)));
                dc.SetBkColor(RGB(0, 255, 0));
                dc.SetBkMode(OPAQUE);
                dc.Rectangle(-c.shift.x() - 50, -c.shift.y() - 50, 2000, 2000);
            }
            const int cell = int(std::lround(8 * c.scale));
            const int lw = std::max(1, int(std::lround(cell / 8.0)));
            int wrong = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    auto mod = [cell](int v) { return ((v % cell) + cell) % cell; };
                    const int cx = mod(x - c.shift.x()), cy = mod(y - c.shift.y());
                    const bool h = cy < lw, v = cx < lw, f = mod(cx - cy) < lw, b = mod(cx + cy) < lw;
                    const bool on = style == HS_HORIZONTAL  ? h
                                    : style == HS_VERTICAL  ? v
                                    : style == HS_FDIAGONAL ? f
                                    : style == HS_BDIAGONAL ? b
                                    : style == HS_CROSS     ? h || v
                                                            : f || b;
                    wrong += img.pixel(x, y) != (on ? kRed : kGreen);
                }
            }
            EXPECT_EQ(wrong, 0) << "style " << style << " scale " << c.scale;
        }
    }
}

TEST(PainterDC, DashGapsFollowBackgroundMode)
{
    struct Case {
        int mode;
        std::set<QRgb> colours;
    };
    for (const Case& c : {Case{OPAQUE, {kBlack, kGreen}}, Case{TRANSPARENT, {kBlack, kWhite}}}) {
        const QImage img = Paint(QSize(200, 20), 96, [&](PainterDC& dc) {
            dc.SelectPen(Pen{PS_DOT, 0, RGB(0, 0, 0)});
            dc.SetBkColor(RGB(0, 255, 0));
            dc.SetBkMode(c.mode);
            dc.MoveTo(0, 10);
            dc.LineTo(200, 10);
        });
        EXPECT_EQ(Colours(img, QRect(0, 10, 190, 1)), c.colours);
    }
}

TEST(PainterDC, ClipPathAndItsRemoval)
{
    for (bool removed : {false, true}) {
        const QImage img = Paint(QSize(200, 200), 254, [&](PainterDC& dc) {
            dc.SelectPen(Pen{PS_NULL, 0, 0});
            dc.BeginPath();
            dc.RoundRect(20, 20, 180, 180, 80, 80);
            dc.EndPath();
            dc.SelectClipPath();
            if (removed)
                dc.SelectClipNone();
            dc.SelectBrush(Brush::MakeSolid(RGB(255, 0, 0)));
            dc.Rectangle(0, 0, 200, 200);
        });
        EXPECT_EQ(img.pixel(100, 100), kRed);
        EXPECT_EQ(img.pixel(24, 24) == kRed, removed) << "rounded corner";
        EXPECT_EQ(img.pixel(10, 100) == kRed, removed) << "outside the outline";
    }
}

TEST(PainterDC, PathRecordsWithoutDrawing)
{
    const QImage img = Paint(QSize(100, 100), 96, [](PainterDC& dc) {
        dc.SelectBrush(Brush::MakeSolid(RGB(255, 0, 0)));
        dc.BeginPath();
        dc.Rectangle(10, 10, 90, 90);
        dc.MoveTo(0, 50);
        dc.LineTo(100, 50);
        dc.EndPath();
    });
    EXPECT_EQ(Colours(img, img.rect()), std::set<QRgb>{kWhite});
}

TEST(PainterDC, PictureOrientationFollowsTheMapping)
{
    struct Case {
        const char* name;
        int mapMode;
        int y, cy;
        bool upright;
    };
    const Case cases[] = {
        {"metric, drawn downward", MM_LOMETRIC, 20, -40, true},
        {"metric, drawn upward", MM_LOMETRIC, -20, 40, false},
        {"pixels, drawn downward", MM_TEXT, 30, 40, true},
    };
    const QuadrantSource src(40);
    for (const Case& c : cases) {
        const QImage img = Paint(QSize(100, 100), 254, [&](PainterDC& dc) {
            dc.SetMapMode(c.mapMode);
            dc.SetViewportOrg(c.mapMode == MM_LOMETRIC ? QPoint(50, 50) : QPoint(0, 0));
            dc.DrawPicture(src, c.mapMode == MM_LOMETRIC ? -20 : 30, c.y, 40, c.cy);
        });
        // The picture covers device (30..69, 30..69) either way.
        EXPECT_EQ(img.pixel(35, 35), c.upright ? kRed : kBlue) << c.name;
        EXPECT_EQ(img.pixel(64, 35), c.upright ? kGreen : kYellow) << c.name;
        EXPECT_EQ(img.pixel(35, 64), c.upright ? kBlue : kRed) << c.name;
        EXPECT_EQ(img.pixel(29, 50), kWhite) << c.name;
    }
}

TEST(PainterDC, TiledDrawMatchesTileByTileDrawing)
{
    struct Case {
        int dpi, tw, th;
        double maxMismatch; // fraction of pixels
    };
    // Whole-pixel tiles must match exactly; fractional ones within resampling.
    for (const Case& c : {Case{254, 8, 6, 0.0}, Case{96, 13, 9, 0.03}}) {
        const QuadrantSource src(4);
        auto paint = [&](bool tiled) {
            return Paint(QSize(400, 300), c.dpi, [&](PainterDC& dc) {
                dc.SetMapMode(MM_LOMETRIC);
                dc.SetViewportOrg(QPoint(10, 10));
                if (tiled) {
                    dc.DrawPictureTiled(src, 0, 0, c.tw, c.th, 60, 70);
                    return;
                }
                for (int j = 0; j < 70; ++j)
                    for (int i = 0; i < 60; ++i)
                        dc.DrawPicture(src, i * c.tw, -j * c.th, c.tw, -c.th);
            });
        };
        const QImage tiled = paint(true), single = paint(false);
        int differ = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                differ += tiled.pixel(x, y) != single.pixel(x, y);
        EXPECT_LE(differ, c.maxMismatch * 400 * 300) << "dpi " << c.dpi;
        EXPECT_EQ(tiled.pixel(5, 5), kWhite) << "nothing before the first tile";
    }
}

TEST(PainterDC, TiledDrawHonoursTheClip)
{
    const QuadrantSource src(4);
    const QImage img = Paint(QSize(200, 200), 254, [&](PainterDC& dc) {
        dc.BeginPath();
        dc.Rectangle(50, 50, 150, 150);
        dc.EndPath();
        dc.SelectClipPath();
        dc.DrawPictureTiled(src, 0, 0, 4, 4, 50, 50);
    });
    EXPECT_EQ(Colours(img, QRect(0, 0, 200, 49)), std::set<QRgb>{kWhite});
    EXPECT_EQ(Colours(img, QRect(50, 50, 100, 100)), (std::set<QRgb>{kRed, kGreen, kBlue, kYellow}));
}

// A picture that only counts how often it is drawn.
class CountingSource final : public PictureSource {
public:
    void Draw(QPainter&, const QRectF&) const override { ++draws; }
    QSize PixelSize() const override { return {16, 16}; }
    mutable long long draws = 0;
};

// A window onto a label far larger than itself (a scroll area's content):
// the painter is moved to the scroll position, and the drawing context is told
// the whole content's size.
QImage PaintScrolled(QSize window, QSize content, QPoint scroll, const std::function<void(PainterDC&)>& draw)
{
    QImage img(window, QImage::Format_ARGB32_Premultiplied);
    img.fill(kWhite);
    QPainter painter(&img);
    painter.translate(-scroll);
    PainterDC dc(painter, 96, 96, content, false);
    draw(dc);
    return img;
}

TEST(PainterDC, TilesOfAHugeAreaAreDrawnOnlyWhereTheWindowIs)
{
    const QSize window(200, 150), content(2'000'000, 2'000'000);
    struct Case {
        const char* name;
        QPoint scroll;
        int tile; // pixels; past 4096 each tile is drawn on its own
        long long maxDraws;
    };
    const Case cases[] = {
        {"large tiles, top left", {0, 0}, 5000, 1},
        {"large tiles, middle", {1'000'000, 1'000'000}, 5000, 1},
        {"large tiles, on a corner of four", {4900, 4900}, 5000, 4},
        {"small tiles, middle", {1'000'003, 999'997}, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingSource src;
        PaintScrolled(window, content, c.scroll, [&](PainterDC& dc) {
            const int n = content.width() / c.tile;
            dc.DrawPictureTiled(src, 0, 0, c.tile, c.tile, n, n);
        });
        EXPECT_GE(src.draws, 1);
        EXPECT_LE(src.draws, c.maxDraws);
    }
}

TEST(PainterDC, TilesOfAHugeAreaLandWhereTheyBelong)
{
    const QuadrantSource src(4);
    const QSize window(64, 48), content(400'000, 300'000);
    for (const QPoint scroll : {QPoint(0, 0), QPoint(123'457, 98'765), QPoint(399'936, 299'952)}) {
        SCOPED_TRACE(scroll.x());
        const QImage img = PaintScrolled(window, content, scroll,
                                         [&](PainterDC& dc) { dc.DrawPictureTiled(src, 0, 0, 4, 4, 100'000, 75'000); });
        int wrong = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) {
                const int cx = (x + scroll.x()) % 4, cy = (y + scroll.y()) % 4;
                const QRgb want = cy < 2 ? (cx < 2 ? QuadrantSource::kTopLeft : QuadrantSource::kTopRight)
                                         : (cx < 2 ? QuadrantSource::kBottomLeft : QuadrantSource::kBottomRight);
                wrong += img.pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PainterDC, AbsurdGeometryFinishes)
{
    const QuadrantSource src(4);
    const QImage img = Paint(QSize(300, 200), 96, [&](PainterDC& dc) {
        dc.SetMapMode(MM_LOMETRIC);
        dc.SetViewportOrg(QPoint(150, 100));
        dc.SetPatternScale(1e300);
        dc.SelectPen(Pen{PS_DASHDOT, INT_MAX, RGB(0, 0, 0)});
        dc.SelectBrush(Brush::MakeHatch(HS_DIAGCROSS, RGB(255, 0, 0)));
        dc.SetBkColor(RGB(0, 255, 0));
        dc.RoundRect(INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
        dc.Rectangle(INT_MIN, INT_MAX, INT_MAX, INT_MIN);
        dc.SetPatternScale(1e-300);
        dc.MoveTo(INT_MIN, 5);
        dc.LineTo(INT_MAX, 5);
        dc.DrawPicture(src, INT_MIN, INT_MAX, INT_MAX, INT_MIN);
        dc.DrawPictureTiled(src, INT_MIN, INT_MAX, 1, 1, INT_MAX, INT_MAX);
        LOGFONT huge;
        huge.lfHeight = INT_MAX;
        huge.lfWidth = INT_MAX;
        dc.SelectFont(huge);
        dc.DrawText(QString(10000, QLatin1Char('x')), INT_MIN, INT_MAX, INT_MAX, INT_MIN, DT_CENTER);
    });
    // The pictures end one unit short of the origin: before it only their
    // colours show, beyond it the immensely wide line covers everything.
    for (QRgb c : Colours(img, QRect(20, 20, 120, 70)))
        EXPECT_TRUE(c == kRed || c == kGreen || c == kBlue || c == kYellow) << std::hex << c;
    EXPECT_EQ(Colours(img, QRect(160, 110, 130, 80)), std::set<QRgb>{kBlack});
}

TEST(PainterDC, OpaqueTextFillsItsCells)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        const QImage img = Paint(QSize(300, 100), 96, [&](PainterDC& dc) {
            LOGFONT lf;
            lf.lfHeight = 30;
            lf.SetFaceName(QStringLiteral("Arial"));
            dc.SelectFont(lf);
            dc.SetBkMode(mode);
            dc.SetBkColor(RGB(0, 255, 0));
            dc.DrawText(QStringLiteral("Hi"), 10, 10, 290, 90, DT_LEFT);
        });
        EXPECT_EQ(img.pixel(11, 11) == kGreen, mode == OPAQUE);
        EXPECT_EQ(img.pixel(11, 60), kWhite) << "below the single line";
    }
}

// Widths and heights from a file can ask for glyphs far wider than the font
// engine can render; they are bounded and drawn, at every size the raster
// paths take (engine bitmaps, our glyph cache, outlines).
TEST(PainterDC, ExtremeFontWidthsDraw)
{
    struct Case {
        int height, width, dpi;
        bool ink; // false: the glyphs are larger than the canvas, drawing must only finish
    };
    for (const Case& c : {Case{0, 1000, 300, true}, Case{50, 65535, 300, true}, Case{100, 2000, 300, true},
                          Case{400, 10000, 300, false}, Case{20, 10000, 300, true}, Case{50, 1000, 762, true},
                          Case{50, -65535, 96, true}, Case{-50, INT_MIN, 300, true}, Case{INT_MAX, INT_MAX, 300, false},
                          Case{1, INT_MAX, 300, true}}) {
        const QImage img = Paint(QSize(400, 200), c.dpi, [&](PainterDC& dc) {
            dc.SetMapMode(MM_LOMETRIC);
            dc.SetViewportOrg(QPoint(0, 0));
            LOGFONT lf;
            lf.lfHeight = c.height;
            lf.lfWidth = c.width;
            lf.lfEscapement = INT_MIN;
            lf.lfOrientation = INT_MAX;
            lf.lfWeight = INT_MAX;
            lf.lfCharSet = 255;
            lf.lfPitchAndFamily = 255;
            lf.SetFaceName(QStringLiteral("Arial"));
            dc.SelectFont(lf);
            dc.SetTextColor(RGB(0, 0, 255));
            dc.SetBkMode(TRANSPARENT);
            // A full block: ink from its left edge and across its whole cell, however stretched.
            dc.DrawText(QStringLiteral("\u2588mW"), 0, 0, 100000, -100000, DT_LEFT);
        });
        if (c.ink) {
            EXPECT_GT(Colours(img, img.rect()).size(), 1u) << c.height << " x " << c.width << ": the text is drawn";
        }
    }
}

TEST(FontResolver, StretchIsBounded)
{
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (int height : {1, 20, 50, 1000, 30000}) {
        for (int width : {1, 1000, 65535, INT_MAX}) {
            LOGFONT lf;
            lf.lfHeight = -height;
            lf.lfWidth = width;
            const QFont font = FontResolver::MakeFont(lf, 1.0, &device);
            EXPECT_LE(font.pixelSize(), FontResolver::kMaxPixelSize);
            EXPECT_GE(font.stretch(), 0); // 0: the face's own width (no width to measure at 1 pixel)
            EXPECT_LE(font.stretch(), FontResolver::kMaxStretch);
            EXPECT_LE(FontResolver::StretchedEmPx(font), FontResolver::kMaxPixelSize + 1.0) << height << " x " << width;
            // The metrics of a bounded font are sane (they wrap when too large).
            const QFontMetricsF m(font, &device);
            EXPECT_GT(m.ascent(), 0) << height << " x " << width;
            EXPECT_GT(m.height(), 0);
            EXPECT_GE(m.averageCharWidth(), 0);
            // Too wide for the engine's bitmaps: drawn as outlines.
            EXPECT_EQ(FontResolver::DrawAsOutlines(font),
                      font.stretch() > 100 && FontResolver::StretchedEmPx(font) > FontResolver::kMaxBitmapEmPx);
        }
    }
    LOGFONT wide;
    wide.lfHeight = -50;
    wide.lfWidth = 1000;
    EXPECT_TRUE(FontResolver::DrawAsOutlines(FontResolver::MakeFont(wide, 1.0, &device)));
    LOGFONT plain;
    plain.lfHeight = -50;
    EXPECT_FALSE(FontResolver::DrawAsOutlines(FontResolver::MakeFont(plain, 1.0, &device)));
    // Drawn under a painter that enlarges, the same rule counts device pixels.
    EXPECT_TRUE(FontResolver::DrawAsOutlines(FontResolver::MakeFont(LOGFONT{-50, 30}, 1.0, &device), 100.0));

    EXPECT_EQ(FontResolver::BoundedPixelSize(0.2), 1);
    EXPECT_EQ(FontResolver::BoundedPixelSize(std::nan("")), 1);
    EXPECT_EQ(FontResolver::BoundedPixelSize(1e12), FontResolver::kMaxPixelSize);
    EXPECT_EQ(FontResolver::BoundedStretch(1e9, 10), FontResolver::kMaxStretch);
    EXPECT_EQ(FontResolver::BoundedStretch(1e9, 8000), 100 * FontResolver::kMaxPixelSize / 8000);
    EXPECT_EQ(FontResolver::BoundedStretch(-5, 10), 1);
}

// The widest stretch asked of a font really widens it: past it the font
// system's glyph transform wraps for some faces and the text comes out narrow.
TEST(FontResolver, WidestStretchWidens)
{
    for (const char* face : {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Sans Narrow",
                             "Liberation Serif", "Liberation Mono"}) {
        QFont font(QString::fromLatin1(face));
        font.setPixelSize(30);
        const double natural = QFontMetricsF(font).horizontalAdvance(QStringLiteral("H"));
        font.setStretch(FontResolver::kMaxStretch);
        const double widest = QFontMetricsF(font).horizontalAdvance(QStringLiteral("H"));
        EXPECT_GT(widest, 0.8 * natural * FontResolver::kMaxStretch / 100.0) << face;
    }
}

// A line of a million characters draws exactly what its visible part would:
// compared with a line that is long enough to overflow the box but short
// enough to be laid out whole.
TEST(PainterDC, HugeLineDrawsItsVisiblePart)
{
    auto draw = [](const QString& text, unsigned format) {
        return Paint(QSize(400, 60), 96, [&](PainterDC& dc) {
            LOGFONT lf;
            lf.lfHeight = 24;
            lf.SetFaceName(QStringLiteral("Courier New"));
            dc.SelectFont(lf);
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(RGB(0, 255, 0));
            dc.DrawText(text, 10, 5, 390, 55, format);
        });
    };
    const QString pattern = QStringLiteral("AbC dEf 12.");
    auto repeat = [&](qsizetype n, bool fromEnd) {
        QString s;
        s.reserve(n);
        while (s.size() < n)
            s += pattern;
        return fromEnd ? s.right(n) : s.left(n);
    };
    // Left: the start of the line shows; right: its end.
    EXPECT_EQ(draw(repeat(1000001, false), DT_LEFT), draw(repeat(3001, false), DT_LEFT));
    EXPECT_EQ(draw(repeat(1000001, true), DT_RIGHT), draw(repeat(3001, true), DT_RIGHT));
    // Centred: the middle shows. With one repeated letter two lengths put the
    // same letters at the same places when half their difference is a whole
    // number of 1/64 pixels of advances (the text engine's unit).
    EXPECT_EQ(draw(QString(1000000, QLatin1Char('M')), DT_CENTER), draw(QString(2880, QLatin1Char('M')), DT_CENTER));
    EXPECT_EQ(draw(QString(999999, QLatin1Char('M')), DT_CENTER), draw(QString(2879, QLatin1Char('M')), DT_CENTER));
    // The lines after a huge one are still found and drawn.
    const QImage two = draw(repeat(2000000, false) + QStringLiteral("\r\nxyz"), DT_LEFT);
    EXPECT_EQ(two, draw(repeat(3001, false) + QStringLiteral("\r\nxyz"), DT_LEFT));
    EXPECT_NE(two, draw(repeat(3001, false), DT_LEFT));
}

TEST(FontResolver, MetricTwinsAndExactNames)
{
    struct Case {
        const char* face;
        const char* family;
    };
    for (const Case& c : {Case{"Times New Roman", "Liberation Serif"}, Case{"Arial", "Liberation Sans"},
                          Case{"Courier New", "Liberation Mono"}, Case{"liberation mono", "Liberation Mono"},
                          Case{"DejaVu Sans", "DejaVu Sans"}, Case{"No Such Face 123", "No Such Face 123"}}) {
        EXPECT_EQ(FontResolver::ResolveFamily(QString::fromLatin1(c.face)), QString::fromLatin1(c.family)) << c.face;
    }
}

TEST(FontResolver, CellHeightAndStyles)
{
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (int height : {12, 20, 37, 50, 100, 240}) {
        LOGFONT lf;
        lf.lfHeight = height;
        lf.SetFaceName(QStringLiteral("Times New Roman"));
        const QFont font = FontResolver::MakeFont(lf, 1.0, &device);
        EXPECT_NEAR(QFontMetrics(font, &device).height(), height, 1) << height;
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Serif"));
    }
    struct Style {
        int weight;
        bool italic, underline, strike;
        bool bold;
    };
    for (const Style& s : {Style{700, true, false, true, true}, Style{0, false, true, false, false},
                           Style{400, false, false, false, false}}) {
        LOGFONT lf;
        lf.lfHeight = 40;
        lf.lfWeight = s.weight;
        lf.lfItalic = s.italic;
        lf.lfUnderline = s.underline;
        lf.lfStrikeOut = s.strike;
        const QFont font = FontResolver::MakeFont(lf, 1.0, &device);
        EXPECT_EQ(font.bold(), s.bold);
        EXPECT_EQ(font.italic(), s.italic);
        EXPECT_EQ(font.underline(), s.underline);
        EXPECT_EQ(font.strikeOut(), s.strike);
    }
}

} // namespace

// A vector device (here a recorded picture) gets the text's clip only when some
// line could reach outside its box: text inside the box is drawn whole, text
// running past it is cut at the box, as on the raster engine.
TEST(PainterDC, TextOnAVectorDeviceStaysInsideItsBox)
{
    struct Case {
        const char* text;
    };
    for (const Case& c : {Case{"Ab"}, Case{"A line far too long for its box"}}) {
        QPicture picture;
        {
            QPainter painter(&picture);
            PainterDC dc(painter, 96, 96, QSize(200, 100), false);
            LOGFONT lf;
            lf.lfHeight = -20;
            lf.SetFaceName(QStringLiteral("Liberation Sans"));
            dc.SelectFont(lf);
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(QString::fromLatin1(c.text), 20, 20, 120, 60, 0);
        }
        QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            picture.play(&painter);
        }
        const QRect box(20, 20, 100, 40);
        EXPECT_GT(Colours(img, box).size(), 1u) << c.text << ": the text is drawn";
        std::set<QRgb> outside = Colours(img, QRect(box.right() + 1, 0, 200 - box.right() - 1, 100));
        EXPECT_EQ(outside, std::set<QRgb>{qRgb(255, 255, 255)}) << c.text << ": nothing right of the box";
    }
}
