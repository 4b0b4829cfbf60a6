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

// Bytes DecodeGifShrunk holds at its peak for a screen of canvas pixels whose
// first image is frame pixels.
std::int64_t GifShrunkBytes(QSize canvas, QSize frame, QSize target);

// The first image on a canvas of canvas pixels (transparent where the image
// does not cover it), shrunk to target: Format_ARGB32_Premultiplied, or
// Format_RGB32 when every pixel is opaque. False for a damaged file or when no
// memory is left.
bool DecodeGifShrunk(const QByteArray& data, QSize canvas, QSize target, QImage& out);
