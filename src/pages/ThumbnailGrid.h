#pragma once
// The thumbnail grid's arithmetic: cells, scrolling, the cache around the
// visible rows and the order they load in, keyboard moves. Pure functions of
// their arguments, in device pixels of the client area.
#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <vector>

// The grid's arithmetic, in device pixels of the client area.
namespace thumbgrid {
constexpr int kCellWidth = 90;
constexpr int kCellHeight = 107;
constexpr int kSpacing = 5;
constexpr int kImageOffsetX = 5;
constexpr int kImageOffsetY = 4;
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 97;

struct Layout {
    int columns = 0;      // at least 1 once sized
    int visibleCount = 0; // whole cells that fit: columns x rows
};
// Columns and visible cells of a client area of w x h pixels.
Layout LayoutFor(int w, int h);
// Cell of item i when item topIndex is in the first cell (right and bottom exclusive).
QRect CellRect(int i, int topIndex, int columns);
// The 80 x 97 image area of a cell.
QRect ImageArea(const QRect& cell);
// Top-left corner of a cx x cy thumbnail centred in a cell's image area.
QPoint ThumbnailOrigin(const QRect& cell, int cx, int cy);
// Rows below the first page: the scroll bar's maximum.
int ScrollMaximum(int items, int visibleCount, int columns);

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, Other };
// Change of the top index for a scroll request (0: the request doesn't move).
int ScrollDelta(ScrollRequest request, int topIndex, int visibleCount, int columns, int items);
// Scroll position change for a top index change d.
int RowChange(int d, int columns);

// Bytes of one full-size thumbnail (80 x 97, 32 bits a pixel).
constexpr qint64 kThumbBytes = qint64(kThumbWidth) * kThumbHeight * 4;
// Items whose thumbnails are kept: three screens or budgetBytes worth of full-size
// thumbnails, whichever is more (at least one). scale: the thumbnails' pixels per
// logical pixel (see SetThumbnailScale), which makes each of them scale^2 as large.
int CacheItems(int visibleCount, qint64 budgetBytes, qreal scale = 1.0);
// The pixels per logical pixel thumbnails are made with: a device pixel ratio,
// bounded to [1, 4].
qreal ThumbnailScale(qreal devicePixelRatio);
// The items [first, last) that keep their thumbnails: the visible ones and the
// rest of the cache split evenly above and below, moved inside [0, items).
struct Range {
    int first = 0;
    int last = 0;
    bool Contains(int i) const { return i >= first && i < last; }
};
Range CacheRange(int topIndex, int visibleCount, int items, int cacheItems);
// The order to load a cache range in: the visible items top to bottom, then
// outward, alternately the next one below and the next one above.
std::vector<int> LoadOrder(int topIndex, int visibleCount, Range cache);

// The selection after a navigation key: the arrows move by one cell or one row,
// Home and End go to the first and last item, Page Up and Page Down move by one
// screenful; always inside [0, items). -1 for a key that doesn't navigate.
int NavigateTo(int key, int selected, int columns, int visibleCount, int items);
// The top index that brings item i into view with the least scrolling, whole
// rows at a time (topIndex unchanged when it is visible already).
int TopIndexShowing(int i, int topIndex, int visibleCount, int columns);
} // namespace thumbgrid
