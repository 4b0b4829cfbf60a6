#include "pictures/WmfDib.h"

#include "pictures/WmfRecords.h"

#include <QtEndian>

#include <algorithm>
#include <bit>

namespace wmf {
namespace {

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

std::uint16_t U16(const std::uint8_t* p)
{
    return qFromLittleEndian<quint16>(p);
}
std::uint32_t U32(const std::uint8_t* p)
{
    return qFromLittleEndian<quint32>(p);
}

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        shift = std::countr_zero(m);
        const std::uint32_t bits = m >> shift;
        max = bits;
    }
    int Get(std::uint32_t px) const
    {
        if (!max)
            return 0;
        return int((std::uint64_t((px & mask) >> shift) * 255 + max / 2) / max);
    }
};

void SetRow(QImage& img, int row, int x, QRgb c)
{
    reinterpret_cast<QRgb*>(img.scanLine(row))[x] = c;
}

// Run-length bitmaps: a stream of (count, value) pairs and escapes, bottom row first.
void DecodeRle(const std::uint8_t* p, std::size_t n, bool four, const std::vector<QRgb>& colors, QImage& img)
{
    const int w = img.width(), h = img.height();
    auto color = [&](unsigned idx) { return idx < colors.size() ? colors[idx] : qRgb(0, 0, 0); };
    auto put = [&](int x, int y, unsigned idx) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            SetRow(img, h - 1 - y, x, color(idx));
    };
    std::int64_t x = 0, y = 0;
    std::size_t i = 0;
    while (i + 1 < n && y < h) {
        const unsigned count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count && x < w; ++k, ++x)
                put(int(x), int(y), four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 1 >= n)
                break;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > n)
                break;
            for (unsigned k = 0; k < value; ++k, ++x) {
                const unsigned idx = four ? ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)) : p[i + k];
                if (x < w)
                    put(int(x), int(y), idx);
            }
            i += bytes + (bytes & 1);
        }
    }
}

} // namespace

DibResult DecodeDib(const std::uint8_t* data, std::size_t size, int colorUsage, const std::vector<QRgb>* palette,
                    std::int64_t maxPixels, QImage& out)
{
    out = QImage();
    if (!data || size < 12)
        return DibResult::Malformed;
    const std::uint32_t headerSize = U32(data);
    std::int64_t width = 0, height = 0;
    int bpp = 0;
    std::uint32_t compression = BI_RGB, clrUsed = 0, sizeImage = 0;
    bool core = false;
    std::uint32_t masks[3] = {0, 0, 0};
    std::size_t pos = 0;
    if (headerSize == 12) {
        core = true;
        width = U16(data + 4);
        height = U16(data + 6);
        bpp = U16(data + 10);
        pos = 12;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        if (headerSize > size)
            return DibResult::Malformed;
        width = std::int32_t(U32(data + 4));
        height = std::int32_t(U32(data + 8));
        bpp = U16(data + 14);
        compression = U32(data + 16);
        sizeImage = U32(data + 20);
        clrUsed = U32(data + 32);
        pos = headerSize;
        if (compression == BI_BITFIELDS) {
            if (headerSize >= 52) {
                masks[0] = U32(data + 40);
                masks[1] = U32(data + 44);
                masks[2] = U32(data + 48);
            } else {
                if (pos + 12 > size)
                    return DibResult::Malformed;
                masks[0] = U32(data + pos);
                masks[1] = U32(data + pos + 4);
                masks[2] = U32(data + pos + 8);
                pos += 12;
            }
        }
    } else {
        return DibResult::Malformed;
    }

    if (width <= 0 || height == 0 || height == std::int64_t(INT32_MIN))
        return DibResult::Malformed;
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -height : height;
    switch (bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return DibResult::Malformed;
    }
    if (compression == BI_RLE8 && bpp != 8)
        return DibResult::Malformed;
    if (compression == BI_RLE4 && bpp != 4)
        return DibResult::Malformed;
    if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32)
        return DibResult::Malformed;
    if ((compression == BI_RLE4 || compression == BI_RLE8) && topDown)
        return DibResult::Malformed;
    if (compression > BI_BITFIELDS)
        return DibResult::Unsupported; // embedded JPEG / PNG and the like

    // Colour table.
    std::size_t entries = 0;
    if (bpp <= 8) {
        entries = clrUsed ? clrUsed : (1u << bpp);
        if (entries > 256)
            return DibResult::Malformed;
    } else {
        entries = clrUsed; // optional palette hint, skipped over
        if (entries > 65536)
            return DibResult::Malformed;
    }
    const std::size_t entrySize = colorUsage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
    if (pos > size || entries * entrySize > size - pos)
        return DibResult::Malformed;
    std::vector<QRgb> colors;
    if (bpp <= 8) {
        colors.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = data + pos + i * entrySize;
            if (colorUsage == DIB_PAL_COLORS) {
                const unsigned idx = U16(e);
                colors[i] = palette && idx < palette->size() ? (*palette)[idx] : qRgb(0, 0, 0);
            } else {
                colors[i] = qRgb(e[2], e[1], e[0]);
            }
        }
    }
    pos += entries * entrySize;

    const std::int64_t rowBytes = ((width * bpp + 31) / 32) * 4;
    const std::size_t avail = size - pos;
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        if (rows > std::int64_t(avail) || rowBytes * rows > std::int64_t(avail))
            return DibResult::Malformed;
    }
    if (width * rows > maxPixels || width > 0x7FFFFF || rows > 0x7FFFFF)
        return DibResult::Unsupported;

    const bool rle = compression == BI_RLE4 || compression == BI_RLE8;
    QImage img(int(width), int(rows), rle ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return DibResult::Unsupported;
    const std::uint8_t* bits = data + pos;
    if (rle) {
        img.fill(Qt::transparent);
        std::size_t n = avail;
        if (sizeImage && sizeImage < n)
            n = sizeImage;
        DecodeRle(bits, n, compression == BI_RLE4, colors, img);
        out = std::move(img);
        return DibResult::Ok;
    }

    Channel ch[3];
    if (compression == BI_BITFIELDS) {
        for (int i = 0; i < 3; ++i)
            ch[i] = Channel(masks[i]);
    } else if (bpp == 16) {
        ch[0] = Channel(0x7C00);
        ch[1] = Channel(0x03E0);
        ch[2] = Channel(0x001F);
    }
    const int w = int(width);
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::uint8_t* src = bits + r * rowBytes;
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(int(topDown ? r : rows - 1 - r)));
        auto lookup = [&](unsigned idx) { return idx < colors.size() ? colors[idx] : qRgb(0, 0, 0); };
        switch (bpp) {
        case 1:
            for (int x = 0; x < w; ++x)
                dst[x] = lookup((src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = lookup((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                dst[x] = lookup(src[x]);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t px = U16(src + 2 * x);
                dst[x] = qRgb(ch[0].Get(px), ch[1].Get(px), ch[2].Get(px));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                if (compression == BI_BITFIELDS) {
                    const std::uint32_t px = U32(src + 4 * x);
                    dst[x] = qRgb(ch[0].Get(px), ch[1].Get(px), ch[2].Get(px));
                } else {
                    dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                }
            }
            break;
        }
    }
    out = std::move(img);
    return DibResult::Ok;
}

} // namespace wmf
