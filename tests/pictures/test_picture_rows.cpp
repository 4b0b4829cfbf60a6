// Pictures too large to hold whole at full size load shrunk, decoded a row at
// a time (PNG, GIF) or with the coefficients they really need (JPEG); BMPs
// with the 52- and 56-byte info headers load with their bit fields. The
// fixtures are written here, row by row, so that none is kept as a file.
#include "helper_bytes.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <functional>
#include <png.h>
#include <vector>

namespace {

using fixtures::LE16;
using fixtures::LE32;

// A PNG written through libpng, its rows made one at a time by row(y, samples)
// (w x channels samples of depth bits), so that a picture of many megapixels
// needs no more than one row of memory to make.
using RowMaker = std::function<void(int y, std::vector<std::uint16_t>& samples)>;

void WriteBytes(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(n));
}
void NoFlush(png_structp)
{
}

QByteArray PngImage(int w, int h, int depth, int colour, bool interlaced, const RowMaker& row)
{
    const int channels = colour == 6 ? 4 : colour == 2 ? 3 : colour == 4 ? 2 : 1;
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint16_t> samples(size_t(w) * size_t(channels));
    std::vector<png_byte> bytes(samples.size() * size_t(depth / 8));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, WriteBytes, NoFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // With interlacing, every pass is given every whole row; libpng picks its pixels.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            row(y, samples);
            for (size_t k = 0; k < samples.size(); ++k) {
                if (depth == 16) {
                    bytes[2 * k] = png_byte(samples[k] >> 8);
                    bytes[2 * k + 1] = png_byte(samples[k] & 0xFF);
                } else {
                    bytes[k] = png_byte(samples[k]);
                }
            }
            png_write_row(png, bytes.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A GIF with a screen of sw x sh and one image of w x h at (x, y): four
// colours (black, white, red and green, green transparent when asked), its
// indices index(x, y), coded as literals only (a clear code after each pair,
// so the codes stay three bits wide).
QByteArray GifImage(int sw, int sh, int x0, int y0, int w, int h, bool interlaced, bool greenTransparent,
                    const std::function<int(int x, int y)>& index)
{
    QByteArray g = QByteArray("GIF89a") + LE16(sw) + LE16(sh) + char(0x81) + char(0) + char(0);
    g += QByteArray("\0\0\0\xFF\xFF\xFF\xFF\0\0\0\xFF\0", 12);
    if (greenTransparent)
        g += QByteArray("\x21\xF9\x04\x01\0\0\x03\0", 8);
    g += QByteArray(1, 0x2C) + LE16(x0) + LE16(y0) + LE16(w) + LE16(h) + char(interlaced ? 0x40 : 0) + char(2);
    // Stored rows in the order an interlaced image keeps them.
    std::vector<int> rows;
    if (interlaced) {
        for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = start; y < h; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < h; ++y)
            rows.push_back(y);
    }
    QByteArray data;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= std::uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    int n = 0;
    for (const int y : rows) {
        for (int x = 0; x < w; ++x) {
            if (n++ % 2 == 0)
                put(4); // clear
            put(index(x, y));
        }
    }
    put(5); // end of information
    if (count > 0)
        data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        g += char(block.size()) + block;
    }
    g += QByteArray("\0;", 2);
    return g;
}

// A BMP with an info header of headerBytes (40, 52 or 56): the 40-byte one,
// then the masks that fit.
QByteArray BmpV(int headerBytes, int w, int h, int bpp, int compression, const std::vector<std::uint32_t>& masks,
                const QByteArray& palette, const QByteArray& bits)
{
    QByteArray info = LE32(headerBytes) + LE32(w) + LE32(h) + LE16(1) + LE16(bpp) + LE32(compression) +
                      LE32(bits.size()) + LE32(2835) + LE32(2835) + LE32(palette.size() / 4) + LE32(0);
    for (size_t k = 0; k < masks.size() && info.size() < headerBytes; ++k)
        info += LE32(masks[k]);
    const int off = 14 + int(info.size() + palette.size());
    return "BM" + LE32(off + bits.size()) + LE32(0) + LE32(off) + info + palette + bits;
}

QImage Pixels(const LoadedPicture& loaded)
{
    return loaded.source ? RasterPixels(*loaded.source) : QImage();
}

} // namespace

// PNGs whose whole pixels, at the toolkit reader's eight bytes a pixel for
// 16-bit samples, would not fit the decode bounds: a gradient across and down,
// so that every result pixel says where it came from.
TEST(PictureRows, LargePngsLoadShrunkRowByRow)
{
    struct Case {
        const char* name;
        int w, h, colour;
        bool interlaced;
        // Loaded for the label, and for a thumbnail when given.
        QSize decoded, thumbnail;
    };
    const Case cases[] = {
        {"25 MP RGBA", 5000, 5000, 6, false, QSize(4096, 4096), QSize(80, 80)},
        {"interlaced RGB", 4800, 4200, 2, true, QSize(4378, 3831), QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = c.colour == 6 ? 4 : 3;
        // Red across, green down, blue fixed, alpha falling across.
        const QByteArray bytes = PngImage(c.w, c.h, 16, c.colour, c.interlaced, [&](int y, auto& s) {
            for (int x = 0; x < c.w; ++x) {
                std::uint16_t* p = &s[size_t(x) * size_t(channels)];
                p[0] = std::uint16_t(std::int64_t(x) * 65535 / (c.w - 1));
                p[1] = std::uint16_t(std::int64_t(y) * 65535 / (c.h - 1));
                p[2] = 0x8000;
                if (channels == 4)
                    p[3] = std::uint16_t(65535 - std::int64_t(x) * 32768 / (c.w - 1));
            }
        });
        ASSERT_FALSE(bytes.isEmpty());
        LoadedPicture loaded;
        if (c.thumbnail.isValid()) {
            ASSERT_TRUE(LoadPictureData(bytes, QSize(80, 97), loaded)) << loaded.error.toStdString();
            EXPECT_EQ(loaded.decodedSize, c.thumbnail);
            EXPECT_EQ(Pixels(loaded).size(), c.thumbnail);
        }
        ASSERT_TRUE(LoadPictureData(bytes, QSize(), loaded)) << loaded.error.toStdString();
        EXPECT_EQ(loaded.decodedSize, c.decoded);
        EXPECT_EQ(loaded.hmWidth, std::lround(c.w * 2540.0 / 96.0));
        const QImage image = Pixels(loaded);
        ASSERT_EQ(image.size(), c.decoded);
        EXPECT_EQ(image.hasAlphaChannel(), channels == 4);
        for (const auto& [fx, fy] : {std::pair{0.1, 0.2}, std::pair{0.5, 0.5}, std::pair{0.9, 0.7}}) {
            const int x = int(fx * (c.decoded.width() - 1)), y = int(fy * (c.decoded.height() - 1));
            // The source position of the result pixel's centre.
            const double sx = (x + 0.5) * c.w / c.decoded.width() - 0.5,
                         sy = (y + 0.5) * c.h / c.decoded.height() - 0.5;
            const QRgb p = qUnpremultiply(image.pixel(x, y));
            EXPECT_NEAR(qRed(p), sx * 255.0 / (c.w - 1), 2.5) << x << "," << y;
            EXPECT_NEAR(qGreen(p), sy * 255.0 / (c.h - 1), 2.5) << x << "," << y;
            EXPECT_NEAR(qBlue(p), 128, 1.5);
            EXPECT_NEAR(qAlpha(p), channels == 4 ? 255.0 - sx * 128.0 / (c.w - 1) : 255.0, 1.5);
        }
    }
}

// GIFs whose screen is too large to hold as 32-bit pixels: the first image
// goes on it where it says, the rest of the screen is clear, and an interlaced
// image's rows come out in their places.
TEST(PictureRows, LargeGifScreensLoadShrunk)
{
    struct Case {
        const char* name;
        bool interlaced, transparent;
    };
    for (const Case& c :
         {Case{"plain", false, false}, Case{"interlaced", true, false}, Case{"transparent", false, true}}) {
        SCOPED_TRACE(c.name);
        // 200 x 200 at (6000, 4000) of a 10000 x 10000 screen: white above, red below; a
        // green (transparent) square in the middle when asked.
        const QByteArray bytes =
            GifImage(10000, 10000, 6000, 4000, 200, 200, c.interlaced, c.transparent, [&](int x, int y) {
                if (c.transparent && x >= 80 && x < 120 && y >= 80 && y < 120)
                    return 3;
                return y < 100 ? 1 : 2;
            });
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureData(bytes, QSize(), loaded)) << loaded.error.toStdString();
        EXPECT_EQ(loaded.decodedSize, QSize(4096, 4096));
        const QImage image = Pixels(loaded);
        ASSERT_EQ(image.size(), QSize(4096, 4096));
        ASSERT_TRUE(image.hasAlphaChannel());
        const double f = 4096.0 / 10000.0;
        const auto at = [&](int x, int y) { return image.pixel(int(x * f), int(y * f)); };
        EXPECT_EQ(qAlpha(at(100, 100)), 0);
        EXPECT_EQ(qAlpha(at(9900, 9900)), 0);
        EXPECT_EQ(qAlpha(at(5900, 4100)), 0); // left of the image
        EXPECT_EQ(at(6030, 4030), qRgb(255, 255, 255));
        EXPECT_EQ(at(6170, 4070), qRgb(255, 255, 255));
        EXPECT_EQ(at(6030, 4170), qRgb(255, 0, 0));
        EXPECT_EQ(at(6170, 4130), qRgb(255, 0, 0));
        EXPECT_EQ(qAlpha(at(6100, 4100)), c.transparent ? 0 : 255);
    }
}

// Large JPEGs within the bounds once the coefficients are counted as the
// decoder keeps them (colour at half resolution in each direction), and those
// beyond them refused.
TEST(PictureRows, ProgressiveJpegCoefficientsAreCountedBySampling)
{
    // An 8000 x 8000 progressive JPEG, luminance sampled 2 x 2 over each colour
    // sample; flat grey (the decoder fills in what the data does not reach).
    const auto jpeg = [](int sampling) {
        const auto seg = [](int marker, const QByteArray& body) {
            QByteArray len(2, '\0');
            qToBigEndian<quint16>(quint16(body.size() + 2), len.data());
            return QByteArray(1, char(0xFF)) + char(marker) + len + body;
        };
        QByteArray counts(16, '\0');
        counts[0] = 1;
        QByteArray out("\xFF\xD8", 2);
        out += seg(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
        QByteArray sof("\x08\x1F\x40\x1F\x40\x03", 6); // 8 bits, 8000 x 8000, 3 components
        sof += QByteArray(1, 1) + char(sampling) + char(0);
        sof += QByteArray(1, 2) + char(0x11) + char(0);
        sof += QByteArray(1, 3) + char(0x11) + char(0);
        out += seg(0xC2, sof);
        out += seg(0xC4, QByteArray(1, 0x00) + counts + QByteArray(1, '\0'));
        out += seg(0xC4, QByteArray(1, 0x10) + counts + QByteArray(1, '\0'));
        out += seg(0xDA, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
        return out + QByteArray(64, '\0') + QByteArray("\xFF\xD9", 2);
    };
    LoadedPicture loaded;
    ASSERT_TRUE(LoadPictureData(jpeg(0x22), QSize(), loaded)) << loaded.error.toStdString();
    EXPECT_EQ(loaded.decodedSize, QSize(4000, 4000));
    EXPECT_TRUE(LoadPictureData(jpeg(0x22), QSize(80, 97), loaded)) << loaded.error.toStdString();
    EXPECT_EQ(loaded.decodedSize, QSize(1000, 1000));
    // Every component at full resolution: 384 MB of coefficients.
    EXPECT_FALSE(LoadPictureData(jpeg(0x11), QSize(), loaded));
    EXPECT_TRUE(loaded.error.contains(QLatin1String("too large to decode"))) << loaded.error.toStdString();
}

// The 52- and 56-byte info headers: masks as the 108-byte header has them, the
// colour table and pixels after the header, whatever its size.
TEST(PictureRows, BmpInfoHeadersWithMasksLoad)
{
    const QByteArray rgb565 = LE16(0xF800) + LE16(0x001F); // red, blue
    // 32 bits with the masks swapped round: the low byte is red.
    const QByteArray swapped = LE32(0xFF0000FF) + LE32(0xFF00FF00);
    const QByteArray withAlpha = LE32(0x80FF0000) + LE32(0xFF0000FF); // half-transparent red, blue
    QByteArray palette = LE32(0x00000000) + LE32(0x0000FF00);         // black, green
    struct Case {
        const char* name;
        QByteArray bytes;
        QRgb first, second;
    };
    const Case cases[] = {
        {"V2 16 bits", BmpV(52, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, rgb565), qRgb(248, 0, 0), qRgb(0, 0, 248)},
        {"V2 32 bits", BmpV(52, 2, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}, swapped), qRgb(255, 0, 0),
         qRgb(0, 255, 0)},
        {"V3 alpha", BmpV(56, 2, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, withAlpha),
         qRgba(255, 0, 0, 128), qRgb(0, 0, 255)},
        {"V3 palette", BmpV(56, 2, 1, 8, 0, {0, 0, 0, 0}, palette, QByteArray("\x01\x00\x00\x00", 4)), qRgb(0, 255, 0),
         qRgb(0, 0, 0)},
        {"V2 24 bits", BmpV(52, 2, 1, 24, 0, {0, 0, 0}, {}, QByteArray("\xFF\0\0\0\0\xFF\0\0", 8)), qRgb(0, 0, 255),
         qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureData(c.bytes, QSize(), loaded)) << loaded.error.toStdString();
        const QImage image = Pixels(loaded);
        ASSERT_EQ(image.size(), QSize(2, 1));
        for (const auto& [x, want] : {std::pair{0, c.first}, std::pair{1, c.second}}) {
            // Within one step: half-transparent pixels are kept premultiplied.
            const QRgb got = qUnpremultiply(image.pixel(x, 0));
            EXPECT_NEAR(qRed(got), qRed(want), 1) << x;
            EXPECT_NEAR(qGreen(got), qGreen(want), 1) << x;
            EXPECT_NEAR(qBlue(got), qBlue(want), 1) << x;
            EXPECT_EQ(qAlpha(got), qAlpha(want)) << x;
        }
        // 2835 pixels a metre, as stated: 0.35 mm a pixel.
        EXPECT_EQ(loaded.hmWidth, std::lround(2 * 100000.0 / 2835));
    }
}
