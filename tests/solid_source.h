// A picture without a file: one blue rectangle of the size asked for, for tests
// that need a loaded picture of a given size but not its pixels.
#pragma once

#include "platform/DrawContext.h"

#include <QPainter>
#include <QSize>

class SolidSource final : public PictureSource {
public:
    explicit SolidSource(QSize size = {16, 16}) : m_size(size) { }
    void Draw(QPainter& painter, const QRectF& target) const override { painter.fillRect(target, Qt::blue); }
    QSize PixelSize() const override { return m_size; }

private:
    QSize m_size;
};
