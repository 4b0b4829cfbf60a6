#include "pictures/PictureLoader.h"

#include "pictures/WmfPlayer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

class RasterPicture final : public PictureSource {
public:
    explicit RasterPicture(QImage image) : m_image(std::move(image)) {}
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

private:
    const QImage m_image;
};

std::uint16_t LE16(const uchar* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t LE32(const uchar* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t BE16(const uchar* p) { return std::uint16_t((p[0] << 8) | p[1]); }

// HIMETRIC per pixel as num / den: 2540/96 when the file states no resolution.
struct Resolution {
    double num = 2540.0;
    double den = 96.0;
};

std::int32_t ToHimetric(int pixels, const Resolution& r)
{
    const double hm = std::round(double(pixels) * r.num / r.den);
    return std::int32_t(std::clamp(hm, 1.0, double(wmf::kMaxHimetric)));
}

// --- BMP -------------------------------------------------------------------

// Checks that the pixel data the header promises is there (uncompressed
// bitmaps; the decoder would otherwise show garbage for the missing rows) and
// takes the stated resolution.
bool CheckBmp(const QByteArray& data, Resolution& rx, Resolution& ry)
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
            rx = {100000.0, double(xppm)};
        if (yppm > 0)
            ry = {100000.0, double(yppm)};
    } else {
        return false;
    }
    if (w <= 0 || h == 0 || offBits > size)
        return false;
    if (compression == 0 || compression == 3) {
        const std::int64_t rows = h < 0 ? -h : h;
        const std::int64_t rowBytes = ((w * bpp + 31) / 32) * 4;
        if (rows > size || rowBytes > size || offBits + rowBytes * rows > size)
            return false;
    }
    return true;
}

// --- JPEG ------------------------------------------------------------------

// Walks the marker structure: the image must end with its end-of-image marker
// (a cut-off file otherwise decodes "successfully" as grey), and the number of
// scans stays reasonable (each progressive scan costs a pass over the image).
bool CheckJpeg(const QByteArray& data, Resolution& rx, Resolution& ry)
{
    constexpr int kMaxScans = 256;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::int64_t n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    std::int64_t i = 2;
    int scans = 0;
    while (i < n) {
        if (p[i] != 0xFF)
            return false;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar m = p[i++];
        if (m == 0xD9)
            return scans > 0;
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01)
            continue;
        if (i + 2 > n)
            return false;
        const int len = BE16(p + i);
        if (len < 2 || i + len > n)
            return false;
        if (m == 0xE0 && len >= 14 && std::memcmp(p + i + 2, "JFIF\0", 5) == 0) {
            const int units = p[i + 9];
            const int xd = BE16(p + i + 10), yd = BE16(p + i + 12);
            if ((units == 1 || units == 2) && xd > 0 && yd > 0) {
                const double per = units == 1 ? 2540.0 : 1000.0; // per inch or per centimetre
                rx = {per, double(xd)};
                ry = {per, double(yd)};
            }
        }
        i += len;
        if (m == 0xDA) {
            if (++scans > kMaxScans)
                return false;
            // Entropy-coded data runs to the next marker that is not a stuffed byte or a restart.
            while (i + 1 < n) {
                if (p[i] == 0xFF && p[i + 1] != 0x00 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7))
                    break;
                ++i;
            }
            if (i + 1 >= n)
                return false;
        }
    }
    return false;
}

// --- GIF -------------------------------------------------------------------

// The first image (the one we show) must be complete: its data sub-blocks end
// with their terminator inside the file.
bool CheckGif(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const std::int64_t n = data.size();
    if (n < 13)
        return false;
    std::int64_t i = 13;
    if (p[10] & 0x80)
        i += 3ll << ((p[10] & 7) + 1);
    auto skipBlocks = [&]() {
        while (i < n) {
            const int len = p[i++];
            if (len == 0)
                return true;
            i += len;
        }
        return false;
    };
    while (i < n) {
        const uchar b = p[i++];
        if (b == 0x21) { // extension: label, then sub-blocks
            if (i >= n)
                return false;
            ++i;
            if (!skipBlocks())
                return false;
        } else if (b == 0x2C) { // image descriptor
            if (i + 9 > n)
                return false;
            const uchar flags = p[i + 8];
            i += 9;
            if (flags & 0x80)
                i += 3ll << ((flags & 7) + 1);
            if (i >= n)
                return false;
            ++i; // LZW minimum code size
            return skipBlocks();
        } else {
            return false; // trailer before any image, or garbage
        }
    }
    return false;
}

bool LoadRaster(const QByteArray& data, PictureFormat format, QSize hint, LoadedPicture& out, std::int64_t maxPixels)
{
    Resolution rx, ry;
    const char* qtFormat = nullptr;
    switch (format) {
    case PictureFormat::Bmp:
        if (!CheckBmp(data, rx, ry))
            return false;
        qtFormat = "bmp";
        break;
    case PictureFormat::Jpeg:
        if (!CheckJpeg(data, rx, ry))
            return false;
        qtFormat = "jpeg";
        break;
    case PictureFormat::Gif:
        if (!CheckGif(data))
            return false;
        qtFormat = "gif";
        break;
    default:
        return false;
    }

    QByteArray bytes = data; // shared, not copied
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(int(std::min<std::int64_t>(maxPixels * 4 / (1024 * 1024) + 1, 1 << 20)));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || std::int64_t(size.width()) * size.height() > maxPixels)
        return false;
    if (format == PictureFormat::Jpeg && hint.isValid() && !hint.isEmpty()) {
        // The largest size that fits the hint, the size a thumbnail of that box is
        // drawn at: the decoder then picks the smallest of its 1/8 steps that still
        // covers it (1/8 for most photos) and scales that small image down smoothly.
        const QSize scaled = size.scaled(hint, Qt::KeepAspectRatio);
        if (scaled.width() < size.width() && scaled.height() < size.height())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return false;

    out.hmWidth = ToHimetric(size.width(), rx);
    out.hmHeight = ToHimetric(size.height(), ry);
    out.format = format;
    out.decodedSize = image.size();
    out.source = std::make_shared<RasterPicture>(std::move(image));
    return true;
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
    if (wmf::LooksLikeWmf(data))
        return PictureFormat::Wmf;
    return PictureFormat::Unknown;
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
            return false;
        result.hmWidth = pic->Doc().hmWidth;
        result.hmHeight = pic->Doc().hmHeight;
        result.format = format;
        result.source = std::move(pic);
    } else if (format == PictureFormat::Unknown || !LoadRaster(data, format, decodeHint, result, maxPixels)) {
        return false;
    }
    out = std::move(result);
    return true;
}

bool LoadPictureFile(const QString& path, QSize decodeHint, LoadedPicture& out)
{
    out = LoadedPicture();
    if (path.isEmpty())
        return false;
    // Only regular files: a FIFO or device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxPictureFileBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read what the file holds (plus one byte to notice growth); asking for the
    // limit would reserve that much memory on every load.
    const QByteArray data = file.read(info.size() + 1);
    if (data.isEmpty() || data.size() > kMaxPictureFileBytes)
        return false;
    return LoadPictureData(data, decodeHint, out);
}
