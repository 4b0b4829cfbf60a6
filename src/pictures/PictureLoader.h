#pragma once
// Format detection and decoding behind CPicture::Load.
#include "platform/DrawContext.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

struct LoadedPicture {
    std::shared_ptr<const PictureSource> source;
    std::int32_t hmWidth = 0;  // HIMETRIC (0.01 mm)
    std::int32_t hmHeight = 0;
};

// Reads the picture at path. False for a missing, unreadable, unsupported,
// damaged or absurdly large file; never throws.
bool LoadPictureFile(const QString& path, QSize decodeHint, LoadedPicture& out);

// Largest pixel count we agree to decode (about 100 megapixels).
constexpr std::int64_t kMaxPicturePixels = 100'000'000;
