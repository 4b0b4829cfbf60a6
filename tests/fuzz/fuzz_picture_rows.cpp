// Feeds arbitrary bytes to the decoders that take pictures too large to hold
// whole a row at a time (a GIF's screen, a PNG through libpng), at sizes taken
// from the bytes' own header but small enough for quick runs. A decode that
// succeeds must give the size asked for, and every pixel valid premultiplied
// colour (no channel above its alpha).
#include "pictures/GifRows.h"
#include "pictures/PngRows.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Each side a quarter smaller, so that every decode shrinks.
QSize Target(QSize source)
{
    return QSize(std::max(1, source.width() * 3 / 4), std::max(1, source.height() * 3 / 4));
}

void Check(const QImage& image, QSize target)
{
    if (image.size() != target)
        std::abort();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = image.hasAlphaChannel() ? p >> 24 : 255;
            if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr int kMaxSide = 512;
    QImage out;
    if (size >= 13 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        const QSize canvas(std::clamp<int>(qFromLittleEndian<quint16>(data + 6), 1, kMaxSide),
                           std::clamp<int>(qFromLittleEndian<quint16>(data + 8), 1, kMaxSide));
        if (DecodeGifShrunk(bytes, canvas, Target(canvas), out))
            Check(out, Target(canvas));
    } else if (size >= 33 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        const std::uint32_t w = qFromBigEndian<quint32>(data + 16), h = qFromBigEndian<quint32>(data + 20);
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
            return 0;
        const QSize source{int(w), int(h)};
        if (DecodePngShrunk(bytes, source, Target(source), data[28] == 1, out))
            Check(out, Target(source));
    }
    return 0;
}
