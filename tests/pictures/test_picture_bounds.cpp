// Hostile pictures that cost little to store and a lot to decode or draw:
// each is refused or scaled down from what its header states, before the
// decoder allocates, and the metafile player stops at its allowance. The
// fixtures are made here, a few bytes each, rather than kept as files.
#include "helper_bytes.h"
#include "helper_temp_files.h"
#include "helper_wmf_fixtures.h"
#include "pictures/Picture.h"
#include "pictures/PictureLoader.h"
#include "pictures/WmfPlayer.h"
#include "platform/PainterDC.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <sys/stat.h>

namespace {

using fixtures::BE16;
using fixtures::BE32;
using fixtures::LE16;
using fixtures::LE32;
using fixtures::WmfWriter;

// A BMP file header and BITMAPINFOHEADER around a colour table and pixel bytes.
QByteArray BmpFile(std::int64_t w, std::int64_t h, int bpp, int compression, const QByteArray& palette,
                   const QByteArray& bits)
{
    const int off = 14 + 40 + int(palette.size());
    QByteArray info = LE32(40) + LE32(w) + LE32(h) + LE16(1) + LE16(bpp) + LE32(compression) + LE32(bits.size()) +
                      LE32(0) + LE32(0) + LE32(palette.size() / 4) + LE32(0);
    return "BM" + LE32(off + bits.size()) + LE32(0) + LE32(off) + info + palette + bits;
}

QByteArray Grey256()
{
    QByteArray pal;
    for (int i = 0; i < 256; ++i)
        pal += QByteArray(3, char(i)) + '\0';
    return pal;
}

// JPEG segments. The tables are the smallest that decode: one quantiser of 1s
// and Huffman tables with a single one-bit code for symbol 0 (DC difference 0,
// AC end of block), so any run of zero bytes is a valid flat grey image, and a
// run shorter than the image is filled in by the decoder.
QByteArray Segment(int marker, const QByteArray& body)
{
    return QByteArray(1, char(0xFF)) + char(marker) + BE16(int(body.size()) + 2) + body;
}

QByteArray HuffmanTable(int classAndId)
{
    QByteArray counts(16, '\0');
    counts[0] = 1;
    return Segment(0xC4, QByteArray(1, char(classAndId)) + counts + QByteArray(1, '\0'));
}

QByteArray Jpeg(int w, int h, int components, bool progressive, int app1Count = 0, int dataBytes = 64)
{
    QByteArray out("\xFF\xD8", 2);
    const QByteArray app1 = Segment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(6, '\0'));
    for (int i = 0; i < app1Count; ++i)
        out += app1;
    out += Segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray sof = QByteArray(1, 8) + BE16(h) + BE16(w) + char(components);
    for (int c = 0; c < components; ++c)
        sof += QByteArray(1, char(c + 1)) + char(0x11) + char(0);
    out += Segment(progressive ? 0xC2 : 0xC0, sof);
    out += HuffmanTable(0x00) + HuffmanTable(0x10);
    QByteArray sos(1, char(components));
    for (int c = 0; c < components; ++c)
        sos += QByteArray(1, char(c + 1)) + char(0x00);
    // Progressive: the DC scan only; sequential: the whole block.
    sos += progressive ? QByteArray("\0\0\0", 3) : QByteArray("\0\x3F\0", 3);
    out += Segment(0xDA, sos) + QByteArray(dataBytes, '\0') + QByteArray("\xFF\xD9", 2);
    return out;
}

// A GIF whose canvas is w x h, two colours, its pixel data cut short.
QByteArray Gif(int w, int h)
{
    QByteArray g = QByteArray("GIF89a") + LE16(w) + LE16(h) + char(0x80) + char(0) + char(0);
    g += QByteArray("\0\0\0\xFF\xFF\xFF", 6);
    g += QByteArray(1, 0x2C) + LE16(0) + LE16(0) + LE16(w) + LE16(h) + char(0) + char(2);
    g += QByteArray("\x02\x44\x01\x00;", 5); // clear, 0, end of information
    return g;
}

// A PNG that states w x h pixels and ends properly; the refusals come before
// any decoding, so the chunks' checksums are left at zero.
QByteArray PngFile(std::int64_t w, std::int64_t h, int depth, int colour, bool interlaced = false)
{
    auto chunk = [](const char* type, const QByteArray& body) {
        return BE32(body.size()) + QByteArray(type, 4) + body + QByteArray(4, '\0');
    };
    const QByteArray ihdr = BE32(w) + BE32(h) + char(depth) + char(colour) + QByteArray(2, '\0') + char(interlaced);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray(16, '\0')) +
           chunk("IEND", QByteArray());
}

using Bounds = TempFilesTest;

// Each picture here would take from hundreds of megabytes to gigabytes, or
// minutes, to decode as stated; each is refused from its header alone.
TEST_F(Bounds, PictureBombsAreRefusedBeforeDecoding)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why; // part of the reason given
    };
    const Case cases[] = {
        // 1 x 100,000,000 run-length coded pixels in 1080 bytes.
        {"rle.bmp", BmpFile(1, 100'000'000, 8, 1, Grey256(), QByteArray("\0\1", 2)), "too large"},
        // A progressive decoder keeps every coefficient: 10000 x 10000 x 4 components x 2 bytes.
        {"cmyk.jpg", Jpeg(10000, 10000, 4, true), "too large to decode"},
        // Sequential, but 20000 x 20000 with no allowance for shrinking is still 100 MP too many.
        {"huge.jpg", Jpeg(20000, 20000, 3, false), "too large"},
        // 69 bytes for a strip 65535 pixels long and one high.
        {"strip.gif", Gif(65535, 1), "too large"},
        {"narrow.gif", Gif(4000, 2), "too narrow"},
        // Each application segment costs the decoder a walk of those before it.
        {"app1.jpg", Jpeg(16, 16, 1, false, 5000), "damaged"},
        // A PNG compresses a plain 30000 x 30000 picture into a few hundred kilobytes.
        {"huge.png", PngFile(30000, 30000, 8, 2), "too large"},
        // Interlaced, 8000 x 8000 is put together whole before it shrinks: 256 MB.
        {"deep.png", PngFile(8000, 8000, 16, 6, true), "too large to decode"},
        {"strip.png", PngFile(30000, 2, 8, 0), "too narrow"},
        {"wide.png", PngFile(0x80000000ll, 1, 8, 0), "too large"},
        // Depths and colour types that do not exist.
        {"depth.png", PngFile(16, 16, 3, 2), "damaged"},
        {"colour.png", PngFile(16, 16, 8, 5), "damaged"},
        {"empty.png", PngFile(0, 16, 8, 2), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPicture loaded;
        EXPECT_FALSE(LoadPictureData(c.bytes, QSize(), loaded));
        EXPECT_EQ(loaded.source, nullptr);
        EXPECT_TRUE(loaded.error.contains(QLatin1String(c.why))) << loaded.error.toStdString();
        CPicture pic;
        EXPECT_FALSE(pic.Load(Write(c.name, c.bytes)));
        EXPECT_FALSE(pic.GetLoadError().isEmpty());
    }
}

// Within the bounds, the same shapes load; what is larger than a label needs is
// scaled down on load (a JPEG while decoding), and the size keeps the file's.
TEST_F(Bounds, LargePicturesWithinTheBoundsLoadScaledDown)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize stated;
    };
    const Case cases[] = {
        {"app1.jpg", Jpeg(16, 16, 1, false, 100), QSize(16, 16)},
        {"progressive.jpg", Jpeg(600, 400, 3, true), QSize(600, 400)},
        {"big.jpg", Jpeg(8000, 8000, 1, false), QSize(8000, 8000)},
        {"big.bmp", BmpFile(4400, 4000, 8, 0, Grey256(), QByteArray(4400 * 4000, '\x80')), QSize(4400, 4000)},
        {"strip.gif", Gif(1024, 1), QSize(1024, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureData(c.bytes, QSize(), loaded)) << loaded.error.toStdString();
        EXPECT_TRUE(loaded.error.isEmpty());
        EXPECT_LE(std::int64_t(loaded.decodedSize.width()) * loaded.decodedSize.height(), kMaxHeldPixels);
        EXPECT_EQ(loaded.source->PixelSize(), loaded.decodedSize);
        if (std::int64_t(c.stated.width()) * c.stated.height() <= kMaxHeldPixels) {
            EXPECT_EQ(loaded.decodedSize, c.stated);
        } else { // scaled, the shape kept
            EXPECT_NEAR(double(loaded.decodedSize.width()) / loaded.decodedSize.height(),
                        double(c.stated.width()) / c.stated.height(), 0.01);
        }
        // The size on the label is the file's, whatever was decoded (96 dpi here, or the BMP's 96).
        EXPECT_EQ(loaded.hmWidth, std::lround(c.stated.width() * 2540.0 / 96.0));
    }
}

// Rows stored top-down (a negative height) read as the same picture as the
// same rows stored bottom-up.
TEST_F(Bounds, TopDownBmpReadsLikeBottomUp)
{
    // 3 x 2, 24 bits: a red row above a blue row; rows padded to 12 bytes.
    const QByteArray red = QByteArray("\0\0\xFF\0\0\xFF\0\0\xFF", 9) + QByteArray(3, '\0');
    const QByteArray blue = QByteArray("\xFF\0\0\xFF\0\0\xFF\0\0", 9) + QByteArray(3, '\0');
    const QByteArray bottomUp = BmpFile(3, 2, 24, 0, QByteArray(), blue + red);
    const QByteArray topDown = BmpFile(3, -2, 24, 0, QByteArray(), red + blue);
    for (const QByteArray& bytes : {bottomUp, topDown}) {
        CPicture pic;
        ASSERT_TRUE(pic.Load(Write("p.bmp", bytes))) << pic.GetLoadError().toStdString();
        EXPECT_EQ(pic.GetWidth(), 3);
        EXPECT_EQ(pic.GetHeight(), 2);
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        pic.RenderTo(p, QRectF(0, 0, 3, 2));
        p.end();
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(img.pixel(x, 0), qRgb(255, 0, 0));
            EXPECT_EQ(img.pixel(x, 1), qRgb(0, 0, 255));
        }
    }
    // A run-length bitmap cannot be stored top-down.
    LoadedPicture loaded;
    EXPECT_FALSE(LoadPictureData(BmpFile(4, -4, 8, 1, Grey256(), QByteArray("\0\1", 2)), QSize(), loaded));
}

// The same reasons whether the name is looked up first or, as the picture
// browser does for what its folder listing found regular, opened at once.
TEST_F(Bounds, FailedLoadsSayWhy)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.jpg")));
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString text = Write("text.bmp", "hello");
    const QString empty = Write("empty.jpg", QByteArray());
    const QString good = Write("ok.gif", Gif(8, 8));
    for (const PictureFileType type : {PictureFileType::Unchecked, PictureFileType::Listed}) {
        SCOPED_TRACE(int(type));
        CPicture pic;
        EXPECT_FALSE(pic.Load(m_dir.filePath("missing.bmp"), QSize(), type));
        EXPECT_EQ(pic.GetLoadError(), QStringLiteral("no such file"));
        EXPECT_FALSE(pic.Load(text, QSize(), type));
        EXPECT_EQ(pic.GetLoadError(), QStringLiteral("not a BMP, JPEG, PNG, GIF or WMF picture"));
        EXPECT_FALSE(pic.Load(empty, QSize(), type));
        EXPECT_EQ(pic.GetLoadError(), QStringLiteral("the file is empty"));
        // Neither a folder nor a pipe is read (a pipe without a writer would block).
        EXPECT_FALSE(pic.Load(m_dir.filePath("folder.jpg"), QSize(), type));
        EXPECT_EQ(pic.GetLoadError(), QStringLiteral("not a regular file"));
        EXPECT_FALSE(pic.Load(pipe, QSize(), type));
        EXPECT_EQ(pic.GetLoadError(), QStringLiteral("not a regular file"));
        EXPECT_TRUE(pic.Load(good, QSize(), type));
        EXPECT_TRUE(pic.GetLoadError().isEmpty());
    }
}

// Object creations take the lowest free slot; a million of them stay linear
// and, once the 65535 slots are taken, are dropped rather than stored.
TEST(WmfBounds, MillionObjectCreationsFillTheTableOnce)
{
    WmfWriter w = WmfWriter::Placeable(0, 0, 100, 100);
    for (int i = 0; i < 999'000; ++i)
        w.Rec(0x01F9, {}); // a pattern brush with no bitmap
    wmf::Document doc;
    ASSERT_TRUE(wmf::ParseWmf(w.Bytes(), doc));
    EXPECT_EQ(doc.brushes.size(), 65535u);

    // Freed slots are reused lowest first.
    WmfWriter v = WmfWriter::Placeable(0, 0, 100, 100);
    v.CreatePen(0, 1, 0x0000FF).CreatePen(0, 2, 0x00FF00).CreatePen(0, 3, 0xFF0000);
    v.Delete(2).Delete(0).CreatePen(0, 4, 0).CreatePen(0, 5, 0).Select(0).Select(2);
    wmf::Document d2;
    ASSERT_TRUE(wmf::ParseWmf(v.Bytes(), d2));
    std::vector<int> widths;
    for (const wmf::Command& c : d2.commands)
        if (c.op == wmf::Op::SelectPen)
            widths.push_back(d2.pens[std::size_t(c.a[0])].width);
    EXPECT_EQ(widths, (std::vector<int>{4, 5}));
}

// A star of 65535 points whose every edge crosses the picture: the rasteriser
// would take minutes; the player refuses it before painting.
TEST(WmfBounds, PolygonThatWouldStallTheRasteriserIsNotFilled)
{
    auto star = [](int n) {
        std::vector<QPoint> pts;
        for (int i = 0; i < n; ++i) {
            const double a = double(i) * 2 * std::numbers::pi * (n / 2 - 1) / n;
            pts.emplace_back(int(500 + 499 * std::cos(a)), int(500 + 499 * std::sin(a)));
        }
        return pts;
    };
    auto play = [](const std::vector<QPoint>& pts, bool& complete) {
        WmfWriter w = WmfWriter::Placeable(0, 0, 1000, 1000);
        w.CreateBrush(0, 0x000000).Select(0).Polygon(pts);
        std::shared_ptr<const wmf::WmfPicture> pic;
        EXPECT_TRUE(wmf::LoadWmf(w.Bytes(), pic));
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        complete = wmf::Play(pic->Doc(), pic->NaturalSize(), p, QRectF(0, 0, 400, 400));
        p.end();
        return img;
    };
    bool complete = true;
    const QImage refused = play(star(65535), complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(refused.pixel(200, 200), qRgb(255, 255, 255)); // nothing painted
    // An ordinary star of the same size is drawn.
    const QImage drawn = play(star(101), complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(drawn.pixel(200, 200), qRgb(0, 0, 0));
}

// Text with per-character advances is drawn a character at a time; the
// characters count against one allowance for every draw of the picture inside
// one work scope (the tiles of one label draw), and each draw outside a scope
// has its own.
TEST(WmfBounds, TextAllowanceIsSharedByTheDrawsOfOneScope)
{
    WmfWriter w = WmfWriter::Placeable(0, 0, 1000, 1000);
    const QByteArray text(30000, 'W');
    const std::vector<int> dx(text.size(), 1);
    for (int i = 0; i < 5; ++i) // 150,000 characters, within one allowance, not two
        w.ExtTextOut(10, 100 + 100 * i, text, 0, QRect(), dx);
    std::shared_ptr<const wmf::WmfPicture> pic;
    ASSERT_TRUE(wmf::LoadWmf(w.Bytes(), pic));
    QImage img(200, 200, QImage::Format_RGB32);
    QPainter p(&img);
    auto play = [&] { return wmf::Play(pic->Doc(), pic->NaturalSize(), p, QRectF(0, 0, 200, 200)); };
    EXPECT_TRUE(play());
    EXPECT_TRUE(play());
    {
        PictureWorkScope scope;
        EXPECT_TRUE(play());
        EXPECT_FALSE(play());
        EXPECT_TRUE(scope.exhausted);
        EXPECT_FALSE(play()); // nothing more once it ran out
        {
            PictureWorkScope inner; // shares the outer allowance
            EXPECT_EQ(PictureWorkScope::Current(), &scope);
            EXPECT_FALSE(play());
        }
    }
    EXPECT_EQ(PictureWorkScope::Current(), nullptr);
}

// What the tiling hands the picture: every tile of one tiled draw counts
// against the same scope, and a long thin tile is neither repeated into a
// block nor rendered into images larger than the bounds.
class RecordingSource final : public PictureSource {
public:
    void Draw(QPainter& painter, const QRectF& target) const override
    {
        scopes.push_back(PictureWorkScope::Current());
        targets.push_back(target);
        painter.fillRect(target, Qt::red);
        const QPaintDevice* dev = painter.device();
        devicePixels = std::max(devicePixels, double(dev->width()) * dev->height());
    }
    QSize PixelSize() const override { return QSize(4000, 1); }
    mutable std::vector<PictureWorkScope*> scopes;
    mutable std::vector<QRectF> targets;
    mutable double devicePixels = 0;
};

TEST(TileBounds, TilesShareOneScopeAndLongThinTilesStayBounded)
{
    // Raster: 40 x 40 visible tiles of 10 x 10 pixels.
    {
        RecordingSource src;
        QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&img);
        PainterDC dc(painter, 96, 96, img.size(), false);
        dc.DrawPictureTiled(src, 0, 0, 10, 10, 40, 40);
        ASSERT_FALSE(src.scopes.empty());
        for (PictureWorkScope* s : src.scopes)
            EXPECT_EQ(s, src.scopes.front());
        EXPECT_NE(src.scopes.front(), nullptr);
        EXPECT_EQ(PictureWorkScope::Current(), nullptr);
    }
    // Raster: tiles 2 pixels wide and 4 million high would need a strip of
    // 400 x 4M pixels per row height; the visible tiles are drawn one by one.
    {
        RecordingSource src;
        QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&img);
        PainterDC dc(painter, 96, 96, img.size(), false);
        dc.DrawPictureTiled(src, 0, 0, 2, 4'000'000, 200, 2);
        ASSERT_FALSE(src.targets.empty());
        EXPECT_LE(src.devicePixels, 400.0 * 400.0); // straight onto the page, no offscreen tile
        EXPECT_EQ(img.pixel(100, 100), qRgb(255, 0, 0));
    }
}

// Vector output embeds one tile image, repeated into a block when small: the
// block of a long thin tile is not multiplied, a large tile is rendered coarser,
// and ordinary tiles keep their device resolution.
TEST(TileBounds, VectorTileImagesStayBounded)
{
    struct Case {
        double sx, sy;
        QSize tile, block;
    };
    const Case cases[] = {
        {10, 10, QSize(10, 10), QSize(130, 130)},
        {300, 200, QSize(300, 200), QSize(300, 200)},
        {4000, 4000, QSize(2048, 2048), QSize(2048, 2048)},
        {400'000, 4, QSize(400'000, 4), QSize(400'000, 4)},
        {1, 4'000'000, QSize(1, 4'000'000), QSize(1, 4'000'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        QSize tile, block;
        PainterDC::PlanTileBlock(c.sx, c.sy, tile, block);
        EXPECT_EQ(tile, c.tile);
        EXPECT_EQ(block, c.block);
        EXPECT_LE(double(block.width()) * block.height(), 4.0 * 1024 * 1024);
    }
}

} // namespace
