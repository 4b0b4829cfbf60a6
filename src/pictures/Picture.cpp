#include "pictures/Picture.h"

#include "pictures/PictureLoader.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

CPicture CPicture::FromSource(std::shared_ptr<const PictureSource> source, QString path, QSize himetric)
{
    CPicture picture(std::move(path));
    if (!source)
        return picture;
    if (!himetric.isValid()) {
        // The nearest HIMETRIC size maps back to exactly these pixels at the
        // screen resolution.
        const QSize px = source->PixelSize();
        auto toHimetric = [](int pixels) {
            return int(std::clamp(std::round(pixels * 2540.0 / kScreenDpi), 0.0, 2147483647.0));
        };
        himetric = QSize(toHimetric(px.width()), toHimetric(px.height()));
    }
    picture.TakeSource(std::move(source), himetric.width(), himetric.height());
    return picture;
}

void CPicture::TakeSource(std::shared_ptr<const PictureSource> source, std::int32_t hmWidth, std::int32_t hmHeight)
{
    m_pPicture = std::move(source);
    m_hmWidth = hmWidth;
    m_hmHeight = hmHeight;
    // Rounded to the nearest pixel at the screen resolution, halves upward.
    m_nWidth = std::int32_t((std::int64_t(m_hmWidth) * kScreenDpi + 1270) / 2540);
    m_nHeight = std::int32_t((std::int64_t(m_hmHeight) * kScreenDpi + 1270) / 2540);
    m_bLoaded = true;
}

bool CPicture::Load(QString path, QSize decodeHint, PictureFileType type)
{
    m_strPath = path;
    m_pPicture.reset();
    m_filePixels = QSize();
    m_bLoaded = false;
    m_strLoadError.clear();

    LoadedPicture loaded;
    if (!LoadPictureFile(path, decodeHint, loaded, type) || !loaded.source) {
        m_strLoadError = loaded.error;
        return false;
    }
    TakeSource(std::move(loaded.source), loaded.hmWidth, loaded.hmHeight);
    m_filePixels = loaded.filePixels;
    return true;
}

bool CPicture::Render(DrawContext& dc, int x, int y, int cx, int cy) const
{
    if (!m_pPicture)
        return false;
    if (cx == 0)
        cx = m_nWidth;
    if (cy == 0)
        cy = m_nHeight;
    dc.DrawPicture(*m_pPicture, x, y, cx, cy);
    return true;
}

bool CPicture::RenderTo(QPainter& painter, const QRectF& target) const
{
    if (!m_pPicture)
        return false;
    m_pPicture->Draw(painter, target);
    return true;
}
