#pragma once
// PNG decoding with libpng a row at a time, straight into a smaller picture,
// for files whose whole pixels would not fit the decode bounds (a photo in
// 16-bit samples holds eight bytes a pixel in the toolkit's reader). The
// caller has walked the chunks (CheckPng) and counted the cost
// (PngShrunkBytes) first.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

// Bytes DecodePngShrunk holds at its peak for a file of source pixels: an
// interlaced one is put together whole at four bytes a pixel before it shrinks.
std::int64_t PngShrunkBytes(QSize source, QSize target, bool interlaced);

// The picture shrunk to target (each side at most the file's), in
// Format_ARGB32_Premultiplied, or Format_RGB32 when it has no transparency;
// false for a file the decoder refuses or when no memory is left.
bool DecodePngShrunk(const QByteArray& data, QSize source, QSize target, bool interlaced, QImage& out);
