// Pictures: one picture at a rectangle, and a picture repeated as tiles
// (row strips on the raster engine, a pattern brush on vector engines).
#include "platform/PainterDC.h"

#include "platform/PainterDCParts.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using PainterDCParts::kTileBlock;

namespace {

// Pictures whose target exceeds this are drawn through a visible sub-rectangle.
constexpr double kSaneCoord = double(1 << 22);
// A tiled draw whose visible part holds at most this many tiles draws them one by one.
constexpr int kDirectTileCount = 16;
// Largest single tile rendered into an offscreen image.
constexpr double kMaxTilePixels = 16.0 * 1024 * 1024;
// Largest image (in pixels) embedded for what the SVG writer cannot draw itself
// (clipped pictures, tiled fills); larger areas are embedded at a lower resolution.
constexpr double kMaxEmbeddedPixels = 16.0 * 1024 * 1024;
// Small tiles are first repeated into a block at least kTileBlock wide and
// high, as long as the block stays below kMaxTileBlockPixels.
constexpr double kMaxTileBlockPixels = 4.0 * 1024 * 1024;
// Memory the raster tiling may hold in tile images and row strips together;
// beyond it (tiles of an extreme shape) the visible tiles are drawn one by one.
constexpr double kMaxTileRasterBytes = 128.0 * 1024 * 1024;

// The part of our device space that lands on the painter's device: a label far
// larger than the window (its scroll area) only ever shows a window's worth of
// tiles. Falls back to `visible` for a device that reports no size.
QRectF PaintedArea(const QPainter& p, const QTransform& base, const QRectF& visible)
{
    const QPaintDevice* dev = p.device();
    bool invertible = false;
    const QTransform inv = base.inverted(&invertible);
    if (!dev || dev->width() <= 0 || dev->height() <= 0 || !invertible)
        return visible;
    QRectF area = inv.mapRect(QRectF(0, 0, dev->width(), dev->height()));
    if (p.hasClipping())
        area = area.intersected(p.clipBoundingRect()); // already in our space
    return area.intersected(visible);
}

} // namespace

// --- pictures -------------------------------------------------------------

void PainterDC::DrawSource(QPainter& p, const PictureSource& src, const QRectF& target, bool flipX, bool flipY,
                           const QRectF& visible)
{
    const bool sane = std::abs(target.left()) < kSaneCoord && std::abs(target.right()) < kSaneCoord &&
                      std::abs(target.top()) < kSaneCoord && std::abs(target.bottom()) < kSaneCoord;
    if (sane) {
        if (!flipX && !flipY) {
            src.Draw(p, target);
            return;
        }
        p.save();
        p.translate(target.center());
        p.scale(flipX ? -1 : 1, flipY ? -1 : 1);
        src.Draw(p, QRectF(-target.width() / 2, -target.height() / 2, target.width(), target.height()));
        p.restore();
        return;
    }
    // A huge target: draw the picture at a moderate size, then show only the
    // part of it that falls on the device.
    const QRectF shown = target.intersected(visible);
    if (shown.isEmpty())
        return;
    QSize natural = src.PixelSize();
    if (natural.isEmpty())
        natural = QSize(256, 256);
    natural = natural.boundedTo(QSize(4096, 4096));
    QImage img(natural, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        src.Draw(ip, QRectF(QPointF(0, 0), QSizeF(natural)));
    }
    if (flipX || flipY)
        img = img.mirrored(flipX, flipY);
    const double fx = natural.width() / target.width();
    const double fy = natural.height() / target.height();
    const QRectF source((shown.left() - target.left()) * fx, (shown.top() - target.top()) * fy, shown.width() * fx,
                        shown.height() * fy);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(shown, img, source);
    p.restore();
}

void PainterDC::WithClip(const QRectF& area, const std::function<void(QPainter&)>& paint, bool raster)
{
    if (!(m_emulateClip && (m_clipOn || raster))) {
        paint(m_p);
        return;
    }
    // This engine cannot clip (or fill with a picture): paint the clipped area
    // into an image instead. A large area is painted at a lower resolution, so
    // the image stays within kMaxEmbeddedPixels and the picture is never left out.
    const QRect box = area.intersected(ClipBounds()).toAlignedRect().intersected(m_guard.toAlignedRect());
    if (box.isEmpty())
        return;
    const double pixels = double(box.width()) * box.height();
    const double scale = pixels > kMaxEmbeddedPixels ? std::sqrt(kMaxEmbeddedPixels / pixels) : 1.0;
    const QSize size(std::max(1, int(std::floor(box.width() * scale))),
                     std::max(1, int(std::floor(box.height() * scale))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return;
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        if (size != box.size())
            ip.scale(double(size.width()) / box.width(), double(size.height()) / box.height());
        ip.translate(-box.topLeft());
        if (m_clipOn)
            ip.setClipPath(m_clip);
        paint(ip);
    }
    if (size == box.size()) {
        m_p.drawImage(box.topLeft(), img);
    } else {
        m_p.save();
        m_p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_p.drawImage(QRectF(box), img);
        m_p.restore();
    }
}

void PainterDC::DrawPicture(const PictureSource& src, int x, int y, int cx, int cy)
{
    if (m_inPath || cx == 0 || cy == 0)
        return;
    PictureWorkScope work;
    // The picture's top-left goes to (x, y) and its bottom-right to (x+cx, y+cy);
    // where the device axis runs the other way, the picture is mirrored.
    const QPointF a = ToDevice(x, y);
    const QPointF b = ToDevice(double(x) + cx, double(y) + cy);
    const QRectF target = QRectF(a, b).normalized();
    if (target.isEmpty() || !target.intersects(ClipBounds()))
        return;
    const bool flipX = b.x() < a.x();
    const bool flipY = b.y() < a.y();
    const QRectF visible = m_visible;
    WithClip(target, [&](QPainter& p) { DrawSource(p, src, target, flipX, flipY, visible); });
}

void PainterDC::DrawPictureTiled(const PictureSource& src, int x0, int y0, int tw, int th, int cols, int rows)
{
    if (m_inPath || tw <= 0 || th <= 0 || cols <= 0 || rows <= 0)
        return;
    // All the tiles together get the work allowance of one picture.
    PictureWorkScope work;
    const QPointF origin = ToDevice(x0, y0);
    const double sx = tw * UnitX();
    const double sy = th * UnitY();
    if (!(sx > 0) || !(sy > 0))
        return;
    const QRectF area(origin, QSizeF(sx * cols, sy * rows));
    // How the tiles are drawn follows from all of them that the clip lets
    // show, so that a band of an export draws them as the whole would; which
    // are drawn, only from those on the device.
    const QRectF clipped = area.intersected(ClipBounds());
    const QRectF visible = PaintedArea(m_p, m_base, m_visible);
    const QRectF shown = clipped.intersected(visible);
    if (shown.isEmpty())
        return;

    auto index = [](double v, double step, int count) {
        return int(std::clamp(std::floor(v / step), 0.0, double(count)));
    };
    auto gridOver = [&](const QRectF& r) {
        TileGrid g;
        g.origin = origin;
        g.sx = sx;
        g.sy = sy;
        g.i0 = index(r.left() - origin.x(), sx, cols);
        g.i1 = std::min(cols, index(r.right() - origin.x(), sx, cols) + 1);
        g.j0 = index(r.top() - origin.y(), sy, rows);
        g.j1 = std::min(rows, index(r.bottom() - origin.y(), sy, rows) + 1);
        return g;
    };
    const TileGrid all = gridOver(clipped);
    const double visibleTiles = double(all.i1 - all.i0) * double(all.j1 - all.j0);
    const TileGrid grid = gridOver(shown);

    auto oneByOne = [&](QPainter& p) {
        for (int j = grid.j0; j < grid.j1; ++j)
            for (int i = grid.i0; i < grid.i1; ++i)
                DrawSource(p, src, QRectF(origin.x() + i * sx, origin.y() + j * sy, sx, sy), false, false, visible);
    };
    if (visibleTiles <= kDirectTileCount || sx * sy > kMaxTilePixels) {
        WithClip(shown, oneByOne);
        return;
    }
    // The SVG writer has no picture fills: tiles go into an embedded image there.
    WithClip(
        shown,
        [&](QPainter& p) {
            const QPaintEngine* engine = p.paintEngine();
            if (engine && engine->type() == QPaintEngine::Raster &&
                p.worldTransform().type() <= QTransform::TxTranslate) {
                if (!TileRaster(p, src, grid, shown))
                    oneByOne(p);
            } else {
                TileBrush(p, src, grid, shown);
            }
        },
        m_svg);
}

// Scratch images kept between paints (per thread): fresh multi-megabyte
// buffers cost more in page faults than the copying they are used for.
constexpr qsizetype kKeepScratchBytes = 16 * 1024 * 1024;
static QImage* ScratchPool()
{
    thread_local QImage pool[2];
    return pool;
}

static QImage& ScratchImage(int slot, QSize size, QImage::Format format)
{
    QImage& kept = ScratchPool()[slot];
    if (kept.size() != size || kept.format() != format || !kept.isDetached())
        kept = QImage(size, format);
    return kept;
}

static void ReleaseLargeScratch()
{
    for (int slot = 0; slot < 2; ++slot)
        if (ScratchPool()[slot].sizeInBytes() > kKeepScratchBytes)
            ScratchPool()[slot] = QImage();
}

// Raster targets: each tile lands on the whole pixels per-tile drawing would
// give (x = round(origin + i * sx)), so tiles come in at most four sizes.
// One strip per row height is assembled from those and blitted once per row:
// no resampling of the target, and the cost is about one copy of the area.
bool PainterDC::TileRaster(QPainter& p, const PictureSource& src, const TileGrid& g, const QRectF& shown)
{
    const QRect vis = shown.toAlignedRect().intersected(m_visible.toAlignedRect());
    if (vis.isEmpty())
        return true;
    auto colX = [&](int i) { return int(std::lround(g.origin.x() + i * g.sx)); };
    auto rowY = [&](int j) { return int(std::lround(g.origin.y() + j * g.sy)); };

    // The tile sizes that occur, rendered once each.
    std::vector<int> widths, heights;
    auto note = [](std::vector<int>& sizes, int v) {
        if (v > 0 && std::find(sizes.begin(), sizes.end(), v) == sizes.end())
            sizes.push_back(v);
    };
    for (int i = g.i0; i < g.i1; ++i)
        note(widths, colX(i + 1) - colX(i));
    for (int j = g.j0; j < g.j1; ++j)
        note(heights, rowY(j + 1) - rowY(j));
    // What the tile images and the row strips below will hold, before any is made.
    double bytes = 0;
    for (int w : widths)
        for (int h : heights)
            bytes += 4.0 * w * h;
    for (int h : heights)
        bytes += 4.0 * vis.width() * h;
    if (bytes > kMaxTileRasterBytes)
        return false;
    std::vector<std::pair<QSize, QImage>> tiles;
    bool opaque = true;
    for (int w : widths) {
        for (int h : heights) {
            QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter tp(&img);
                src.Draw(tp, QRectF(0, 0, w, h));
            }
            for (int y = 0; y < h && opaque; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                opaque = std::all_of(line, line + w, [](QRgb px) { return qAlpha(px) == 255; });
            }
            tiles.emplace_back(QSize(w, h), std::move(img));
        }
    }
    auto tile = [&](int w, int h) -> const QImage& {
        for (const auto& t : tiles)
            if (t.first == QSize(w, h))
                return t.second;
        return tiles.front().second; // not reached: every size was rendered
    };
    if (tiles.empty())
        return true;

    // An opaque strip is copied as it is; otherwise it blends.
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    std::vector<std::pair<int, QImage*>> strips;
    for (int h : heights) {
        if (strips.size() == 2)
            break; // rounding gives at most two row heights
        QImage& out = ScratchImage(int(strips.size()), QSize(vis.width(), h), format);
        out.fill(Qt::transparent);
        for (int i = g.i0; i < g.i1; ++i) {
            const int x = colX(i), x2 = colX(i + 1);
            const int from = std::max(x, vis.left()), to = std::min(x2, vis.right() + 1);
            if (x2 <= x || to <= from)
                continue;
            const QImage& t = tile(x2 - x, h);
            for (int r = 0; r < h; ++r)
                std::memcpy(out.scanLine(r) + std::size_t(from - vis.left()) * 4,
                            t.constScanLine(r) + std::size_t(from - x) * 4, std::size_t(to - from) * 4);
        }
        strips.emplace_back(h, &out);
    }

    p.save();
    if (opaque) // the same result as blending opaque pixels, without the blend
        p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int j = g.j0; j < g.j1; ++j) {
        const int y = rowY(j), y2 = rowY(j + 1);
        if (y2 <= y || y2 <= vis.top() || y > vis.bottom())
            continue;
        const QImage* row = nullptr;
        for (const auto& s : strips)
            if (s.first == y2 - y)
                row = s.second;
        if (!row)
            continue;
        const int top = std::max(y, vis.top()), bottom = std::min(y2, vis.bottom() + 1);
        p.drawImage(QRect(vis.left(), top, vis.width(), bottom - top), *row,
                    QRect(0, top - y, vis.width(), bottom - top));
    }
    p.restore();
    ReleaseLargeScratch();
    return true;
}

// Vector targets: the tile (repeated into a block when small) as a pattern
// brush whose transform puts each block exactly on its tiles.
void PainterDC::PlanTileBlock(double sx, double sy, QSize& tile, QSize& block)
{
    // The tile's image at device resolution, or coarser when that would be large
    // (the vector file embeds it once; the brush transform stretches it back).
    const double shrink = std::min(1.0, std::sqrt(kMaxTileBlockPixels / std::max(1.0, sx * sy)));
    const int tpw = std::max(1, int(std::lround(sx * shrink)));
    const int tph = std::max(1, int(std::lround(sy * shrink)));
    int kx = tpw < kTileBlock ? (kTileBlock + tpw - 1) / tpw : 1;
    int ky = tph < kTileBlock ? (kTileBlock + tph - 1) / tph : 1;
    if (double(tpw) * kx * double(tph) * ky > kMaxTileBlockPixels)
        kx = ky = 1; // a long thin tile: repeating it would only multiply its size
    tile = QSize(tpw, tph);
    block = QSize(tpw * kx, tph * ky);
}

void PainterDC::TileBrush(QPainter& p, const PictureSource& src, const TileGrid& g, const QRectF& shown)
{
    QSize tileSize, blockSize;
    PlanTileBlock(g.sx, g.sy, tileSize, blockSize);
    const int tpw = tileSize.width(), tph = tileSize.height();
    QImage tile(tileSize, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter tp(&tile);
        src.Draw(tp, QRectF(0, 0, tpw, tph));
    }
    QImage block = tile;
    if (blockSize != tileSize) {
        block = QImage(blockSize, QImage::Format_ARGB32_Premultiplied);
        block.fill(Qt::transparent);
        QPainter bp(&block);
        bp.setCompositionMode(QPainter::CompositionMode_Source);
        bp.fillRect(block.rect(), QBrush(tile));
    }
    QBrush brush(block);
    brush.setTransform(QTransform(g.sx / tpw, 0, 0, g.sy / tph, g.origin.x(), g.origin.y()));
    p.fillRect(shown, brush);
}