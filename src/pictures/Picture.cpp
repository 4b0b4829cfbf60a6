#include "pictures/Picture.h"

#include "pictures/PictureLoader.h"

#include <QPainter>
#include <QRectF>

CPicture::CPicture() = default;
CPicture::~CPicture() = default;

bool CPicture::Load(QString path, QSize decodeHint)
{
    m_strPath = path;
    m_pPicture.reset();
    m_bLoaded = false;
    m_strLoadError.clear();

    LoadedPicture loaded;
    if (!LoadPictureFile(path, decodeHint, loaded) || !loaded.source) {
        m_strLoadError = loaded.error;
        return false;
    }

    m_pPicture = std::move(loaded.source);
    m_hmWidth = loaded.hmWidth;
    m_hmHeight = loaded.hmHeight;
    // Rounded to the nearest pixel at the screen resolution, halves upward.
    m_nWidth = std::int32_t((std::int64_t(m_hmWidth) * kScreenDpi + 1270) / 2540);
    m_nHeight = std::int32_t((std::int64_t(m_hmHeight) * kScreenDpi + 1270) / 2540);
    m_bLoaded = true;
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
