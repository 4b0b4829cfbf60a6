// Hatched fills: texture blocks and row strips on the raster engine, vector
// bands (cut to the shape where the engine cannot clip) elsewhere.
#include "platform/PainterDC.h"

#include "platform/PainterDCParts.h"
#include "platform/PenRules.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

using PainterDCParts::kTileBlock;
using PainterDCParts::Qc;

namespace {

// Largest hatch texture period; beyond it the hatch is drawn as vector bands.
constexpr int kMaxTexturePeriod = 256;
// Above this many bands a hatch is left out (only reachable with absurd sizes).
constexpr int kMaxHatchBands = 200000;
// Widest rectangle filled from a pre-repeated strip rather than a texture brush.
constexpr int kMaxStripWidth = 8192;

// A block of whole hatch cells at least kTileBlock pixels square: the raster
// engine fills far faster from a wide texture than from an 8-pixel one, and an
// opaque one is a plain copy.
QImage HatchTile(int style, int period, int lineWidth, QColor fg, const QColor* bg)
{
    const int cells = std::max(1, (kTileBlock + period - 1) / period);
    const int size = period * cells;
    QImage img(size, size, bg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.fill(bg ? bg->rgba() : qRgba(0, 0, 0, 0));
    const QRgb on = fg.rgba();
    const PenRules::HatchLines lines = PenRules::LinesOf(style);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const int cy = y % period;
        for (int x = 0; x < size; ++x) {
            const int cx = x % period;
            const bool set = (lines.horizontal && cy < lineWidth) || (lines.vertical && cx < lineWidth) ||
                             (lines.forward && ((cx - cy) % period + period) % period < lineWidth) ||
                             (lines.backward && (cx + cy) % period < lineWidth);
            if (set)
                line[x] = on;
        }
    }
    return img;
}

double Cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The corners of a path that outlines one convex figure, turning positively
// (Cross > 0 at every corner); nothing when the path is anything else.
std::optional<QPolygonF> ConvexOutline(const QPainterPath& path)
{
    const QList<QPolygonF> figures = path.toSubpathPolygons();
    if (figures.size() != 1)
        return std::nullopt;
    QPolygonF poly;
    for (const QPointF& pt : figures[0])
        if (poly.isEmpty() || QLineF(pt, poly.back()).length() > 1e-9)
            poly << pt;
    while (poly.size() > 1 && QLineF(poly.front(), poly.back()).length() <= 1e-9)
        poly.removeLast();
    if (poly.size() < 3)
        return std::nullopt;
    int sign = 0;
    double turned = 0;
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = poly[i], b = poly[(i + 1) % n], c = poly[(i + 2) % n];
        const double cross = Cross(a, b, c);
        const double scale = QLineF(a, b).length() * QLineF(b, c).length();
        if (std::abs(cross) <= 1e-12 * scale)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return std::nullopt;
        turned += std::atan2(std::abs(cross), (b.x() - a.x()) * (c.x() - b.x()) + (b.y() - a.y()) * (c.y() - b.y()));
    }
    // A convex figure turns exactly once around (a star turns more often).
    if (sign == 0 || std::abs(turned - 2 * std::numbers::pi) > 1e-6)
        return std::nullopt;
    if (sign < 0)
        std::reverse(poly.begin(), poly.end());
    return poly;
}

// Sutherland-Hodgman: the part of subject inside the convex polygon clip
// (corners turning positively, as ConvexOutline gives them).
QPolygonF ClipToConvex(const QPolygonF& subject, const QPolygonF& clip)
{
    QPolygonF out = subject;
    if (out.size() > 1 && out.front() == out.back())
        out.removeLast();
    const qsizetype n = clip.size();
    for (qsizetype e = 0; e < n && !out.isEmpty(); ++e) {
        const QPointF a = clip[e], b = clip[(e + 1) % n];
        const QPolygonF in = std::exchange(out, QPolygonF());
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF p = in[i], q = in[(i + 1) % in.size()];
            const double dp = Cross(a, b, p), dq = Cross(a, b, q);
            if (dp >= 0)
                out << p;
            if ((dp >= 0) != (dq >= 0)) {
                const double t = dp / (dp - dq);
                out << p + (q - p) * t;
            }
        }
    }
    return out;
}

} // namespace

QPainterPath PainterDC::HatchBands(const QRectF& area) const
{
    QPainterPath bands;
    bands.setFillRule(Qt::WindingFill);
    const int style = m_brush.hatch;
    const double p = std::max(HatchPeriod(), 2.0);
    const double lw = std::max(p / 8.0, 1.0);
    const double l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
    auto range = [&](double lo, double hi, long long& k0, long long& k1) {
        k0 = static_cast<long long>(std::floor(lo / p)) - 1;
        k1 = static_cast<long long>(std::ceil(hi / p)) + 1;
        return k1 - k0 <= kMaxHatchBands;
    };
    long long k0, k1;
    const PenRules::HatchLines lines = PenRules::LinesOf(style);
    if (lines.horizontal && range(t, b, k0, k1))
        for (long long k = k0; k <= k1; ++k)
            bands.addRect(QRectF(l, k * p, r - l, lw));
    if (lines.vertical && range(l, r, k0, k1))
        for (long long k = k0; k <= k1; ++k)
            bands.addRect(QRectF(k * p, t, lw, b - t));
    if (lines.forward && range(l - b, r - t, k0, k1)) // bands c <= x - y < c + lw
        for (long long k = k0; k <= k1; ++k) {
            const double c = k * p;
            bands.addPolygon(QPolygonF({{t + c, t}, {t + c + lw, t}, {b + c + lw, b}, {b + c, b}, {t + c, t}}));
        }
    if (lines.backward && range(l + t, r + b, k0, k1)) // bands c <= x + y < c + lw
        for (long long k = k0; k <= k1; ++k) {
            const double c = k * p;
            bands.addPolygon(QPolygonF({{c - t, t}, {c - t + lw, t}, {c - b + lw, b}, {c - b, b}, {c - t, t}}));
        }
    return bands;
}

// Hatches: a kept texture on the raster engine, vector bands elsewhere (and
// for periods too large for a texture).
void PainterDC::FillHatch(const QPainterPath& path, const std::optional<QRectF>& rect)
{
    const double period = HatchPeriod();
    const bool opaque = m_bkMode == OPAQUE;
    if (m_rasterEngine && period <= kMaxTexturePeriod) {
        // One texture cell, anchored at the device origin like a system hatch.
        const int cell = std::max(2, int(std::lround(period)));
        const int lineWidth = std::max(1, int(std::lround(cell / 8.0)));
        const QColor bg = Qc(m_bkColor);
        // The last few textures are kept: every paint asks for the same one.
        struct Kept {
            int style, cell, lineWidth;
            QRgb fg, bg;
            bool opaque;
            QImage image;
            QImage strip; // the block repeated across, for rectangles (built on demand)
        };
        thread_local std::vector<Kept> kept;
        const QRgb fg = Qc(m_brush.color).rgba();
        auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
            return k.style == m_brush.hatch && k.cell == cell && k.lineWidth == lineWidth && k.fg == fg &&
                   k.bg == bg.rgba() && k.opaque == opaque;
        });
        if (it == kept.end()) {
            if (kept.size() >= 4)
                kept.erase(kept.begin());
            kept.push_back({m_brush.hatch, cell, lineWidth, fg, bg.rgba(), opaque,
                            HatchTile(m_brush.hatch, cell, lineWidth, QColor::fromRgba(fg), opaque ? &bg : nullptr),
                            QImage()});
            it = kept.end() - 1;
        }
        if (rect && FillRectFromBlock(*rect, it->image, it->strip, opaque))
            return;
        FillArea(path, rect, QBrush(it->image));
        return;
    }
    if (opaque)
        FillArea(path, rect, Qc(m_bkColor));
    const QPainterPath bands = HatchBands(path.boundingRect());
    if (bands.isEmpty())
        return;
    if (!m_emulateClip) {
        // The engine clips: the bands go out as they are, clipped to the shape
        // (cutting hundreds of bands out of the outline costs far more).
        m_p.save();
        m_p.setClipPath(path, Qt::IntersectClip);
        FillPathWith(bands, Qc(m_brush.color));
        m_p.restore();
        return;
    }
    FillPathWith(CutBands(bands, path), Qc(m_brush.color));
}

// The bands' parts inside shape, one band at a time: each band is a convex
// quadrilateral and the shapes filled here (rectangles and rounded rectangles,
// cut to a clip of the same kind) are convex, so each cut is a short polygon
// clip rather than one boolean operation over all the bands.
QPainterPath PainterDC::CutBands(const QPainterPath& bands, const QPainterPath& shape)
{
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    const std::optional<QPolygonF> convex = ConvexOutline(shape);
    for (const QPolygonF& band : bands.toSubpathPolygons()) {
        if (convex) {
            const QPolygonF cut = ClipToConvex(band, *convex);
            if (cut.size() >= 3)
                out.addPolygon(cut);
        } else {
            QPainterPath one;
            one.addPolygon(band);
            out.addPath(one.intersected(shape));
        }
    }
    return out;
}

// A textured rectangle as a few row blits: the block (whole pattern cells,
// anchored at the device origin) is repeated across a strip as wide as the
// rectangle, and each band of rows is one copy out of it. The raster engine's
// own textured fill fetches pixel by pixel and costs several times as much.
// Only for plain whole-pixel translations, where the blits land pixel for pixel.
bool PainterDC::FillRectFromBlock(const QRectF& rect, const QImage& block, QImage& strip, bool opaque)
{
    const QTransform tf = m_p.deviceTransform(); // includes a high-density screen's scale
    if (tf.type() > QTransform::TxTranslate || tf.dx() != std::round(tf.dx()) || tf.dy() != std::round(tf.dy()))
        return false;
    const QRect area = rect.intersected(m_visible).toAlignedRect();
    if (area.isEmpty())
        return true;
    const int bw = block.width(), bh = block.height();
    if (bw <= 0 || bh <= 0 || area.width() > kMaxStripWidth)
        return false;
    const int need = (area.width() + bw - 1) / bw * bw + bw;
    if (strip.width() < need || strip.height() != bh || strip.format() != block.format()) {
        strip = QImage(need, bh, block.format());
        for (int y = 0; y < bh; ++y) {
            uchar* out = strip.scanLine(y);
            const uchar* in = block.constScanLine(y);
            for (int x = 0; x < need; x += bw)
                std::memcpy(out + std::size_t(x) * 4, in, std::size_t(bw) * 4);
        }
    }
    auto mod = [](int v, int m) { return ((v % m) + m) % m; };
    const int sx = mod(area.left(), bw);
    m_p.save();
    if (opaque)
        m_p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int y = area.top(); y <= area.bottom();) {
        const int sy = mod(y, bh);
        const int h = std::min(bh - sy, area.bottom() + 1 - y);
        m_p.drawImage(QRect(area.left(), y, area.width(), h), strip, QRect(sx, sy, area.width(), h));
        y += h;
    }
    m_p.restore();
    return true;
}
