// Our JPEG decoder against the toolkit's reader: the same pixels for every
// kind of file the decoder takes, at full size and at each of its steps; the
// files it leaves to the toolkit still load; damaged files fail cleanly.
#include "pictures/JpegDecoder.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

struct EncodeError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

enum class Kind { Colour420, Colour444, Colour422, Grey, Progressive, Rgb, Cmyk };

// Encodes img with libjpeg as the given kind of file; empty on failure.
QByteArray Encode(const QImage& source, Kind kind)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    EncodeError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<EncodeError*>(c->err)->jump, 1); };
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(img.width());
    info.image_height = JDIMENSION(img.height());
    info.input_components = kind == Kind::Grey ? 1 : kind == Kind::Cmyk ? 4 : 3;
    info.in_color_space = kind == Kind::Grey ? JCS_GRAYSCALE : kind == Kind::Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (kind == Kind::Rgb)
        jpeg_set_colorspace(&info, JCS_RGB); // stored as R, G, B, with the Adobe marker saying so
    if (kind == Kind::Colour444 || kind == Kind::Colour422) {
        info.comp_info[0].h_samp_factor = kind == Kind::Colour422 ? 2 : 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    if (kind == Kind::Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    row.resize(size_t(img.width()) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        const uchar* rgb = img.constScanLine(int(info.next_scanline));
        for (int x = 0; x < img.width(); ++x) {
            const int r = rgb[3 * x], g = rgb[3 * x + 1], b = rgb[3 * x + 2];
            if (kind == Kind::Grey) {
                row[size_t(x)] = uchar((r * 299 + g * 587 + b * 114) / 1000);
            } else if (kind == Kind::Cmyk) {
                const int k = 255 - std::max({r, g, b});
                const uchar cmyk[4] = {uchar(255 - r - k), uchar(255 - g - k), uchar(255 - b - k), uchar(k)};
                std::copy(cmyk, cmyk + 4, row.begin() + 4 * x);
            } else {
                std::copy(rgb + 3 * x, rgb + 3 * x + 3, row.begin() + 3 * x);
            }
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray data(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return data;
}

// A picture with gradients, hard edges and every colour channel busy.
QImage Busy(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, ((x / 7 + y / 5) % 2) * 200 + 20, y * 255 / h));
    return img;
}

QImage ToolkitRead(const QByteArray& data, QSize scaled = QSize())
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// How two decodes differ: empty when they are the same pixels.
std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int differing = 0, worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            differing += d > 0;
            worst = std::max(worst, d);
        }
    }
    if (differing == 0)
        return {};
    return std::to_string(differing) + " pixels differ, by up to " + std::to_string(worst);
}

} // namespace

TEST(JpegDecoder, PixelsMatchTheToolkitReaderForEveryKindItTakes)
{
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{Kind::Colour420, "4:2:0"}, {Kind::Colour444, "4:4:4"},         {Kind::Colour422, "4:2:2"},
                 {Kind::Grey, "grey"},       {Kind::Progressive, "progressive"}, {Kind::Rgb, "RGB"}};
    // Sizes that are and are not whole blocks, and one line high.
    const QSize sizes[] = {QSize(64, 48), QSize(97, 61), QSize(33, 1)};
    for (const auto& k : kinds) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << k.name << " " << size.width() << "x" << size.height());
            const QByteArray data = Encode(Busy(size.width(), size.height()), k.kind);
            ASSERT_FALSE(data.isEmpty());
            QImage ours;
            ASSERT_EQ(DecodeJpeg(data, 1, 64 << 20, ours), JpegDecode::Done);
            EXPECT_EQ(ours.format(), QImage::Format_RGB32);
            EXPECT_EQ(Difference(ours, ToolkitRead(data)), "");
            // Each step gives the size of the decoder's own shrink. Where the step
            // divides the size, the toolkit shrinks the same way and the pixels
            // agree; otherwise it decodes whole and scales, which we do not.
            for (int denom : {2, 4, 8}) {
                ASSERT_EQ(DecodeJpeg(data, denom, 64 << 20, ours), JpegDecode::Done);
                const QSize stepped((size.width() + denom - 1) / denom, (size.height() + denom - 1) / denom);
                EXPECT_EQ(ours.size(), stepped) << denom;
                if (size.width() % denom == 0 && size.height() % denom == 0) {
                    EXPECT_EQ(Difference(ours, ToolkitRead(data, stepped)), "") << denom;
                }
            }
        }
    }
}

// CMYK files are not ours to decode; the loader hands them to the toolkit and
// they load like any other, shrunk on load for a thumbnail.
TEST(JpegDecoder, CmykIsLeftToTheToolkit)
{
    const QByteArray data = Encode(Busy(160, 120), Kind::Cmyk);
    ASSERT_FALSE(data.isEmpty());
    QImage ours;
    EXPECT_EQ(DecodeJpeg(data, 1, 64 << 20, ours), JpegDecode::NotHandled);
    EXPECT_TRUE(ours.isNull());
    for (const QSize hint : {QSize(), QSize(80, 97)}) {
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureData(data, hint, loaded)) << loaded.error.toStdString();
        EXPECT_EQ(loaded.decodedSize, hint.isValid() ? QSize(80, 60) : QSize(160, 120));
    }
}

// Cut short, bits flipped, or a decoder that may not have the memory: a clean
// failure or a picture, never a crash; the bad denominators are refused.
TEST(JpegDecoder, DamagedFilesAndBadArgumentsFailCleanly)
{
    const QByteArray good = Encode(Busy(200, 150), Kind::Progressive);
    ASSERT_FALSE(good.isEmpty());
    QImage out;
    EXPECT_EQ(DecodeJpeg(good.left(2), 1, 64 << 20, out), JpegDecode::Failed);
    EXPECT_EQ(DecodeJpeg(QByteArray("not a jpeg at all"), 1, 64 << 20, out), JpegDecode::Failed);
    EXPECT_TRUE(out.isNull());
    for (int denom : {0, 3, 16})
        EXPECT_EQ(DecodeJpeg(good, denom, 64 << 20, out), JpegDecode::Failed) << denom;
    // A progressive file keeps all its coefficients: 200 x 150 x 3 x 2 bytes does not fit in 64 KB.
    EXPECT_EQ(DecodeJpeg(good, 1, 64 << 10, out), JpegDecode::Failed);
    // Damage in the coded data only spoils pixels; the size stays.
    QByteArray flipped = good;
    for (qsizetype i = flipped.size() / 2; i < flipped.size() - 2; i += 37)
        flipped[i] = char(flipped[i] ^ 0x55);
    const JpegDecode result = DecodeJpeg(flipped, 1, 64 << 20, out);
    if (result == JpegDecode::Done)
        EXPECT_EQ(out.size(), QSize(200, 150));
    else
        EXPECT_EQ(result, JpegDecode::Failed);
}
