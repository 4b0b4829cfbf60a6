#pragma once
// What the parts of PainterDC share: it is one class whose members are kept in
// several files by family (state, pens and shapes in PainterDC.cpp; hatches,
// text and pictures in PainterDCHatch/Text/Pictures.cpp).
#include "platform/WinTypes.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace PainterDCParts {

// Small tiles and hatch cells are first repeated into a block at least this
// wide and high: the raster engine fills far faster from a wide texture.
constexpr int kTileBlock = 128;

inline QColor Qc(COLORREF c)
{
    return ToQColor(c);
}

inline QPainterPath RectPath(const QRectF& r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

} // namespace PainterDCParts
