#include "pictures/PictureLoader.h"

#include "pictures/GifRows.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PngRows.h"
#include "pictures/WmfPlayer.h"
#include "platform/NativePath.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

class RasterPicture final : public PictureSource {
public:
    explicit RasterPicture(QImage image) : m_image(std::move(image)) { }
    void Draw(QPainter& painter, const QRectF& target) const override
    {
        const QRectF r = target.normalized();
        if (r.isEmpty())
            return;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(r, m_image);
        painter.restore();
    }
    // The decoded pixels (smaller than the file's when it was shrunk on load).
    QSize PixelSize() const override { return m_image.size(); }
    const QImage& Pixels() const { return m_image; }

private:
    const QImage m_image;
};

std::uint16_t LE16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}
std::uint32_t LE32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}
std::uint16_t BE16(const uchar* p)
{
    return qFromBigEndian<quint16>(p);
}
std::uint32_t BE32(const uchar* p)
{
    return qFromBigEndian<quint32>(p);
}

// HIMETRIC per pixel as num / den: 2540/96 when the file states no resolution.
struct Resolution {
    double num = 2540.0;
    double den = 96.0;
};

// What a raster file says about itself in its header: enough to count what
// decoding it will cost before the decoder allocates anything.
struct RasterHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 32;             // BMP: 8 or less decodes to one byte per pixel; PNG: 64 for 16-bit samples
    int components = 3;                // JPEG
    bool buffered = false;             // JPEG: progressive or multi-scan, decoded from a whole-image coefficient buffer
    std::int64_t coefficientBytes = 0; // JPEG: that buffer's size, from the components' sampling
    bool interlaced = false;           // PNG
    QSize frame;                       // GIF: the first image's size
    int orientation = 1;               // JPEG: the EXIF orientation, 1 to 8 (1: as stored)
    Resolution rx, ry;
};

std::int32_t ToHimetric(int pixels, const Resolution& r)
{
    const double hm = std::round(double(pixels) * r.num / r.den);
    return std::int32_t(std::clamp(hm, 1.0, double(wmf::kMaxHimetric)));
}

bool Fail(LoadedPicture& out, const QString& why)
{
    out.error = why;
    return false;
}

QString Damaged()
{
    return QStringLiteral("the file is damaged or truncated");
}

// --- BMP -------------------------------------------------------------------

// Checks that the pixel data the header promises is there (uncompressed
// bitmaps; the decoder would otherwise show garbage for the missing rows) and
// takes the stated size and resolution.
bool CheckBmp(const QByteArray& data, RasterHeader& hdr)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::int64_t size = data.size();
    if (size < 14 + 12)
        return false;
    const std::int64_t offBits = LE32(p + 10);
    const std::uint32_t hs = LE32(p + 14);
    std::int64_t w = 0, h = 0;
    int bpp = 0;
    std::uint32_t compression = 0;
    if (hs == 12) {
        w = LE16(p + 18);
        h = LE16(p + 20);
        bpp = LE16(p + 24);
    } else if (hs >= 40 && 14 + std::int64_t(hs) <= size) {
        w = std::int32_t(LE32(p + 18));
        h = std::int32_t(LE32(p + 22));
        bpp = LE16(p + 28);
        compression = LE32(p + 30);
        const std::int32_t xppm = std::int32_t(LE32(p + 38));
        const std::int32_t yppm = std::int32_t(LE32(p + 42));
        if (xppm > 0)
            hdr.rx = {100000.0, double(xppm)};
        if (yppm > 0)
            hdr.ry = {100000.0, double(yppm)};
    } else {
        return false;
    }
    if (w <= 0 || h == 0 || offBits > size)
        return false;
    // Rows stored top-down have a negative height; run-length coding only goes bottom-up.
    const std::int64_t rows = h < 0 ? -h : h;
    if (h < 0 && compression != 0 && compression != 3)
        return false;
    if (compression == 0 || compression == 3) {
        const std::int64_t rowBytes = ((w * bpp + 31) / 32) * 4;
        if (rows > size || rowBytes > size || offBits + rowBytes * rows > size)
            return false;
    }
    hdr.width = w;
    hdr.height = rows;
    hdr.bitsPerPixel = bpp;
    return true;
}

// The file as the decoder reads it: a top-down bitmap turned into the
// bottom-up layout (rows reversed, height made positive), so every decoder
// version reads it the same way.
QByteArray BottomUpBmp(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    if (LE32(p + 14) < 40)
        return data;
    const std::int32_t h = std::int32_t(LE32(p + 22));
    if (h >= 0)
        return data;
    const std::int64_t w = std::int32_t(LE32(p + 18));
    const int bpp = LE16(p + 28);
    const std::int64_t rows = -std::int64_t(h);
    const std::int64_t offBits = LE32(p + 10);
    const std::int64_t rowBytes = ((w * bpp + 31) / 32) * 4; // CheckBmp made sure they are all there
    QByteArray out = data;
    qToLittleEndian<qint32>(qint32(rows), out.data() + 22);
    for (std::int64_t r = 0; r < rows; ++r)
        std::memcpy(out.data() + offBits + r * rowBytes, data.constData() + offBits + (rows - 1 - r) * rowBytes,
                    std::size_t(rowBytes));
    return out;
}

// The info headers of 52 and 56 bytes (V2 and V3: the 40-byte one followed by
// the red, green, blue and, in V3, alpha masks), which the toolkit's reader
// does not know, become the 108-byte V4 header with the same masks: the colour
// table and the pixels move along by the difference.
QByteArray V4Bmp(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::uint32_t hs = LE32(p + 14);
    if (hs != 52 && hs != 56)
        return data;
    constexpr int kV4 = 108;
    QByteArray out;
    out.reserve(data.size() + kV4 - int(hs));
    out += data.left(14 + int(hs));
    out += QByteArray(kV4 - int(hs), '\0'); // V2: no alpha mask; the colour space fields are zero
    out += data.mid(14 + int(hs));
    qToLittleEndian<quint32>(quint32(kV4), out.data() + 14);
    qToLittleEndian<quint32>(LE32(p + 10) + quint32(kV4 - int(hs)), out.data() + 10);
    qToLittleEndian<quint32>(LE32(p + 2) + quint32(kV4 - int(hs)), out.data() + 2);
    return out;
}

// --- JPEG ------------------------------------------------------------------

// The orientation tag (0x0112) of an EXIF block's first directory: body is
// the APP1 segment after its "Exif\0\0" signature. 1 when there is none or
// the block is damaged.
int ExifOrientation(const uchar* body, std::int64_t n)
{
    if (n < 8)
        return 1;
    const bool little = body[0] == 'I' && body[1] == 'I';
    if (!little && !(body[0] == 'M' && body[1] == 'M'))
        return 1;
    const auto u16 = [&](std::int64_t at) { return little ? LE16(body + at) : BE16(body + at); };
    const auto u32 = [&](std::int64_t at) { return little ? LE32(body + at) : BE32(body + at); };
    if (u16(2) != 42)
        return 1;
    const std::int64_t ifd = u32(4);
    if (ifd < 8 || ifd + 2 > n)
        return 1;
    const int entries = u16(ifd);
    for (int k = 0; k < entries; ++k) {
        const std::int64_t e = ifd + 2 + 12ll * k;
        if (e + 12 > n)
            return 1;
        // A SHORT, one of it, held in the entry itself.
        if (u16(e) == 0x0112) {
            const int value = u16(e + 2) == 3 && u32(e + 4) == 1 ? u16(e + 8) : 1;
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// Orientations 5 to 8 turn the picture a quarter: its sides swap.
bool SwapsSides(int orientation)
{
    return orientation >= 5;
}

// The picture as it is meant to be seen, from the rows as stored.
QImage Oriented(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5: // across the main diagonal
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7: // across the other diagonal
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// Walks the marker structure: the image must end with its end-of-image marker
// (a cut-off file otherwise decodes "successfully" as grey), the number of
// scans stays reasonable (each progressive scan costs a pass over the image),
// and so does the number of segments (the decoder keeps application segments in
// a list it walks from the start for each new one).
bool CheckJpeg(const QByteArray& data, RasterHeader& hdr)
{
    constexpr int kMaxScans = 256;
    constexpr int kMaxSegments = 1024;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::int64_t n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    std::int64_t i = 2;
    int scans = 0, segments = 0;
    bool frame = false, exif = false;
    while (i < n) {
        if (p[i] != 0xFF)
            return false;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar m = p[i++];
        if (m == 0xD9)
            return scans > 0 && frame;
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01)
            continue;
        if (i + 2 > n || ++segments > kMaxSegments)
            return false;
        const int len = BE16(p + i);
        if (len < 2 || i + len > n)
            return false;
        if (m == 0xE1 && len >= 8 + 8 && std::memcmp(p + i + 2, "Exif\0\0", 6) == 0 && !exif) {
            exif = true; // the first one counts
            hdr.orientation = ExifOrientation(p + i + 8, len - 8);
        }
        if (m == 0xE0 && len >= 14 && std::memcmp(p + i + 2, "JFIF\0", 5) == 0) {
            const int units = p[i + 9];
            const int xd = BE16(p + i + 10), yd = BE16(p + i + 12);
            if ((units == 1 || units == 2) && xd > 0 && yd > 0) {
                const double per = units == 1 ? 2540.0 : 1000.0; // per inch or per centimetre
                hdr.rx = {per, double(xd)};
                hdr.ry = {per, double(yd)};
            }
        }
        // Start of frame (every SOFn but the DHT, JPG and DAC markers that share the range).
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (frame || len < 8)
                return false;
            frame = true;
            hdr.height = BE16(p + i + 3);
            hdr.width = BE16(p + i + 5);
            hdr.components = p[i + 7];
            hdr.buffered = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
            if (hdr.width == 0 || hdr.height == 0 || hdr.components == 0 || len < 8 + 3 * hdr.components)
                return false;
            // A buffered decode keeps every coefficient of every component: 64 of
            // two bytes a block, the blocks rounded up to whole sampling units,
            // as the decoder allocates them. Subsampled colour (nearly every
            // photo) takes half as many as the luminance or fewer.
            int hmax = 1, vmax = 1;
            for (int c = 0; c < hdr.components; ++c) {
                const int h = p[i + 9 + 3 * c] >> 4, v = p[i + 9 + 3 * c] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return false;
                hmax = std::max(hmax, h);
                vmax = std::max(vmax, v);
            }
            hdr.coefficientBytes = 0;
            for (int c = 0; c < hdr.components; ++c) {
                const std::int64_t h = p[i + 9 + 3 * c] >> 4, v = p[i + 9 + 3 * c] & 15;
                const std::int64_t bw = (hdr.width * h + 8 * hmax - 1) / (8 * hmax);
                const std::int64_t bh = (hdr.height * v + 8 * vmax - 1) / (8 * vmax);
                hdr.coefficientBytes += (bw + h - 1) / h * h * ((bh + v - 1) / v * v) * 128;
            }
        }
        i += len;
        if (m == 0xDA) {
            if (!frame || ++scans > kMaxScans)
                return false;
            if (scans > 1)
                hdr.buffered = true; // a sequential file in several scans is buffered like a progressive one
            // Entropy-coded data runs to the next marker that is not a stuffed byte
            // or a restart; only 0xFF bytes need a look, found a word at a time.
            for (;;) {
                if (i + 1 >= n)
                    return false;
                const void* ff = std::memchr(p + i, 0xFF, std::size_t(n - 1 - i));
                if (!ff)
                    return false;
                i = static_cast<const uchar*>(ff) - p;
                const uchar next = p[i + 1];
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                    break;
                ++i;
            }
        }
    }
    return false;
}

// --- GIF -------------------------------------------------------------------

// The first image (the one we show) must be complete: its data sub-blocks end
// with their terminator inside the file. The decoder draws it on a canvas of the
// screen size, grown to hold the image.
bool CheckGif(const QByteArray& data, RasterHeader& hdr)
{
    GifImage image;
    if (!FindGifImage(data, image))
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::int64_t n = data.size();
    hdr.frame = QSize(image.width, image.height);
    hdr.width = std::max<std::int64_t>(LE16(p + 6), std::int64_t(image.left) + image.width);
    hdr.height = std::max<std::int64_t>(LE16(p + 8), std::int64_t(image.top) + image.height);
    // Its data sub-blocks end with their terminator inside the file.
    for (std::int64_t i = image.data; i < n;) {
        const int len = p[i++];
        if (len == 0)
            return true;
        i += len;
    }
    return false;
}

// --- PNG -------------------------------------------------------------------

// Walks the chunks: the header comes first and is sane, every chunk lies inside
// the file, there is image data, and the file ends with its end chunk (a cut-off
// file otherwise decodes "successfully" with its missing rows left blank).
bool CheckPng(const QByteArray& data, RasterHeader& hdr)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::int64_t n = data.size();
    if (n < 8 + 25 || std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    std::int64_t i = 8;
    bool header = false, imageData = false;
    while (i + 12 <= n) {
        const std::int64_t len = BE32(p + i);
        const uchar* type = p + i + 4;
        if (len > 0x7FFFFFFF || i + 12 + len > n)
            return false;
        const uchar* body = p + i + 8;
        if (!header) {
            if (std::memcmp(type, "IHDR", 4) != 0 || len != 13)
                return false;
            header = true;
            hdr.width = BE32(body);
            hdr.height = BE32(body + 4);
            const int depth = body[8], colour = body[9];
            // Colour types 0, 2, 3, 4, 6 with their allowed depths; no other compression,
            // filter or interlace method exists.
            static constexpr struct {
                int colour;
                unsigned depths;
            } kTypes[] = {{0, 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16},
                          {2, 1u << 8 | 1u << 16},
                          {3, 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8},
                          {4, 1u << 8 | 1u << 16},
                          {6, 1u << 8 | 1u << 16}};
            bool valid = false;
            for (const auto& t : kTypes)
                valid = valid || (t.colour == colour && depth < 32 && (t.depths >> depth & 1u));
            if (!valid || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return false;
            hdr.interlaced = body[12] == 1;
            // The decoder works on 16-bit samples when the file has them.
            hdr.bitsPerPixel = depth == 16 ? 64 : 32;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData = true;
        } else if (std::memcmp(type, "pHYs", 4) == 0 && len == 9 && body[8] == 1) {
            // Pixels per metre.
            const std::uint32_t px = BE32(body), py = BE32(body + 4);
            if (px > 0 && px <= 0x7FFFFFFF)
                hdr.rx = {100000.0, double(px)};
            if (py > 0 && py <= 0x7FFFFFFF)
                hdr.ry = {100000.0, double(py)};
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return imageData;
        }
        i += 12 + len;
    }
    return false;
}

// --- cost ------------------------------------------------------------------

// The size to decode at and the bytes the decode holds at its peak. Only JPEG
// decoders can shrink while decoding (by 1/2, 1/4 or 1/8); the others decode the
// whole picture and we scale it down afterwards.
struct DecodePlan {
    QSize decode; // what the decoder is asked for
    int step = 1; // JPEG: the decoder's own shrink, 1/step, before any exact scaling
    std::int64_t peakBytes = 0;
};

DecodePlan PlanDecode(PictureFormat format, const RasterHeader& hdr, QSize hint)
{
    const std::int64_t pixels = hdr.width * hdr.height;
    DecodePlan plan;
    plan.decode = QSize(int(hdr.width), int(hdr.height));
    auto held = [](std::int64_t px) { return px > kMaxHeldPixels ? kMaxHeldPixels * 4 : 0; }; // the scaled copy
    if (format == PictureFormat::Jpeg) {
        QSize want = plan.decode;
        const bool hinted = hint.isValid() && !hint.isEmpty();
        if (hinted) {
            // The largest size that fits the hint, the size a thumbnail of that box is
            // drawn at: the decoder stops at the smallest of its power-of-two steps
            // (1/8 for most photos) that still covers it, and whoever draws the
            // thumbnail scales that small image down.
            const QSize scaled = plan.decode.scaled(hint, Qt::KeepAspectRatio);
            if (scaled.width() < want.width() && scaled.height() < want.height())
                want = scaled;
        }
        // Shrunk by a power of two (what the decoder does cheaply) until it fits
        // the pixels we keep; whole divisions, so the decoder's own factor is that one.
        for (int d = 2; d <= 8 && std::int64_t(want.width()) * want.height() > kMaxHeldPixels; d *= 2)
            want = QSize(std::max(1, int(hdr.width / d)), std::max(1, int(hdr.height / d)));
        // The decoder's own output before its final exact scaling: the largest of
        // its power-of-two steps (up to 1/8) that still covers the request.
        std::int64_t step = 1;
        while (step < 8 && hdr.width / (step * 2) >= want.width() && hdr.height / (step * 2) >= want.height())
            step *= 2;
        const QSize stepped(int((hdr.width + step - 1) / step), int((hdr.height + step - 1) / step));
        const std::int64_t decoded = std::int64_t(stepped.width()) * stepped.height();
        // For a thumbnail the decoder's own step is the result: its exact sizes
        // between the power-of-two steps use slow transforms (a 7/8 step costs more
        // than the whole picture), and a smooth scale of the small image afterwards
        // is cheaper than the decoder's.
        if (hinted && want != plan.decode)
            want = stepped;
        plan.decode = want;
        plan.step = int(step);
        const std::int64_t out = std::int64_t(want.width()) * want.height();
        // A buffered file also keeps two bytes per pixel and component.
        plan.peakBytes =
            (hdr.buffered ? hdr.coefficientBytes : 0) + decoded * 4 + (decoded != out ? out * 4 : 0) + held(out);
        return plan;
    }
    // BMP, PNG and GIF: the decoder's image, then our 32-bit copy of it, then the scaled copy.
    int decodedBytes = 4;
    if (format == PictureFormat::Bmp && hdr.bitsPerPixel <= 8)
        decodedBytes = 1;
    else if (format == PictureFormat::Png)
        decodedBytes = hdr.bitsPerPixel / 8; // 16-bit samples decode to 8 bytes a pixel
    plan.peakBytes = pixels * (decodedBytes + 4) + held(pixels);
    return plan;
}

// Decodes with the toolkit's reader for the format, asked for the plan's size;
// size is what the reader says the file holds.
bool ReadWithToolkit(const QByteArray& data, PictureFormat format, QSize decode, const RasterHeader& hdr, QImage& image,
                     QSize& size)
{
    const char* qtFormat = format == PictureFormat::Bmp    ? "bmp"
                           : format == PictureFormat::Jpeg ? "jpeg"
                           : format == PictureFormat::Gif  ? "gif"
                                                           : "png";
    QByteArray bytes = format == PictureFormat::Bmp ? BottomUpBmp(V4Bmp(data)) : data; // shared, not copied
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(int(kMaxDecodeBytes / (1024 * 1024)));
    size = reader.size();
    // The decoder must agree with what we counted.
    if (!size.isValid() || size.isEmpty() || size.width() > hdr.width || size.height() > hdr.height)
        return false;
    if (decode != size)
        reader.setScaledSize(decode);
    image = reader.read();
    return !image.isNull();
}

// The size a picture too large to hold whole is decoded at: what is kept of it
// (kMaxHeldPixels at most), or less when a hint asks for less.
QSize ShrunkSize(QSize size, QSize hint)
{
    QSize target = size;
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (pixels > kMaxHeldPixels) {
        const double f = std::sqrt(double(kMaxHeldPixels) / double(pixels));
        target = QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
    }
    if (hint.isValid() && !hint.isEmpty()) {
        const QSize scaled = size.scaled(hint, Qt::KeepAspectRatio);
        if (scaled.width() < target.width() && scaled.height() < target.height())
            target = QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
    }
    return target;
}

bool Loaded(QImage image, QSize size, PictureFormat format, const RasterHeader& hdr, LoadedPicture& out)
{
    Resolution rx = hdr.rx, ry = hdr.ry;
    if (hdr.orientation != 1) {
        image = Oriented(std::move(image), hdr.orientation);
        if (image.isNull())
            return Fail(out, QStringLiteral("not enough memory to turn the picture"));
        if (SwapsSides(hdr.orientation)) {
            size.transpose();
            std::swap(rx, ry);
        }
    }
    out.filePixels = size;
    out.hmWidth = ToHimetric(size.width(), rx);
    out.hmHeight = ToHimetric(size.height(), ry);
    out.format = format;
    out.decodedSize = image.size();
    out.source = std::make_shared<RasterPicture>(std::move(image));
    return true;
}

bool LoadRaster(const QByteArray& data, PictureFormat format, QSize hint, LoadedPicture& out, std::int64_t maxPixels)
{
    RasterHeader hdr;
    bool ok = false;
    switch (format) {
    case PictureFormat::Bmp:
        ok = CheckBmp(data, hdr);
        break;
    case PictureFormat::Jpeg:
        ok = CheckJpeg(data, hdr);
        break;
    case PictureFormat::Gif:
        ok = CheckGif(data, hdr);
        break;
    case PictureFormat::Png:
        ok = CheckPng(data, hdr);
        break;
    default:
        break;
    }
    if (!ok)
        return Fail(out, Damaged());

    // Every bound is checked on what the header states, before the decoder sees the file.
    // The size is spelled out only for a message: a browser loads thousands of
    // small files, and formatting it for every one showed in its profile.
    const auto stated = [&hdr] { return QStringLiteral("%1 x %2 pixels").arg(hdr.width).arg(hdr.height); };
    if (hdr.width <= 0 || hdr.height <= 0)
        return Fail(out, Damaged());
    if (hdr.width > kMaxPictureSide || hdr.height > kMaxPictureSide || hdr.width * hdr.height > maxPixels)
        return Fail(out, QStringLiteral("the picture is too large: %1").arg(stated()));
    if (std::max(hdr.width, hdr.height) > kMaxPictureAspect * std::min(hdr.width, hdr.height))
        return Fail(out, QStringLiteral("the picture is too narrow: %1").arg(stated()));
    // A picture turned a quarter fills the hint's box the other way round.
    if (SwapsSides(hdr.orientation))
        hint.transpose();
    DecodePlan plan = PlanDecode(format, hdr, hint);
    // Turning it takes one more copy of what is kept.
    if (hdr.orientation != 1)
        plan.peakBytes += std::int64_t(plan.decode.width()) * plan.decode.height() * 4;
    QImage image;
    QSize size(int(hdr.width), int(hdr.height));
    if (plan.peakBytes > kMaxDecodeBytes) {
        // A PNG or GIF too large to hold whole goes row by row straight into
        // the smaller picture that is kept.
        const QSize target = ShrunkSize(size, hint);
        const std::int64_t cost = format == PictureFormat::Png   ? PngShrunkBytes(size, target, hdr.interlaced)
                                  : format == PictureFormat::Gif ? GifShrunkBytes(size, hdr.frame, target)
                                                                 : kMaxDecodeBytes + 1;
        if (cost > kMaxDecodeBytes)
            return Fail(out, QStringLiteral("the picture is too large to decode: %1").arg(stated()));
        const bool decoded = format == PictureFormat::Png ? DecodePngShrunk(data, size, target, hdr.interlaced, image)
                                                          : DecodeGifShrunk(data, size, target, image);
        if (!decoded)
            return Fail(out, Damaged());
        return Loaded(std::move(image), size, format, hdr, out);
    }

    // Grey and colour JPEGs (nearly all of them) go straight to our pixel format;
    // CMYK ones, and the other formats, through the toolkit's readers.
    const JpegDecode direct =
        format == PictureFormat::Jpeg ? DecodeJpeg(data, plan.step, kMaxDecodeBytes, image) : JpegDecode::NotHandled;
    if (direct == JpegDecode::Failed)
        return Fail(out, Damaged());
    if (direct == JpegDecode::Done) {
        if (image.width() > hdr.width || image.height() > hdr.height)
            return Fail(out, Damaged()); // the decoder must agree with what we counted
        if (image.size() != plan.decode)
            image = image.scaled(plan.decode, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (!ReadWithToolkit(data, format, plan.decode, hdr, image, size)) {
        return Fail(out, Damaged());
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const std::int64_t decoded = std::int64_t(image.width()) * image.height();
    if (decoded > kMaxHeldPixels) {
        const double f = std::sqrt(double(kMaxHeldPixels) / double(decoded));
        const QSize kept(std::max(1, int(image.width() * f)), std::max(1, int(image.height() * f)));
        image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull())
        return Fail(out, Damaged());
    return Loaded(std::move(image), size, format, hdr, out);
}

} // namespace

PictureFormat SniffPictureFormat(const QByteArray& data)
{
    if (data.startsWith("BM"))
        return PictureFormat::Bmp;
    if (data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF)
        return PictureFormat::Jpeg;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return PictureFormat::Gif;
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (wmf::LooksLikeWmf(data))
        return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

QImage RasterPixels(const PictureSource& source)
{
    const auto* raster = dynamic_cast<const RasterPicture*>(&source);
    return raster ? raster->Pixels() : QImage();
}

bool LoadPictureData(const QByteArray& data, QSize decodeHint, LoadedPicture& out, std::int64_t maxPixels)
{
    out = LoadedPicture();
    LoadedPicture result;
    const PictureFormat format = SniffPictureFormat(data);
    if (format == PictureFormat::Wmf) {
        std::shared_ptr<const wmf::WmfPicture> pic;
        wmf::Limits limits;
        limits.maxBitmapPixels = std::min(limits.maxBitmapPixels, maxPixels);
        limits.maxTotalBitmapPixels = std::min(limits.maxTotalBitmapPixels, maxPixels);
        if (!wmf::LoadWmf(data, pic, limits))
            return Fail(out, QStringLiteral("the metafile is damaged or has no size"));
        result.hmWidth = pic->Doc().hmWidth;
        result.hmHeight = pic->Doc().hmHeight;
        result.format = format;
        result.source = std::move(pic);
    } else if (format == PictureFormat::Unknown) {
        return Fail(out, QStringLiteral("not a BMP, JPEG, PNG, GIF or WMF picture"));
    } else if (!LoadRaster(data, format, decodeHint, result, maxPixels)) {
        out.error = result.error;
        return false;
    }
    out = std::move(result);
    return true;
}

bool LoadPictureFile(const QString& path, QSize decodeHint, LoadedPicture& out, PictureFileType type)
{
    out = LoadedPicture();
    if (path.isEmpty())
        return Fail(out, QStringLiteral("no file name"));
    // Only regular files: a FIFO or device would block or never end, and a
    // picture's name comes from a label file, so anything else is not even
    // opened (the reader checks the opened file again). The name's bytes are
    // the file system's own, as everywhere else. Read in a few system calls:
    // in a folder of small pictures, opening and reading costs as much as
    // decoding.
    const QByteArray name = NativePath(path);
    if (type == PictureFileType::Unchecked) {
        struct stat st { };
        if (::stat(name.constData(), &st) != 0) {
            const int error = errno;
            return Fail(out, error == ENOENT || error == ENOTDIR ? QStringLiteral("no such file") : ErrnoText(error));
        }
        if (!S_ISREG(st.st_mode))
            return Fail(out, QStringLiteral("not a regular file"));
    }
    QByteArray data;
    bool tooLarge = false;
    if (!ReadRegularFileBytes(name, kMaxPictureFileBytes, data, &tooLarge)) {
        // Gone or changed since it was listed: the look-up says why.
        if (type == PictureFileType::Listed)
            return LoadPictureFile(path, decodeHint, out, PictureFileType::Unchecked);
        if (tooLarge)
            return Fail(out, QStringLiteral("the file is too large"));
        return Fail(out, QStringLiteral("the file could not be read whole"));
    }
    if (data.isEmpty())
        return Fail(out, QStringLiteral("the file is empty"));
    return LoadPictureData(data, decodeHint, out);
}
