#pragma once
// One picture read from a file: its size and a call that draws it stretched
// into any rectangle of any drawing context. Raster formats (BMP, JPEG, GIF)
// come through QImageReader, metafiles through our own WMF player. One object
// belongs to one thread; different objects load and draw on different threads
// at once, and a loaded picture may be shared (it is immutable once loaded).
#include "platform/DrawContext.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;
class QRectF;

class CPicture {
public:
    CPicture();
    virtual ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // Replaces the held picture with the one read from path; true on success.
    // The path is remembered even when the load fails. decodeHint, when valid,
    // lets a raster decoder shrink on load to the size that fits it (thumbnails);
    // the reported sizes are always those of the file.
    bool Load(QString path, QSize decodeHint = QSize());

    // Draws the whole picture into (x, y, cx, cy) in dc's logical units; cx or cy
    // of 0 means m_nWidth / m_nHeight. False only when no picture is held.
    bool Render(DrawContext& dc, int x, int y, int cx, int cy) const;
    // Draws the whole picture upright into a y-down painter rectangle.
    bool RenderTo(QPainter& painter, const QRectF& target) const;

    std::int32_t GetWidth() const { return m_nWidth; }
    std::int32_t GetHeight() const { return m_nHeight; }
    QString GetPath() const { return m_strPath; }
    bool IsLoaded() const { return m_bLoaded; }
    // The drawable behind the picture (null when none is held).
    std::shared_ptr<const PictureSource> Source() const { return m_pPicture; }

    // Screen resolution used for m_nWidth / m_nHeight (logical pixels per inch).
    static constexpr int kScreenDpi = 96;

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_hmWidth = 0;
    std::int32_t m_hmHeight = 0;
    std::shared_ptr<const PictureSource> m_pPicture;
    QString m_strPath;
    bool m_bLoaded = false;
};
