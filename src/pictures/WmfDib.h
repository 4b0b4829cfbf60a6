#pragma once
// Decoding of device-independent bitmaps as metafiles embed them: a
// BITMAPCOREHEADER or BITMAPINFOHEADER (and its later extensions), the colour
// table, then the pixels, bottom-up or top-down.
#include <QImage>
#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wmf {

enum class DibResult {
    Ok,
    Malformed,   // the bitmap claims more than the bytes it comes with: not to be trusted further
    Unsupported, // well-formed but not something we draw (compressed as JPEG/PNG, too large, ...)
};

// Decodes the packed bitmap in data[0, size). colorUsage is DIB_RGB_COLORS or
// DIB_PAL_COLORS; for the latter, the colour table holds indices into palette.
// Pixels a run-length bitmap skips stay transparent. Bitmaps with more than
// maxPixels pixels are refused as Unsupported before anything is allocated.
DibResult DecodeDib(const std::uint8_t* data, std::size_t size, int colorUsage, const std::vector<QRgb>* palette,
                    std::int64_t maxPixels, QImage& out);

} // namespace wmf
