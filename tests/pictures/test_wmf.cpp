#include "helper_wmf_fixtures.h"
#include "pictures/WmfPlayer.h"
#include "pictures/WmfRecords.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <set>

namespace {

using fixtures::WmfWriter;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 160, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

std::shared_ptr<const wmf::WmfPicture> Load(const QByteArray& bytes)
{
    std::shared_ptr<const wmf::WmfPicture> pic;
    EXPECT_TRUE(wmf::LoadWmf(bytes, pic));
    return pic;
}

QImage Render(const QByteArray& bytes, QSize size, bool* complete = nullptr)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    const auto pic = Load(bytes);
    if (!pic)
        return img;
    QPainter p(&img);
    const bool done = wmf::Play(pic->Doc(), pic->NaturalSize(), p, QRectF(QPointF(0, 0), QSizeF(size)));
    if (complete)
        *complete = done;
    return img;
}

bool Near(QRgb a, COLORREF c, int tol = 60)
{
    return std::abs(qRed(a) - GetRValue(c)) <= tol && std::abs(qGreen(a) - GetGValue(c)) <= tol &&
           std::abs(qBlue(a) - GetBValue(c)) <= tol;
}

// Bounding box of the pixels near colour c.
QRect Extent(const QImage& img, COLORREF c, int tol = 60)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Near(img.pixel(x, y), c, tol))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// A 1000 x 1000 placeable frame with its window set to match, no outline pen and
// the given solid brush selected (objects 0 and 1).
WmfWriter Canvas(COLORREF fill)
{
    WmfWriter w = WmfWriter::Placeable(0, 0, 1000, 1000);
    w.SetWindowOrg(0, 0).SetWindowExt(1000, 1000);
    w.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_SOLID, fill).Select(0).Select(1);
    return w;
}

TEST(Wmf, SolidEllipseIsFilledAndOutlined)
{
    WmfWriter w = WmfWriter::Placeable(0, 0, 1000, 1000);
    w.SetWindowOrg(0, 0).SetWindowExt(1000, 1000);
    w.CreatePen(PS_SOLID, 30, RGB(0, 0, 0)).CreateBrush(wmf::BS_SOLID, kRed).Select(0).Select(1);
    w.Ellipse(100, 100, 900, 900);
    const QImage img = Render(w.Bytes(), QSize(200, 200));
    EXPECT_TRUE(Near(img.pixel(100, 100), kRed));
    EXPECT_TRUE(Near(img.pixel(60, 140), kRed));
    EXPECT_TRUE(Near(img.pixel(100, 20), RGB(0, 0, 0))); // the 6-pixel pen on the top edge
    EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255));   // inside the box, outside the ellipse
    EXPECT_EQ(img.pixel(5, 100), qRgb(255, 255, 255));
}

// A circle stays round, and lands where the mapping puts it, whatever the file
// says about its window and viewport.
TEST(Wmf, MappingsKeepTheAspect)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
        QRect expected; // where the red circle's box should be, in pixels
    };
    WmfWriter placeable = Canvas(kRed);
    placeable.Ellipse(250, 250, 750, 750);
    // Anisotropic with a window extent and no viewport extent: the window fills the frame.
    WmfWriter aniso = WmfWriter::Placeable(0, 0, 2000, 1000);
    aniso.SetMapMode(wmf::WMF_MM_ANISOTROPIC).SetWindowOrg(0, 0).SetWindowExt(2000, 1000);
    aniso.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_SOLID, kRed).Select(0).Select(1);
    aniso.Ellipse(500, 0, 1500, 1000);
    // Placeable box in other units than the window (the window rescales onto it).
    WmfWriter scaled = WmfWriter::Placeable(0, 0, 500, 250, 720);
    scaled.SetMapMode(wmf::WMF_MM_ANISOTROPIC).SetWindowOrg(0, 0).SetWindowExt(2000, 1000);
    scaled.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_SOLID, kRed).Select(0).Select(1);
    scaled.Ellipse(500, 0, 1500, 1000);
    // Plain file, window centred on the origin.
    WmfWriter plain = WmfWriter::Plain();
    plain.SetWindowOrg(-500, -500).SetWindowExt(1000, 1000);
    plain.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_SOLID, kRed).Select(0).Select(1);
    plain.Ellipse(-250, -250, 250, 250);
    // Window with y pointing up: logical y 1000 is the top.
    WmfWriter yUp = WmfWriter::Placeable(0, 0, 1000, 1000);
    yUp.SetMapMode(wmf::WMF_MM_ANISOTROPIC).SetWindowOrg(0, 1000).SetWindowExt(1000, -1000);
    yUp.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_SOLID, kRed).Select(0).Select(1);
    yUp.Ellipse(100, 900, 300, 700);
    // Isotropic: the smaller scale serves both axes.
    WmfWriter iso = WmfWriter::Placeable(0, 0, 1000, 1000);
    iso.SetMapMode(wmf::WMF_MM_ISOTROPIC).SetWindowOrg(0, 0).SetWindowExt(2000, 1000).SetViewportExt(1000, 1000);
    iso.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_SOLID, kRed).Select(0).Select(1);
    iso.Ellipse(0, 0, 1000, 1000);

    const Case cases[] = {
        {"placeable", placeable.Bytes(), QSize(200, 200), QRect(50, 50, 100, 100)},
        {"anisotropic", aniso.Bytes(), QSize(200, 100), QRect(50, 0, 100, 100)},
        {"box units", scaled.Bytes(), QSize(200, 100), QRect(50, 0, 100, 100)},
        {"plain", plain.Bytes(), QSize(200, 200), QRect(50, 50, 100, 100)},
        {"y up", yUp.Bytes(), QSize(200, 200), QRect(20, 20, 40, 40)},
        {"isotropic", iso.Bytes(), QSize(200, 200), QRect(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect got = Extent(Render(c.bytes, c.size), kRed);
        EXPECT_NEAR(got.left(), c.expected.left(), 1);
        EXPECT_NEAR(got.top(), c.expected.top(), 1);
        EXPECT_NEAR(got.width(), c.expected.width(), 2);
        EXPECT_NEAR(got.height(), c.expected.height(), 2);
    }
}

// Hatch lines in the brush colour, over the background colour when the mode is
// opaque; 8 picture pixels apart, scaled with the picture.
TEST(Wmf, HatchedBrushes)
{
    struct Case {
        int bkMode;
        int hatch;
        int size; // pixels; the picture's natural size is 96
        int period;
    };
    const Case cases[] = {
        {OPAQUE, HS_HORIZONTAL, 96, 8}, {TRANSPARENT, HS_HORIZONTAL, 96, 8}, {OPAQUE, HS_HORIZONTAL, 192, 16},
        {OPAQUE, HS_CROSS, 96, 8},      {TRANSPARENT, HS_DIAGCROSS, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hatch * 100 + c.size + c.bkMode * 1000);
        WmfWriter w = WmfWriter::Placeable(0, 0, 1440, 1440); // one inch: 96 pixels
        w.SetWindowOrg(0, 0).SetWindowExt(1440, 1440);
        w.CreatePen(PS_NULL, 0, 0).CreateBrush(wmf::BS_HATCHED, kBlue, c.hatch).Select(0).Select(1);
        w.SetBkMode(c.bkMode).SetBkColor(kYellow);
        w.Ellipse(0, 0, 1440, 1440);
        const QImage img = Render(w.Bytes(), QSize(c.size, c.size));
        const int s = c.size;
        int blue = 0, yellow = 0, white = 0, other = 0;
        std::set<int> blueRows; // first rows of horizontal lines
        bool previousFull = false;
        for (int y = s * 3 / 8; y < s * 5 / 8; ++y) {
            int rowBlue = 0;
            for (int x = s * 3 / 8; x < s * 5 / 8; ++x) {
                const QRgb px = img.pixel(x, y);
                if (Near(px, kBlue, 10))
                    ++blue, ++rowBlue;
                else if (Near(px, kYellow, 10))
                    ++yellow;
                else if (px == qRgb(255, 255, 255))
                    ++white;
                else
                    ++other;
            }
            if (rowBlue == s / 4 && !previousFull)
                blueRows.insert(y);
            previousFull = rowBlue == s / 4;
        }
        EXPECT_GT(blue, 0);
        EXPECT_EQ(other, 0);
        if (c.bkMode == OPAQUE) {
            EXPECT_GT(yellow, 0);
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_EQ(yellow, 0);
            EXPECT_GT(white, 0);
        }
        if (c.period) {
            ASSERT_GE(blueRows.size(), 2u);
            for (auto it = std::next(blueRows.begin()); it != blueRows.end(); ++it)
                EXPECT_EQ(*it - *std::prev(it), c.period);
        }
        EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255)); // outside the ellipse
    }
}

// The row of a "T" with the most ink is near its top: the glyph is upright.
void ExpectUprightT(const QImage& img, COLORREF color)
{
    const QRect ink = Extent(img, color, 90);
    ASSERT_TRUE(ink.isValid());
    ASSERT_GT(ink.height(), 10);
    int bestRow = -1, best = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        int n = 0;
        for (int x = ink.left(); x <= ink.right(); ++x)
            n += Near(img.pixel(x, y), color, 90);
        if (n > best)
            best = n, bestRow = y;
    }
    EXPECT_LT(bestRow - ink.top(), ink.height() / 4);
}

TEST(Wmf, TextIsUprightInItsColour)
{
    WmfWriter down = Canvas(kRed);
    down.CreateFont(-200, "DejaVu Sans", 700).Select(2).SetTextColor(kGreen).SetBkMode(TRANSPARENT);
    down.TextOut(300, 300, "T");
    WmfWriter up = WmfWriter::Placeable(0, 0, 1000, 1000);
    up.SetMapMode(wmf::WMF_MM_ANISOTROPIC).SetWindowOrg(0, 1000).SetWindowExt(1000, -1000);
    up.CreateFont(-200, "DejaVu Sans", 700).Select(0).SetTextColor(kGreen).SetBkMode(TRANSPARENT);
    up.TextOut(300, 700, "T");
    for (const QByteArray& bytes : {down.Bytes(), up.Bytes()}) {
        const QImage img = Render(bytes, QSize(200, 200));
        ExpectUprightT(img, kGreen);
        const QRect ink = Extent(img, kGreen, 90);
        EXPECT_NEAR(ink.top(), 60, 10); // the cell starts at the reference point
        EXPECT_NEAR(ink.left(), 60, 6);
        EXPECT_NEAR(ink.height(), 30, 8); // about the em height of 40 pixels
    }
}

TEST(Wmf, TextAlignmentBackgroundAndAdvances)
{
    struct Case {
        int align;
        int left, right; // expected ink columns (approximate)
    };
    // A 200-unit font in a 1000-unit frame at 200 pixels: 40-pixel em.
    const Case cases[] = {
        {wmf::TA_CENTER | wmf::TA_BASELINE, -1, -1},
        {wmf::TA_RIGHT | wmf::TA_BOTTOM, -1, 100},
        {0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        WmfWriter w = Canvas(kRed);
        w.CreateFont(-200, "DejaVu Sans").Select(2).SetTextColor(kBlue).SetBkMode(TRANSPARENT).SetTextAlign(c.align);
        w.TextOut(500, 500, "HH");
        const QImage img = Render(w.Bytes(), QSize(200, 200));
        const QRect ink = Extent(img, kBlue, 90);
        ASSERT_TRUE(ink.isValid());
        if (c.left < 0 && c.right < 0) {
            EXPECT_NEAR(ink.center().x(), 100, 3);
        }
        if (c.left >= 0) {
            EXPECT_NEAR(ink.left(), c.left, 5);
        }
        if (c.right >= 0) {
            EXPECT_NEAR(ink.right(), c.right, 5);
        }
        switch (c.align & wmf::TA_VMASK) {
        case wmf::TA_BASELINE:
            EXPECT_NEAR(ink.bottom(), 100, 2);
            break;
        case wmf::TA_BOTTOM:
            EXPECT_LT(ink.bottom(), 100);
            break;
        default:
            EXPECT_GT(ink.top(), 100);
            break;
        }
    }

    // Opaque background fills the text cell; explicit advances place each letter.
    WmfWriter w = Canvas(kRed);
    w.CreateFont(-200, "DejaVu Sans").Select(2).SetTextColor(kBlue).SetBkMode(OPAQUE).SetBkColor(kYellow);
    w.ExtTextOut(100, 100, "II", 0, QRect(), {300, 300});
    const QImage img = Render(w.Bytes(), QSize(200, 200));
    const QRect yellow = Extent(img, kYellow, 10);
    EXPECT_NEAR(yellow.left(), 20, 1);
    EXPECT_NEAR(yellow.width(), 120, 2); // the two advances: 2 x 60 pixels
    const QRect ink = Extent(img, kBlue, 90);
    int columns = 0;
    for (int x = 1; x < 200; ++x)
        columns +=
            Near(img.pixel(x, ink.center().y()), kBlue, 90) && !Near(img.pixel(x - 1, ink.center().y()), kBlue, 90);
    EXPECT_EQ(columns, 2); // two separate stems
    const int firstStem = ink.left();
    int secondStem = -1;
    for (int x = firstStem + 10; x < 200 && secondStem < 0; ++x)
        if (Near(img.pixel(x, ink.center().y()), kBlue, 90))
            secondStem = x;
    EXPECT_NEAR(secondStem - firstStem, 60, 2);

    // ETO_OPAQUE fills its rectangle with the background colour even in transparent mode.
    WmfWriter o = Canvas(kRed);
    o.SetBkMode(TRANSPARENT).SetBkColor(kYellow);
    o.ExtTextOut(0, 0, "", wmf::ETO_OPAQUE, QRect(100, 200, 300, 400));
    EXPECT_EQ(Extent(Render(o.Bytes(), QSize(200, 200)), kYellow, 10), QRect(20, 40, 60, 80));
}

// A font stretched far wider than the font engine renders as bitmaps (whose
// rasteriser fails on such glyphs and takes the program with it) is drawn at its
// width, upright or turned, with or without the file's own advances.
TEST(Wmf, VeryWideFontsAreDrawnAtTheirWidth)
{
    struct Case {
        const char* name;
        int escapement;
        bool advances;
    };
    const Case cases[] = {{"plain", 0, false}, {"advances", 0, true}, {"turned", 900, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At one pixel per unit: a 30-pixel em asked to be 1000 pixels wide on average.
        WmfWriter w = Canvas(kRed);
        w.CreateFont(-30, "DejaVu Sans", 400, c.escapement, 1000).Select(2);
        w.SetTextColor(kBlue).SetBkMode(TRANSPARENT).SetTextAlign(wmf::TA_BASELINE);
        if (c.advances)
            w.ExtTextOut(20, 980, "H", 0, QRect(), {1000});
        else
            w.TextOut(20, 980, "H");
        const QImage img = Render(w.Bytes(), QSize(1000, 1000));
        const QRect ink = Extent(img, kBlue, 90);
        ASSERT_TRUE(ink.isValid());
        const int along = c.escapement ? ink.height() : ink.width();
        const int across = c.escapement ? ink.width() : ink.height();
        // An unstretched H is about 17 pixels wide; the widest stretch is 30 times.
        EXPECT_GT(along, 400) << "the letter keeps its stretched width";
        EXPECT_NEAR(across, 22, 6) << "and its height";
    }
}

// A pen wider than the figure it outlines covers the figure and around it,
// whatever the figure; a pen far wider than the picture covers all of it.
TEST(Wmf, APenWiderThanItsFigureCoversIt)
{
    for (int width : {300, 2000, 30000}) {
        for (int shape = 0; shape < 3; ++shape) {
            SCOPED_TRACE(testing::Message() << "width " << width << " shape " << shape);
            WmfWriter w = Canvas(kRed);
            w.CreatePen(PS_SOLID, width, kBlue).Select(2);
            if (shape == 0)
                w.Ellipse(400, 400, 600, 600);
            else if (shape == 1)
                w.Rectangle(400, 400, 600, 600);
            else
                w.RoundRect(400, 400, 600, 600, 50, 50);
            const QImage img = Render(w.Bytes(), QSize(200, 200));
            EXPECT_TRUE(Near(img.pixel(100, 100), kBlue, 0)) << "the middle";
            // The figure's top is at row 80, the pen reaches width / 10 pixels beyond.
            EXPECT_TRUE(Near(img.pixel(100, std::max(0, 80 - width / 10 + 2)), kBlue, 0)) << "half the pen out";
            if (width > 2000) {
                EXPECT_EQ(Extent(img, kBlue, 0), img.rect());
            }
        }
    }
}

// Embedded bitmaps come out upright from every record kind, depth and row order.
TEST(Wmf, BitmapsAreUpright)
{
    QImage marker(80, 80, QImage::Format_RGB32);
    marker.fill(QColor(0, 0, 255));
    QPainter(&marker).fillRect(0, 0, 80, 40, QColor(255, 0, 0));
    QImage marker3 = marker;
    QPainter(&marker3).fillRect(0, 0, 20, 20, QColor(0, 255, 0));
    for (int kind = 0; kind < 3; ++kind)
        for (int bpp : {1, 4, 8, 24, 32})
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(kind * 10000 + bpp * 10 + topDown);
                const QImage& src = bpp == 1 ? marker : marker3;
                const QByteArray dib = fixtures::Dib(src, bpp, topDown);
                WmfWriter w = WmfWriter::Placeable(0, 0, 100, 100);
                w.SetWindowOrg(0, 0).SetWindowExt(100, 100);
                if (kind == 0)
                    w.StretchDib(10, 10, 80, 80, dib, 80, 80);
                else if (kind == 1)
                    w.DibStretchBlt(10, 10, 80, 80, dib, 80, 80);
                else
                    w.DibBitBlt(10, 10, dib, 80, 80);
                const QImage img = Render(w.Bytes(), QSize(100, 100));
                EXPECT_TRUE(Near(img.pixel(50, 40), RGB(255, 0, 0), 10));
                EXPECT_TRUE(Near(img.pixel(50, 70), RGB(0, 0, 255), 10));
                if (bpp != 1) {
                    EXPECT_TRUE(Near(img.pixel(15, 15), RGB(0, 255, 0), 10));
                }
                EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
            }
}

TEST(Wmf, ShapesFillWhereTheyShould)
{
    struct Case {
        const char* name;
        std::function<void(WmfWriter&)> draw;
        std::vector<QPoint> filled, empty; // logical points
    };
    const QRect box(100, 100, 800, 800);
    const std::vector<QPoint> outer{{100, 100}, {900, 100}, {900, 900}, {100, 900}};
    const std::vector<QPoint> inner{{300, 300}, {700, 300}, {700, 700}, {300, 700}};
    const Case cases[] = {
        {"pie",
         [&](WmfWriter& w) {
             w.ArcLike(wmf::META_PIE, box, {900, 500}, {500, 100});
         },
         {{650, 350}, {800, 450}},
         {{350, 650}, {350, 350}, {650, 650}}},
        {"chord",
         [&](WmfWriter& w) {
             w.ArcLike(wmf::META_CHORD, box, {900, 500}, {500, 100});
         },
         {{800, 250}},
         {{600, 450}, {350, 650}}},
        {"pie, same start and end: whole ellipse",
         [&](WmfWriter& w) {
             w.ArcLike(wmf::META_PIE, box, {900, 500}, {900, 500});
         },
         {{300, 500}, {500, 800}},
         {{120, 120}}},
        {"round rect",
         [&](WmfWriter& w) { w.RoundRect(100, 100, 900, 900, 400, 400); },
         {{500, 500}, {500, 120}, {200, 200}},
         {{115, 115}}},
        {"alternate",
         [&](WmfWriter& w) {
             w.SetPolyFillMode(wmf::ALTERNATE).PolyPolygon({outer, inner});
         },
         {{200, 200}},
         {{500, 500}}},
        {"winding",
         [&](WmfWriter& w) {
             w.SetPolyFillMode(wmf::WINDING).PolyPolygon({outer, inner});
         },
         {{200, 200}, {500, 500}},
         {}},
        {"polyline is not filled",
         [&](WmfWriter& w) {
             w.Polyline({{100, 100}, {900, 100}, {500, 900}});
         },
         {},
         {{500, 400}}},
        {"clipped",
         [&](WmfWriter& w) { w.IntersectClipRect(0, 0, 500, 1000).Rectangle(0, 0, 1000, 1000); },
         {{100, 500}},
         {{700, 500}}},
        {"excluded",
         [&](WmfWriter& w) { w.ExcludeClipRect(400, 400, 600, 600).Rectangle(0, 0, 1000, 1000); },
         {{100, 500}, {700, 500}},
         {{500, 500}}},
        {"clip restored",
         [&](WmfWriter& w) { w.SaveDC().IntersectClipRect(0, 0, 100, 100).RestoreDC(-1).Rectangle(0, 0, 1000, 1000); },
         {{500, 500}},
         {}},
        {"brush restored",
         [&](WmfWriter& w) {
             w.CreateBrush(wmf::BS_NULL, 0).SaveDC().Select(2).RestoreDC(-1).Rectangle(0, 0, 1000, 1000);
         },
         {{500, 500}},
         {}},
        {"deleted slot is reused",
         [&](WmfWriter& w) {
             w.CreateBrush(wmf::BS_NULL, 0)
                 .Select(2)
                 .CreateBrush(wmf::BS_NULL, 0)
                 .Delete(2)
                 .CreateBrush(wmf::BS_SOLID, kRed)
                 .Select(2)
                 .Select(9)
                 .Rectangle(0, 0, 500, 500);
         },
         {{200, 200}},
         {{700, 700}}},
        {"deleting the selected brush keeps it",
         [&](WmfWriter& w) {
             w.CreateBrush(wmf::BS_NULL, 0)
                 .Select(2)
                 .CreateBrush(wmf::BS_SOLID, kRed)
                 .Select(3)
                 .Delete(3)
                 .Rectangle(0, 0, 500, 500);
         },
         {{200, 200}},
         {}},
        {"lines",
         [&](WmfWriter& w) { w.CreatePen(PS_SOLID, 50, kRed).Select(2).MoveTo(100, 500).LineTo(900, 500); },
         {{500, 500}, {150, 500}},
         {{500, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w = Canvas(kRed);
        c.draw(w);
        const QImage img = Render(w.Bytes(), QSize(200, 200));
        for (QPoint p : c.filled)
            EXPECT_TRUE(Near(img.pixel(p / 5), kRed, 10)) << p.x() << "," << p.y();
        for (QPoint p : c.empty)
            EXPECT_EQ(img.pixel(p / 5), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
}

// Damaged files: not a metafile at all fails; a record that lies ends the play
// and keeps what came before it; records we don't know are skipped.
TEST(Wmf, DamagedFiles)
{
    std::shared_ptr<const wmf::WmfPicture> pic;
    EXPECT_FALSE(wmf::LoadWmf(QByteArray("BM not a metafile at all, no no no"), pic));
    EXPECT_FALSE(wmf::LoadWmf(QByteArray::fromHex("d7cdc69a0000000000006400640000000000000000000000"), pic));
    EXPECT_FALSE(wmf::LoadWmf(QByteArray(), pic));
    EXPECT_FALSE(wmf::LoadWmf(WmfWriter::Plain().Bytes(), pic)); // no size anywhere

    struct Case {
        const char* name;
        QByteArray bytes;
        bool truncated;
        bool secondDrawn; // the blue rectangle after the damage
    };
    auto build = [](const std::function<void(WmfWriter&)>& middle) {
        WmfWriter w = Canvas(kRed);
        w.Rectangle(0, 0, 500, 1000);
        middle(w);
        w.CreateBrush(wmf::BS_SOLID, kBlue).Select(2).Rectangle(500, 0, 1000, 1000);
        return w.Bytes();
    };
    QByteArray sizeZero = build([](WmfWriter& w) { w.Rec(0x0999, {}); });
    sizeZero[sizeZero.indexOf(QByteArray::fromHex("03000000"
                                                  "9909"))] = 0; // record size 0
    QByteArray beyond = build([](WmfWriter& w) { w.Rec(0x0999, {}); });
    beyond[beyond.indexOf(QByteArray::fromHex("03000000"
                                              "9909")) +
           2] = 0x40; // runs past the end
    QImage blank(8, 8, QImage::Format_RGB32);
    blank.fill(Qt::black);
    QByteArray badDib = fixtures::Dib(blank, 24, false);
    badDib[8] = char(200); // 200 rows claimed, 8 present
    const Case cases[] = {
        {"unknown record", build([](WmfWriter& w) {
             w.Rec(0x0777, {1, 2, 3, 4});
         }),
         false, true},
        {"polygon longer than its record", build([](WmfWriter& w) {
             w.Rec(wmf::META_POLYGON, {1000, 1, 2});
         }),
         true, false},
        {"text longer than its record", build([](WmfWriter& w) {
             w.Rec(wmf::META_TEXTOUT, {50, 0x4141});
         }),
         true, false},
        {"record size zero", sizeZero, true, false},
        {"record past the end", beyond, true, false},
        {"bitmap with missing rows", build([&](WmfWriter& w) { w.StretchDib(0, 0, 10, 10, badDib, 8, 8); }), true,
         false},
        {"select of an empty slot", build([](WmfWriter& w) { w.Select(40).Delete(41); }), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pic = Load(c.bytes);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->Doc().truncated, c.truncated);
        const QImage img = Render(c.bytes, QSize(100, 100));
        EXPECT_TRUE(Near(img.pixel(25, 50), kRed, 10));
        EXPECT_EQ(Near(img.pixel(75, 50), kBlue, 10), c.secondDrawn);
    }

    // A bitmap too large to decode is skipped, and play goes on.
    QByteArray huge = fixtures::Dib(blank, 8, false);
    huge[4] = 0;
    huge[5] = 0x40;
    huge[6] = 0; // 16384 wide
    huge[8] = 0;
    huge[9] = 0x40; // 16384 high
    huge[16] = 1;   // run-length coded: no pixel data needed
    const QByteArray skipped = build([&](WmfWriter& w) { w.StretchDib(0, 0, 10, 10, huge, 16384, 16384); });
    pic = Load(skipped);
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->Doc().images.empty());
    EXPECT_TRUE(Near(Render(skipped, QSize(100, 100)).pixel(75, 50), kBlue, 10));
}

// Absurd sizes and amounts of work are cut short rather than painted.
TEST(Wmf, PlayIsBounded)
{
    WmfWriter w = Canvas(kRed);
    w.CreatePen(PS_SOLID, 32000, kBlue).Select(2);
    w.CreateFont(-32000, "DejaVu Sans").Select(3).TextOut(0, 0, QByteArray(2000, 'W'));
    for (int i = 0; i < 20000; ++i)
        w.Rectangle(-32000, -32000, 32000, 32000);
    bool complete = true;
    const QImage img = Render(w.Bytes(), QSize(64, 64), &complete);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(Near(img.pixel(32, 32), kBlue, 10) || Near(img.pixel(32, 32), kRed, 10));

    // The same picture with a budget large enough plays to its end.
    WmfWriter small = Canvas(kRed);
    for (int i = 0; i < 10; ++i)
        small.Rectangle(0, 0, 1000, 1000);
    Render(small.Bytes(), QSize(64, 64), &complete);
    EXPECT_TRUE(complete);
}

// Vector playback: enlarged, an edge stays one pixel sharp.
TEST(Wmf, EdgesStaySharpWhenEnlarged)
{
    WmfWriter w = Canvas(kRed);
    w.Rectangle(0, 0, 500, 1000);
    const auto pic = Load(w.Bytes());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->PixelSize(), QSize(67, 67)); // 1000 units at 1440 per inch
    const QImage img = Render(w.Bytes(), QSize(1000, 1000));
    for (int x = 480; x < 499; ++x)
        EXPECT_TRUE(Near(img.pixel(x, 500), kRed, 0)) << x;
    for (int x = 501; x < 520; ++x)
        EXPECT_EQ(img.pixel(x, 500), qRgb(255, 255, 255)) << x;
}

TEST(Wmf, PlaceableHeaderDetails)
{
    QByteArray bytes = WmfWriter::Placeable(-100, -50, 620, 310, 720).Bytes();
    auto pic = Load(bytes);
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->Doc().checksumOk);
    EXPECT_EQ(pic->Doc().frame, QRectF(-100, -50, 720, 360));
    EXPECT_EQ(pic->Doc().hmWidth, 2540);
    EXPECT_EQ(pic->Doc().hmHeight, 1270);
    bytes[20] = char(bytes[20] ^ 0x55); // a wrong checksum is tolerated
    pic = Load(bytes);
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->Doc().checksumOk);
    EXPECT_EQ(pic->Doc().hmWidth, 2540);
}

} // namespace
