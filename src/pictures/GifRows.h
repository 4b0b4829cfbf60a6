#pragma once
// The first image of a GIF decoded with our own reader, a byte a pixel, and
// put on its screen shrunk to a smaller picture a row at a time: for files
// whose screen would not fit the decode bounds as 32-bit pixels (the toolkit's
// reader holds the whole screen). The caller has walked the blocks (CheckGif)
// and counted the cost (GifShrunkBytes) first.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

// The first image of a GIF as the blocks before it say: where it goes on the
// screen, its colours (palette points into the file's bytes) and where its
// coded data starts.
struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const unsigned char* palette = nullptr; // three bytes a colour
    int colours = 0;
    int transparent = -1; // the colour index that shows nothing, or -1
    int minCodeSize = 0;
    std::int64_t data = 0; // offset of the first data sub-block
};
// False when the file ends before the first image's descriptor is whole, or
// holds anything but extensions before it.
bool FindGifImage(const QByteArray& data, GifImage& image);

// Bytes DecodeGifShrunk holds at its peak for a screen of canvas pixels whose
// first image is frame pixels.
std::int64_t GifShrunkBytes(QSize canvas, QSize frame, QSize target);

// The first image on a canvas of canvas pixels (transparent where the image
// does not cover it), shrunk to target: Format_ARGB32_Premultiplied, or
// Format_RGB32 when every pixel is opaque. False for a damaged file or when no
// memory is left.
bool DecodeGifShrunk(const QByteArray& data, QSize canvas, QSize target, QImage& out);
