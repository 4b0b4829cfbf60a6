#pragma once
// JPEG decoding straight into 32-bit pixels with libjpeg, for the colour
// spaces nearly every file is in (grey, YCbCr and RGB). The caller has walked
// the file's markers and counted what decoding it costs before calling.
#include <QByteArray>
#include <QImage>
#include <cstdint>

enum class JpegDecode {
    Done,
    NotHandled, // CMYK or YCCK: the caller decodes it another way
    Failed,     // damaged beyond what the decoder accepts, or out of memory
};

// Decodes data shrunk by 1/denom (1, 2, 4 or 8) into Format_RGB32, with the
// decoder's accurate transform and smooth colour upsampling. The decoder may
// hold at most maxMemory bytes of its own beside the output. Warnings about
// damaged data are not fatal: the picture shows what could be decoded.
JpegDecode DecodeJpeg(const QByteArray& data, int denom, std::int64_t maxMemory, QImage& out);
