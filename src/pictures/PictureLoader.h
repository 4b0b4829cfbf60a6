#pragma once
// Format detection and decoding behind CPicture::Load. Files are recognised by
// their content (BMP, JPEG, PNG, GIF, WMF), never by their name, and are treated as
// untrusted: damaged, truncated or absurdly large ones fail within bounded time
// and memory. Safe to call from several threads at once.
#include "pictures/PictureFileType.h"
#include "platform/DrawContext.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

enum class PictureFormat { Unknown, Bmp, Jpeg, Gif, Wmf, Png };

struct LoadedPicture {
    std::shared_ptr<const PictureSource> source;
    // Why a load failed, in a few words for a message (empty on success).
    QString error;
    std::int32_t hmWidth = 0; // HIMETRIC (0.01 mm), as the file states it
    std::int32_t hmHeight = 0;
    PictureFormat format = PictureFormat::Unknown;
    QSize decodedSize; // pixels actually decoded (raster formats)
    QSize filePixels;  // pixels the file holds, as seen (raster formats; invalid for a metafile)
};

// Largest pixel count a raster file may state (about 100 megapixels); JPEGs
// this large only load when they can be decoded shrunk.
constexpr std::int64_t kMaxPicturePixels = 100'000'000;
// Largest side a raster file may state, and the most elongated shape: a picture
// one pixel high and many thousands wide costs nothing to decode but becomes a
// huge strip once it is scaled for a label or repeated as a tile.
constexpr int kMaxPictureSide = 32767;
constexpr int kMaxPictureAspect = 1024;
// Memory a raster decode may hold at once: the decoder's own buffers (a
// progressive JPEG keeps every coefficient), its output and our conversion of it.
// Counted from the header before anything is allocated.
constexpr std::int64_t kMaxDecodeBytes = 256ll * 1024 * 1024;
// Pixels a loaded raster keeps; larger ones are scaled down on load (a label
// needs no more: 4096 x 4096 covers a CD label at over 800 dpi).
constexpr std::int64_t kMaxHeldPixels = 4096ll * 4096;
// Largest picture file we read at all.
constexpr std::int64_t kMaxPictureFileBytes = 256ll * 1024 * 1024;

// The decoded pixels of a picture read from a raster file, shared rather than
// copied; null for any other picture (a metafile is drawn, not held as pixels).
QImage RasterPixels(const PictureSource& source);

// The format data starts with, by its signature.
PictureFormat SniffPictureFormat(const QByteArray& data);

// Reads the picture at path. False for a missing, unreadable, unsupported,
// damaged or absurdly large file; never throws. decodeHint, when valid, lets a
// JPEG decode shrink to the largest size that fits inside it (aspect kept); the
// reported HIMETRIC size is always the file's.
// type says what the caller already knows of the file (see PictureFileType).
bool LoadPictureFile(const QString& path, QSize decodeHint, LoadedPicture& out,
                     PictureFileType type = PictureFileType::Unchecked);

// The same from bytes in memory. maxPixels caps the raster size decoded.
bool LoadPictureData(const QByteArray& data, QSize decodeHint, LoadedPicture& out,
                     std::int64_t maxPixels = kMaxPicturePixels);
