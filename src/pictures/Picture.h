#pragma once
// One picture read from a file: its size and a call that draws it stretched
// into any rectangle of any drawing context. Raster formats (BMP, JPEG, PNG, GIF)
// come through QImageReader, metafiles through our own WMF player.
//
// A CPicture is a small value: the path of the last load attempt, the sizes and
// a shared pointer to the decoded source, which never changes once loaded. Copies
// share that source instead of reading the file again, so a copy costs a few
// words and may be handed to another thread; one object itself is not meant to
// be loaded on one thread while another reads it.
#include "pictures/PictureFileType.h"
#include "platform/DrawContext.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

class QPainter;
class QRectF;

class CPicture {
public:
    // Empty: no path, no picture.
    CPicture() = default;
    // Only a remembered path with no picture held, as after a failed load.
    // Inline, like the rest of what the document's fields use of a picture, so
    // that reading and writing documents needs none of the decoders.
    explicit CPicture(QString path) : m_strPath(std::move(path)) { }
    // A loaded picture drawn by source, for pictures made in memory. The size in
    // HIMETRIC defaults to the source's pixel size at the screen resolution.
    static CPicture FromSource(std::shared_ptr<const PictureSource> source, QString path = QString(),
                               QSize himetric = QSize());

    // Replaces the held picture with the one read from path; true on success.
    // The path is remembered even when the load fails. decodeHint, when valid,
    // lets a raster decoder shrink on load to the size that fits it (thumbnails);
    // the reported sizes are always those of the file.
    // type: what the caller knows of the file (PictureFileType).
    bool Load(QString path, QSize decodeHint = QSize(), PictureFileType type = PictureFileType::Unchecked);

    // Draws the whole picture into (x, y, cx, cy) in dc's logical units; cx or cy
    // of 0 means m_nWidth / m_nHeight. False only when no picture is held.
    bool Render(DrawContext& dc, int x, int y, int cx, int cy) const;
    // Draws the whole picture upright into a y-down painter rectangle.
    bool RenderTo(QPainter& painter, const QRectF& target) const;

    // Size at the screen resolution (pixels); meaningful only while loaded.
    std::int32_t GetWidth() const { return m_nWidth; }
    std::int32_t GetHeight() const { return m_nHeight; }
    // Size in HIMETRIC (0.01 mm) as the file reports it; meaningful only while loaded.
    std::int32_t GetHimetricWidth() const { return m_hmWidth; }
    std::int32_t GetHimetricHeight() const { return m_hmHeight; }
    // Pixels the file holds, as seen (invalid for a metafile or when none is loaded).
    QSize GetFilePixels() const { return m_filePixels; }
    QString GetPath() const { return m_strPath; }
    bool IsLoaded() const { return m_bLoaded; }
    // Why the last Load failed, in a few words (empty after a success).
    QString GetLoadError() const { return m_strLoadError; }
    // The drawable behind the picture (null when none is held).
    std::shared_ptr<const PictureSource> Source() const { return m_pPicture; }

    // Two pictures are equal when they remember the same path and share the same
    // source (or both hold none) with the same sizes.
    bool operator==(const CPicture&) const = default;

    // Screen resolution used for m_nWidth / m_nHeight (logical pixels per inch).
    static constexpr int kScreenDpi = 96;

private:
    void TakeSource(std::shared_ptr<const PictureSource> source, std::int32_t hmWidth, std::int32_t hmHeight);

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_hmWidth = 0;
    std::int32_t m_hmHeight = 0;
    QSize m_filePixels;
    std::shared_ptr<const PictureSource> m_pPicture;
    QString m_strPath;
    bool m_bLoaded = false;
    QString m_strLoadError;
};
