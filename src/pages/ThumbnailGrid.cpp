#include "pages/ThumbnailGrid.h"

#include <Qt>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace thumbgrid {

Layout LayoutFor(int w, int h)
{
    const int columns = std::max(0, w) / (kCellWidth + kSpacing);
    const int rows = std::max(0, h) / (kCellHeight + kSpacing);
    return {std::max(1, columns), columns * rows};
}

QRect CellRect(int i, int topIndex, int columns)
{
    columns = std::max(1, columns);
    const int k = i - topIndex;
    // Floor division keeps cells above the first row on the grid as well.
    int row = k / columns;
    int column = k % columns;
    if (column < 0) {
        column += columns;
        --row;
    }
    const int left = kSpacing + column * (kCellWidth + kSpacing);
    const int top = kSpacing + row * (kCellHeight + kSpacing);
    return QRect(left, top, kCellWidth, kCellHeight);
}

QRect ImageArea(const QRect& cell)
{
    return QRect(cell.left() + kImageOffsetX, cell.top() + kImageOffsetY, kThumbWidth, kThumbHeight);
}

QPoint ThumbnailOrigin(const QRect& cell, int cx, int cy)
{
    return QPoint(cell.left() + kThumbWidth / 2 + kImageOffsetX - cx / 2,
                  cell.top() + kThumbHeight / 2 + kImageOffsetY - cy / 2);
}

int ScrollMaximum(int items, int visibleCount, int columns)
{
    columns = std::max(1, columns);
    const int rest = items - visibleCount;
    if (rest <= 0)
        return 0;
    return rest / columns + (rest % columns != 0 ? 1 : 0);
}

int ScrollDelta(ScrollRequest request, int topIndex, int visibleCount, int columns, int items)
{
    switch (request) {
    case ScrollRequest::LineUp:
        return topIndex != 0 ? -std::min(columns, topIndex) : 0;
    case ScrollRequest::LineDown:
        return topIndex + visibleCount < items ? columns : 0;
    case ScrollRequest::PageUp:
        return -std::min(topIndex, visibleCount);
    case ScrollRequest::PageDown:
        return topIndex + visibleCount < items ? visibleCount : 0;
    case ScrollRequest::Other:
        break;
    }
    return 0;
}

int RowChange(int d, int columns)
{
    columns = std::max(1, columns);
    // A partial row counts as a row, in the direction of the move.
    const int rows = d / columns;
    if (d % columns == 0)
        return rows;
    return d > 0 ? rows + 1 : rows - 1;
}

qreal ThumbnailScale(qreal devicePixelRatio)
{
    return std::isfinite(devicePixelRatio) ? std::clamp<qreal>(devicePixelRatio, 1.0, 4.0) : 1.0;
}

int CacheItems(int visibleCount, qint64 budgetBytes, qreal scale)
{
    const qreal s = ThumbnailScale(scale);
    const qint64 byBudget = std::max<qint64>(0, budgetBytes) / qint64(std::ceil(double(kThumbBytes) * s * s));
    const qint64 byScreens = 3 * qint64(std::max(0, visibleCount));
    return int(std::clamp<qint64>(std::max(byBudget, byScreens), 1, 1 << 30));
}

Range CacheRange(int topIndex, int visibleCount, int items, int cacheItems)
{
    items = std::max(0, items);
    topIndex = std::clamp(topIndex, 0, items);
    visibleCount = std::max(0, visibleCount);
    cacheItems = std::max(cacheItems, visibleCount);
    // As much of the rest above as below, so that scrolling either way finds its rows.
    qint64 first = qint64(topIndex) - (cacheItems - visibleCount) / 2;
    qint64 last = first + cacheItems;
    if (last > items) {
        first -= last - items;
        last = items;
    }
    if (first < 0) {
        last = std::min<qint64>(items, last - first);
        first = 0;
    }
    return Range{int(first), int(last)};
}

std::vector<int> LoadOrder(int topIndex, int visibleCount, Range cache)
{
    std::vector<int> order;
    if (cache.last <= cache.first)
        return order;
    order.reserve(size_t(cache.last - cache.first));
    const int visibleEnd = std::min(cache.last, topIndex + std::max(0, visibleCount));
    for (int i = std::max(topIndex, cache.first); i < visibleEnd; ++i)
        order.push_back(i);
    int below = std::max(cache.first, topIndex + std::max(0, visibleCount));
    int above = std::min(cache.last, topIndex) - 1;
    while (below < cache.last || above >= cache.first) {
        if (below < cache.last)
            order.push_back(below++);
        if (above >= cache.first)
            order.push_back(above--);
    }
    return order;
}

int NavigateTo(int key, int selected, int columns, int visibleCount, int items)
{
    if (items <= 0)
        return -1;
    columns = std::max(1, columns);
    const int page = std::max(columns, visibleCount);
    selected = std::clamp(selected, 0, items - 1);
    int to = selected;
    switch (key) {
    case Qt::Key_Left:
        to = selected - 1;
        break;
    case Qt::Key_Right:
        to = selected + 1;
        break;
    case Qt::Key_Up:
        to = selected - columns;
        break;
    case Qt::Key_Down:
        to = selected + columns;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = items - 1;
        break;
    case Qt::Key_PageUp:
        to = selected - page;
        break;
    case Qt::Key_PageDown:
        to = selected + page;
        break;
    default:
        return -1;
    }
    // Up past the first row stays in its column; down past the last goes to the last item.
    if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && to < 0)
        to = selected % columns;
    return std::clamp(to, 0, items - 1);
}

int TopIndexShowing(int i, int topIndex, int visibleCount, int columns)
{
    columns = std::max(1, columns);
    const int rows = visibleCount / columns;
    if (rows <= 0 || i < 0)
        return topIndex;
    if (i < topIndex)
        return i / columns * columns;
    if (i >= topIndex + rows * columns)
        return (i / columns - rows + 1) * columns;
    return topIndex;
}

} // namespace thumbgrid
