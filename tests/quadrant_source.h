// A picture in four coloured quadrants (red, green / blue, yellow), drawn without
// smoothing, so tests can tell by pixels which part of a picture landed where.
#pragma once

#include "platform/DrawContext.h"

#include <QImage>
#include <QPainter>

class QuadrantSource final : public PictureSource {
public:
    static constexpr QRgb kTopLeft = 0xFFFF0000, kTopRight = 0xFF00FF00, kBottomLeft = 0xFF0000FF,
                          kBottomRight = 0xFFFFFF00;

    explicit QuadrantSource(int size) : m_image(size, size, QImage::Format_ARGB32)
    {
        const int h = size / 2;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                m_image.setPixel(x, y, y < h ? (x < h ? kTopLeft : kTopRight) : (x < h ? kBottomLeft : kBottomRight));
    }
    void Draw(QPainter& painter, const QRectF& target) const override { painter.drawImage(target, m_image); }
    QSize PixelSize() const override { return m_image.size(); }

private:
    QImage m_image;
};
