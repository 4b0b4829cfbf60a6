#include "helper_temp_files.h"
#include "helper_wmf_fixtures.h"
#include "pictures/Picture.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// A drawing context whose logical units are pixels with y pointing up from the
// image's bottom edge. DrawPicture hands the picture the upright y-down device
// rectangle, as the real painter context does, and remembers the call.
class YUpDC : public DrawContext {
public:
    explicit YUpDC(QImage* target = nullptr) : m_image(target) { }
    struct Call {
        int x, y, cx, cy;
    };
    std::vector<Call> calls;

    bool IsPrinting() const override { return false; }
    QSize DeviceSize() const override { return m_image ? m_image->size() : QSize(100, 100); }
    int LogPixelsX() const override { return 96; }
    int LogPixelsY() const override { return 96; }
    void SetMapMode(int) override { }
    void SetViewportOrg(QPoint) override { }
    void SetPatternScale(double) override { }
    int MapMode() const override { return MM_TEXT; }
    Pen SelectPen(const Pen& p) override { return p; }
    Brush SelectBrush(const Brush& b) override { return b; }
    COLORREF SetBkColor(COLORREF c) override { return c; }
    int SetBkMode(int m) override { return m; }
    COLORREF SetTextColor(COLORREF c) override { return c; }
    LOGFONT SelectFont(const LOGFONT& f) override { return f; }
    void BeginPath() override { }
    void EndPath() override { }
    void SelectClipPath() override { }
    void SelectClipNone() override { }
    void Rectangle(int, int, int, int) override { }
    void RoundRect(int, int, int, int, int, int) override { }
    void MoveTo(int, int) override { }
    void LineTo(int, int) override { }
    void DrawText(const QString&, int, int, int, int, unsigned) override { }
    void Ring(int, int, int, int, int) override { }
    bool DrawArcText(const QString&, int, bool) override { return false; }
    void DrawPicture(const PictureSource& src, int x, int y, int cx, int cy) override
    {
        calls.push_back({x, y, cx, cy});
        if (!m_image)
            return;
        const int h = m_image->height();
        const QRectF device = QRectF(QPointF(x, h - y), QPointF(x + cx, h - (y + cy))).normalized();
        QPainter p(m_image);
        src.Draw(p, device);
    }
    void DrawPictureTiled(const PictureSource&, int, int, int, int, int, int) override { }

private:
    QImage* m_image;
};

// Top half red, bottom half blue, a green square in the top-left corner.
QImage Marker(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    QPainter p(&img);
    p.fillRect(0, 0, w, h / 2, QColor(255, 0, 0));
    p.fillRect(0, 0, w / 4, h / 4, QColor(0, 255, 0));
    return img;
}

bool Near(QRgb a, QColor b, int tol = 40)
{
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

// A PNG of the image; dotsPerMetre 0 leaves the writer's default resolution.
QByteArray Png(QImage image, int dotsPerMetre = 0)
{
    if (dotsPerMetre > 0) {
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return png;
}

class PictureFiles : public TempFilesTest {
protected:
    QString GoodJpeg() { return Write("good.jpg", fixtures::Jpeg(Marker(64, 48), 1, 96, 96)); }
};

QImage Render(const CPicture& pic, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    pic.RenderTo(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

TEST(Picture, NewObjectIsEmpty)
{
    CPicture pic;
    YUpDC dc;
    EXPECT_FALSE(pic.IsLoaded());
    EXPECT_TRUE(pic.GetPath().isEmpty());
    EXPECT_FALSE(pic.Render(dc, 0, 0, 10, 10));
    EXPECT_TRUE(dc.calls.empty());
}

// Every way a load can fail leaves the object empty with the failed path.
TEST_F(PictureFiles, FailedLoadKeepsPathAndDropsThePicture)
{
    const QByteArray jpeg = fixtures::Jpeg(Marker(64, 48), 1, 96, 96);
    const QByteArray gif = fixtures::Gif(Marker(64, 48));
    const QByteArray bmp = fixtures::Bmp(Marker(64, 48), 0, 0);
    // A header claiming 100000 x 100000 pixels, uncompressed and run-length coded.
    QByteArray hugeBmp = bmp.left(54);
    hugeBmp[18] = char(0xA0);
    hugeBmp[19] = char(0x86);
    hugeBmp[20] = 1;
    hugeBmp[21] = 0;
    hugeBmp[22] = char(0xA0);
    hugeBmp[23] = char(0x86);
    hugeBmp[24] = 1;
    hugeBmp[25] = 0;
    QByteArray hugeRle = hugeBmp;
    hugeRle[28] = 8;
    hugeRle[30] = 1; // BI_RLE8
    hugeRle.append(QByteArray(1024, '\0'));
    const QByteArray png = Png(Marker(64, 48));
    // The end chunk is the last 12 bytes.
    const qsizetype pngData = png.indexOf("IDAT") - 4;
    struct Case {
        const char* name;
        QByteArray bytes; // written to a file unless null
    };
    const Case cases[] = {
        {"missing.bmp", QByteArray()},
        {"empty.bmp", QByteArray("")},
        {"text.jpg", QByteArray("this is not a picture\n")},
        {"tiff.gif", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0')},
        {"cut.png", png.left(png.size() - 12)},
        {"noimage.png", png.left(pngData) + png.right(12)},
        {"header.png", png.left(33)},
        {"cut.jpg", jpeg.left(jpeg.size() - 10)},
        {"cut.bmp", bmp.left(bmp.size() - 100)},
        {"cut.gif", gif.left(gif.size() / 2)},
        {"huge.bmp", hugeBmp},
        {"huge-rle.bmp", hugeRle},
        {"cut.wmf", fixtures::WmfWriter::Placeable(0, 0, 100, 100).Bytes().left(30)},
    };
    const QString good = GoodJpeg();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = m_dir.filePath(c.name);
        if (!c.bytes.isNull())
            path = Write(c.name, c.bytes);
        CPicture pic;
        ASSERT_TRUE(pic.Load(good));
        EXPECT_FALSE(pic.Load(path));
        EXPECT_FALSE(pic.IsLoaded());
        EXPECT_EQ(pic.GetPath(), path);
        EXPECT_EQ(pic.Source(), nullptr);
        YUpDC dc;
        EXPECT_FALSE(pic.Render(dc, 0, 0, 10, 10));
    }
    CPicture pic;
    ASSERT_TRUE(pic.Load(good));
    EXPECT_FALSE(pic.Load(QString()));
    EXPECT_TRUE(pic.GetPath().isEmpty());
    EXPECT_FALSE(pic.IsLoaded());
    EXPECT_FALSE(pic.Load(m_dir.path())); // a folder
    EXPECT_EQ(pic.GetPath(), m_dir.path());
}

// Sizes come from the file's own resolution, 96 dpi when it states none.
TEST_F(PictureFiles, SizesFollowTheStatedResolution)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int hmW, hmH, w, h;
    };
    const Case cases[] = {
        {"none.bmp", fixtures::Bmp(Marker(96, 48), 0, 0), 2540, 1270, 96, 48},
        {"200dpi.bmp", fixtures::Bmp(Marker(200, 100), 7874, 7874), 2540, 1270, 96, 48},
        {"aniso.bmp", fixtures::Bmp(Marker(100, 100), 3937, 7874), 2540, 1270, 96, 48},
        {"72dpi.jpg", fixtures::Jpeg(Marker(72, 36), 1, 72, 72), 2540, 1270, 96, 48},
        {"aspect.jpg", fixtures::Jpeg(Marker(96, 48), 0, 1, 1), 2540, 1270, 96, 48},
        {"dpcm.jpg", fixtures::Jpeg(Marker(100, 50), 2, 40, 40), 2500, 1250, 94, 47},
        {"plain.gif", fixtures::Gif(Marker(96, 48)), 2540, 1270, 96, 48},
        {"96dpi.png", Png(Marker(96, 48)), 2540, 1270, 96, 48},
        {"200dpi.png", Png(Marker(200, 100), 7874), 2540, 1270, 96, 48},
        {"inch.wmf", fixtures::WmfWriter::Placeable(0, 0, 1440, 720).Rectangle(0, 0, 10, 10).Bytes(), 2540, 1270, 96,
         48},
        {"576.wmf", fixtures::WmfWriter::Placeable(100, 50, 676, 338, 576).Bytes(), 2540, 1270, 96, 48},
        {"hm100.wmf", fixtures::WmfWriter::Placeable(0, 0, 100, 100, 2540).Bytes(), 100, 100, 4, 4},
        {"plain.wmf", fixtures::WmfWriter::Plain().SetWindowExt(1440, 720).Rectangle(0, 0, 10, 10).Bytes(), 2540, 1270,
         96, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicture pic;
        ASSERT_TRUE(pic.Load(Write(c.name, c.bytes)));
        EXPECT_EQ(pic.GetHimetricWidth(), c.hmW);
        EXPECT_EQ(pic.GetHimetricHeight(), c.hmH);
        EXPECT_EQ(pic.GetWidth(), c.w);
        EXPECT_EQ(pic.GetHeight(), c.h);
    }
}

TEST_F(PictureFiles, RenderWithZeroSizeUsesTheNaturalSize)
{
    CPicture pic;
    ASSERT_TRUE(pic.Load(Write("a.bmp", fixtures::Bmp(Marker(30, 20), 0, 0))));
    YUpDC dc;
    EXPECT_TRUE(pic.Render(dc, 5, 7, 0, 0));
    EXPECT_TRUE(pic.Render(dc, 5, 7, 11, -13));
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].cx, 30);
    EXPECT_EQ(dc.calls[0].cy, 20);
    EXPECT_EQ(dc.calls[1].cx, 11);
    EXPECT_EQ(dc.calls[1].cy, -13); // passed through: the context turns it into an upright rectangle
}

// Under a y-up context with a negative height every format comes out upright.
TEST_F(PictureFiles, DrawsUprightUnderAnUpwardYAxis)
{
    const QImage marker = Marker(40, 40);
    fixtures::WmfWriter wmf = fixtures::WmfWriter::Placeable(0, 0, 40, 40);
    wmf.StretchDib(0, 0, 40, 40, fixtures::Dib(marker, 24, false), 40, 40);
    const std::pair<const char*, QByteArray> files[] = {
        {"m.bmp", fixtures::Bmp(marker, 0, 0)},
        {"m.jpg", fixtures::Jpeg(marker, 0, 1, 1)},
        {"m.gif", fixtures::Gif(marker)},
        {"m.wmf", wmf.Bytes()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        CPicture pic;
        ASSERT_TRUE(pic.Load(Write(name, bytes)));
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        YUpDC dc(&img);
        ASSERT_TRUE(pic.Render(dc, 10, 90, 80, -80)); // device rows 10..90
        EXPECT_TRUE(Near(img.pixel(15, 15), Qt::green)) << std::hex << img.pixel(15, 15);
        EXPECT_TRUE(Near(img.pixel(70, 35), Qt::red));
        EXPECT_TRUE(Near(img.pixel(50, 80), Qt::blue));
        EXPECT_EQ(img.pixel(50, 5), qRgb(255, 255, 255));
    }
}

TEST_F(PictureFiles, FormatComesFromTheContentNotTheName)
{
    const QImage marker = Marker(16, 16);
    const std::tuple<const char*, QByteArray, PictureFormat> files[] = {
        {"bmp.jpg", fixtures::Bmp(marker, 0, 0), PictureFormat::Bmp},
        {"jpeg.gif", fixtures::Jpeg(marker, 1, 96, 96), PictureFormat::Jpeg},
        {"gif.wmf", fixtures::Gif(marker), PictureFormat::Gif},
        {"wmf.bmp", fixtures::WmfWriter::Placeable(0, 0, 100, 100).Bytes(), PictureFormat::Wmf},
        {"noextension", fixtures::Gif(marker), PictureFormat::Gif},
        {"png.jpe", Png(marker), PictureFormat::Png},
        {"png.jpeg", Png(marker), PictureFormat::Png},
        {"jpeg.png", fixtures::Jpeg(marker, 1, 96, 96), PictureFormat::Jpeg},
    };
    for (const auto& [name, bytes, format] : files) {
        SCOPED_TRACE(name);
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureFile(Write(name, bytes), QSize(), loaded));
        EXPECT_EQ(loaded.format, format);
        EXPECT_NE(loaded.source, nullptr);
    }
}

TEST_F(PictureFiles, DecodedPixelsMatchTheFile)
{
    QImage src(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            src.setPixel(x, y, qRgb((x % 8) * 32, (y % 8) * 32, ((x / 8 + y / 8) % 4) * 64)); // 256 colours
    for (const auto& [name, bytes] : {std::pair{"p.bmp", fixtures::Bmp(src, 0, 0)},
                                      std::pair{"p.gif", fixtures::Gif(src)}, std::pair{"p.png", Png(src)}}) {
        SCOPED_TRACE(name);
        CPicture pic;
        ASSERT_TRUE(pic.Load(Write(name, bytes)));
        const QImage out = Render(pic, src.size());
        int differing = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                differing += out.pixel(x, y) != src.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// Thumbnails: a large JPEG decodes at the smallest of the decoder's
// power-of-two steps that covers the hint (the thumbnail is scaled from that),
// keeping its aspect and its full-size measurements.
TEST_F(PictureFiles, JpegShrinksOnLoadWithAHint)
{
    const QString path = Write("big.jpg", fixtures::Jpeg(Marker(1600, 1200), 1, 96, 96));
    const QString small = Write("small.jpg", fixtures::Jpeg(Marker(96, 72), 1, 96, 96));
    struct Case {
        QString path;
        QSize hint, decoded;
    };
    const Case cases[] = {
        {path, QSize(80, 97), QSize(200, 150)}, // covers the 80 x 60 the thumbnail is drawn at
        {path, QSize(200, 100), QSize(200, 150)},     {path, QSize(400, 400), QSize(400, 300)},
        {path, QSize(500, 500), QSize(800, 600)},     {path, QSize(), QSize(1600, 1200)},
        {path, QSize(4000, 4000), QSize(1600, 1200)}, // never enlarged
        {small, QSize(80, 97), QSize(96, 72)},        // no step covers 80 x 60: whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.width());
        SCOPED_TRACE(c.path.toStdString());
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureFile(c.path, c.hint, loaded));
        EXPECT_EQ(loaded.decodedSize, c.decoded);
        EXPECT_EQ(loaded.source->PixelSize(), c.decoded);
        if (c.path == path) {
            EXPECT_EQ(loaded.hmWidth, 42333);
            EXPECT_EQ(loaded.hmHeight, 31750);
        }
    }
    CPicture pic;
    ASSERT_TRUE(pic.Load(path, QSize(80, 97)));
    EXPECT_EQ(pic.GetWidth(), 1600);
    const QImage thumb = Render(pic, QSize(80, 60));
    EXPECT_TRUE(Near(thumb.pixel(5, 5), Qt::green));
    EXPECT_TRUE(Near(thumb.pixel(60, 20), Qt::red));
    EXPECT_TRUE(Near(thumb.pixel(40, 50), Qt::blue));
}

// Different objects load and draw on different threads at once and draw exactly
// what they draw alone.
TEST_F(PictureFiles, TwoThreadsLoadAndDrawAtTheSameTime)
{
    const QString paths[] = {
        Write("t.jpg", fixtures::Jpeg(Marker(300, 200), 1, 96, 96)),
        Write("t.wmf", fixtures::ExampleWmf()),
        Write("t.gif", fixtures::Gif(Marker(120, 90))),
        Write("t.bmp", fixtures::Bmp(Marker(120, 90), 0, 0)),
    };
    auto renderOnce = [](const QString& path) {
        CPicture pic;
        if (!pic.Load(path, QSize(80, 97)))
            return QImage();
        return Render(pic, QSize(80, 60));
    };
    std::vector<QImage> reference;
    for (const QString& p : paths)
        reference.push_back(renderOnce(p));
    for (const QImage& r : reference)
        ASSERT_FALSE(r.isNull());

    std::atomic<int> mismatches{0};
    auto worker = [&](int first) {
        for (int round = 0; round < 12; ++round) {
            const int i = (first + round) % 4;
            if (renderOnce(paths[i]) != reference[std::size_t(i)])
                ++mismatches;
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    worker(2); // the main thread takes part too
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
