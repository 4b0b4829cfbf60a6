#include "platform/PainterDC.h"

#include "platform/FontResolver.h"
#include "platform/PenRules.h"
#include "platform/XmlSafe.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Geometry farther than this beyond the visible device area is cut before it
// reaches the painter, so absurd sizes neither overflow nor take long.
constexpr double kGuardMargin = 1024.0;
// Pictures whose target exceeds this are drawn through a visible sub-rectangle.
constexpr double kSaneCoord = double(1 << 22);
// Pen widths beyond this look the same on any device (everything near the line is covered).
constexpr double kMaxPenWidth = double(1 << 22);
// QPen refuses wider pens; wider strokes are built as outlines and filled.
constexpr double kMaxQPenWidth = 30000.0;
// Largest hatch texture period; beyond it the hatch is drawn as vector bands.
constexpr int kMaxTexturePeriod = 256;
// Above this many bands a hatch is left out (only reachable with absurd sizes).
constexpr int kMaxHatchBands = 200000;
// A tiled draw whose visible part holds at most this many tiles draws them one by one.
constexpr int kDirectTileCount = 16;
// Largest single tile rendered into an offscreen image.
constexpr double kMaxTilePixels = 16.0 * 1024 * 1024;
// Largest image (in pixels) embedded for what the SVG writer cannot draw itself
// (clipped pictures, tiled fills); larger areas are embedded at a lower resolution.
constexpr double kMaxEmbeddedPixels = 16.0 * 1024 * 1024;
// Small tiles are first repeated into a block at least this wide and high, as
// long as the block stays below kMaxTileBlockPixels.
constexpr int kTileBlock = 128;
constexpr double kMaxTileBlockPixels = 4.0 * 1024 * 1024;
// Memory the raster tiling may hold in tile images and row strips together;
// beyond it (tiles of an extreme shape) the visible tiles are drawn one by one.
constexpr double kMaxTileRasterBytes = 128.0 * 1024 * 1024;
// Widest rectangle filled from a pre-repeated strip rather than a texture brush.
constexpr int kMaxStripWidth = 8192;

// The raster engine draws glyphs above 64 pixels as filled outlines, which is
// slow enough to make a zoomed label crawl; between these sizes we draw from
// our own cache of rendered glyphs instead.
constexpr int kGlyphCacheMinPx = 60;
constexpr int kGlyphCacheMaxPx = 1024;

// Lines longer than this many characters are laid out only where they can
// show, and at most kMaxLineSlice characters of one line at a time.
constexpr qsizetype kMaxLaidOutLine = 4096;
constexpr qsizetype kMaxLineSlice = 65536;

QColor Qc(COLORREF c)
{
    return ToQColor(c);
}

struct GlyphCache {
    QMutex mutex;
    QCache<QString, QImage> images{64 * 1024}; // cost in KiB
};
GlyphCache& Glyphs()
{
    static GlyphCache cache;
    return cache;
}

// The glyph's coverage as an image in colour (premultiplied).
QImage ColouredGlyph(const QImage& alpha, QColor colour, bool hard)
{
    QImage out(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            int a;
            switch (alpha.format()) {
            case QImage::Format_Alpha8:
            case QImage::Format_Grayscale8:
            case QImage::Format_Indexed8:
                a = in[x];
                break;
            default:
                a = qAlpha(alpha.pixel(x, y));
                break;
            }
            if (hard)
                a = a >= 128 ? 255 : 0;
            line[x] = qRgba(r * a / 255, g * a / 255, b * a / 255, a);
        }
    }
    return out;
}

double SafeScale(double s)
{
    if (!std::isfinite(s) || s <= 0)
        return 1.0;
    return std::clamp(s, 1e-6, 1e9);
}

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

// Liang-Barsky: clips segment a-b to r; false when nothing is left.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF a0 = a;
    a = a0 + QPointF(dx * t0, dy * t0);
    b = a0 + QPointF(dx * t1, dy * t1);
    return true;
}

// The rectangle a path outlines, when it is exactly one axis-aligned rectangle
// (boolean operations may leave repeated corner points behind).
std::optional<QRectF> AxisAlignedRect(const QPainterPath& path)
{
    if (path.isEmpty())
        return QRectF();
    const QList<QPolygonF> polys = path.toFillPolygons();
    if (polys.size() != 1)
        return std::nullopt;
    const QRectF box = polys[0].boundingRect();
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    for (const QPointF& pt : polys[0])
        if (!(near(pt.x(), box.left()) || near(pt.x(), box.right())) ||
            !(near(pt.y(), box.top()) || near(pt.y(), box.bottom())))
            return std::nullopt;
    return box;
}

// The "on" pieces of a dash pattern (lengths in units of unit) along path, as
// open subpaths; the pattern starts again on every figure.
QPainterPath DashPieces(const QPainterPath& path, const QList<qreal>& pattern, double unit)
{
    QPainterPath out;
    double total = 0;
    for (qreal v : pattern)
        total += v * unit;
    if (pattern.isEmpty() || !(total > 0))
        return path;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        int k = 0;                       // pattern entry
        double left = pattern[0] * unit; // of that entry
        bool on = true;
        bool drawing = false;
        for (int i = 1; i < poly.size(); ++i) {
            QPointF a = poly[i - 1];
            const QPointF b = poly[i];
            double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (len <= 0)
                continue;
            const QPointF dir = (b - a) / len;
            // Bounded: a segment far longer than the pattern is cut by the guard first.
            for (int guard = 0; len > 0 && guard < 100000; ++guard) {
                const double step = std::min(left, len);
                const QPointF c = a + dir * step;
                if (on) {
                    if (!drawing)
                        out.moveTo(a);
                    out.lineTo(c);
                    drawing = true;
                }
                a = c;
                len -= step;
                left -= step;
                if (left <= 1e-9) {
                    k = (k + 1) % int(pattern.size());
                    left = pattern[k] * unit;
                    on = k % 2 == 0;
                    drawing = false;
                }
            }
        }
    }
    return out;
}

QPainterPath RectPath(const QRectF& r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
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

PainterDC::PainterDC(QPainter& painter, int dpiX, int dpiY, QSize deviceSize, bool printing)
    : m_p(painter), m_dpiX(dpiX > 0 ? dpiX : 96), m_dpiY(dpiY > 0 ? dpiY : 96), m_size(deviceSize), m_printing(printing)
{
    m_font.lfHeight = 0;
    m_font.lfWeight = FW_NORMAL;
    m_p.save();
    m_base = m_p.worldTransform();
    m_baseClipOn = m_p.hasClipping();
    if (m_baseClipOn)
        m_baseClip = m_p.clipPath();

    QRectF visible(QPointF(0, 0), QSizeF(std::max(0, m_size.width()), std::max(0, m_size.height())));
    if (const QPaintDevice* dev = m_p.device(); dev && dev->width() > 0 && dev->height() > 0) {
        bool invertible = false;
        const QTransform inv = m_base.inverted(&invertible);
        if (invertible)
            visible = visible.united(inv.mapRect(QRectF(0, 0, dev->width(), dev->height())));
    }
    m_visible = visible;
    m_guard = visible.adjusted(-kGuardMargin, -kGuardMargin, kGuardMargin, kGuardMargin);

    if (const QPaintEngine* engine = m_p.paintEngine()) {
        m_rasterEngine = engine->type() == QPaintEngine::Raster;
        m_svg = engine->type() == QPaintEngine::SVG;
        m_emulateClip = m_svg;
    }
    // Opaque gaps are painted explicitly, so the painter itself stays transparent.
    m_p.setBackgroundMode(Qt::TransparentMode);
    m_p.setBrushOrigin(0, 0);
    m_p.setRenderHint(QPainter::TextAntialiasing, true);
}

PainterDC::~PainterDC()
{
    m_p.restore();
}

void PainterDC::SetMapMode(int mode)
{
    m_mapMode = mode == MM_LOMETRIC ? MM_LOMETRIC : MM_TEXT;
}

void PainterDC::SetPatternScale(double scale)
{
    m_patternScale = SafeScale(scale);
}

Pen PainterDC::SelectPen(const Pen& pen)
{
    return std::exchange(m_pen, pen);
}
Brush PainterDC::SelectBrush(const Brush& brush)
{
    return std::exchange(m_brush, brush);
}
COLORREF PainterDC::SetBkColor(COLORREF c)
{
    return std::exchange(m_bkColor, c);
}
int PainterDC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}
COLORREF PainterDC::SetTextColor(COLORREF c)
{
    return std::exchange(m_textColor, c);
}
LOGFONT PainterDC::SelectFont(const LOGFONT& font)
{
    return std::exchange(m_font, font);
}

double PainterDC::UnitX() const
{
    return m_mapMode == MM_LOMETRIC ? m_dpiX / 254.0 : 1.0;
}
double PainterDC::UnitY() const
{
    return m_mapMode == MM_LOMETRIC ? m_dpiY / 254.0 : 1.0;
}

QPointF PainterDC::ToDevice(double x, double y) const
{
    const double dy = m_mapMode == MM_LOMETRIC ? -y * UnitY() : y;
    return {std::round(m_org.x() + x * UnitX()), std::round(m_org.y() + dy)};
}

QRectF PainterDC::DeviceRect(double l, double t, double r, double b) const
{
    return QRectF(ToDevice(l, t), ToDevice(r, b)).normalized();
}

QRect PainterDC::VisibleDeviceRect() const
{
    const QRectF r = m_visible.intersected(QRectF(-1e9, -1e9, 2e9, 2e9));
    return r.toAlignedRect();
}

double PainterDC::HatchPeriod() const
{
    return PenRules::kHatchPeriodPx * m_dpiX / 96.0 * m_patternScale;
}

QRectF PainterDC::ClipBounds() const
{
    QRectF r = m_visible;
    if (m_clipOn)
        r = r.intersected(m_clip.boundingRect());
    return r;
}

// --- paths and clipping ---------------------------------------------------

void PainterDC::BeginPath()
{
    m_inPath = true;
    m_hasPath = false;
    m_path = QPainterPath();
}

void PainterDC::EndPath()
{
    if (!m_inPath)
        return;
    m_inPath = false;
    m_hasPath = true;
}

void PainterDC::SelectClipPath()
{
    if (!m_hasPath)
        return;
    m_hasPath = false; // the path is used up, as GDI does
    QPainterPath clip = GuardFill(m_path);
    clip.setFillRule(Qt::WindingFill);
    m_clip = clip;
    m_clipOn = true;
    if (m_emulateClip)
        return;
    if (m_baseClipOn)
        m_p.setClipPath(m_baseClip, Qt::ReplaceClip);
    const Qt::ClipOperation op = m_baseClipOn ? Qt::IntersectClip : Qt::ReplaceClip;
    // Zoomed in, only a straight part of the outline is on the device; a
    // rectangular clip is far cheaper for the raster engine than a path.
    const QPainterPath onDevice = m_clip.intersected(RectPath(m_visible));
    if (const auto rect = AxisAlignedRect(onDevice))
        m_p.setClipRect(*rect, op);
    else
        m_p.setClipPath(m_clip, op);
}

void PainterDC::SelectClipNone()
{
    m_clipOn = false;
    m_clip = QPainterPath();
    if (m_emulateClip)
        return;
    if (m_baseClipOn)
        m_p.setClipPath(m_baseClip, Qt::ReplaceClip);
    else
        m_p.setClipping(false);
}

QPainterPath PainterDC::GuardFill(const QPainterPath& path) const
{
    if (m_guard.contains(path.boundingRect()))
        return path;
    return path.intersected(RectPath(m_guard));
}

QPainterPath PainterDC::GuardStroke(const QPainterPath& path, double halfWidth) const
{
    const QRectF guard = m_guard.adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth);
    if (guard.contains(path.boundingRect()))
        return path;
    // Cut each flattened figure to the guard; the dash phase of the cut parts
    // does not matter, they are far outside any visible area.
    QPainterPath out;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        bool open = false;
        for (int i = 1; i < poly.size(); ++i) {
            QPointF a = poly[i - 1], b = poly[i];
            if (!ClipSegment(a, b, guard)) {
                open = false;
                continue;
            }
            if (!open || out.currentPosition() != a)
                out.moveTo(a);
            out.lineTo(b);
            open = b == poly[i];
        }
    }
    return out;
}

// --- shapes ---------------------------------------------------------------

bool PainterDC::MakePen(QPen& pen, bool& dashed, double& width, double widest) const
{
    if (m_pen.style == PS_NULL)
        return false;
    const double wDev = std::abs(double(m_pen.width)) * UnitX();
    const bool cosmetic = PenRules::IsHairline(wDev);
    const double penWidth = cosmetic ? 0.0 : std::min(wDev, kMaxPenWidth);
    width = std::min(penWidth, widest);
    pen = QPen(Qc(m_pen.color));
    pen.setWidthF(std::min(width, kMaxQPenWidth));
    pen.setJoinStyle(Qt::RoundJoin);
    dashed = PenRules::IsDashed(m_pen.style);
    if (dashed) {
        // Pattern lengths follow the device resolution and the zoom, and the
        // pen's own width (not the width it is drawn at).
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(PenRules::DashPattern(m_pen.style, m_dpiX / 96.0 * m_patternScale, penWidth, width));
    } else {
        pen.setCapStyle(cosmetic ? Qt::FlatCap : Qt::RoundCap);
    }
    return true;
}

QPainterPath PainterDC::HatchBands(const QRectF& area) const
{
    QPainterPath bands;
    bands.setFillRule(Qt::WindingFill);
    const int style = m_brush.hatch;
    const double p = std::max(HatchPeriod(), 2.0);
    const double lw = std::max(p / 8.0, 1.0);
    const double l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
    auto range = [&](double lo, double hi, long long& k0, long long& k1) {
        k0 = (long long)std::floor(lo / p) - 1;
        k1 = (long long)std::ceil(hi / p) + 1;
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

void PainterDC::FillShape(QPainterPath path, std::optional<QRectF> rect)
{
    if (m_brush.kind == Brush::Null)
        return;
    if (m_brush.kind == Brush::Hatch && !PenRules::IsHatch(m_brush.hatch))
        return; // no such hatch: the shape stays hollow
    if (m_emulateClip && m_clipOn)
        rect.reset();
    if (rect) {
        // What shows of the shape is a plain rectangle: no outline to rasterise.
        *rect = rect->intersected(m_guard);
        if (rect->isEmpty())
            return;
        path = RectPath(*rect);
    } else {
        path = GuardFill(path);
        if (m_emulateClip && m_clipOn)
            path = path.intersected(m_clip);
        if (path.isEmpty())
            return;
    }
    auto fill = [&](const QBrush& brush) {
        if (!rect) {
            m_p.fillPath(path, brush);
        } else if (m_p.testRenderHint(QPainter::Antialiasing) && *rect == QRectF(rect->toRect())) {
            // Smoothing cannot change a rectangle on whole pixels, but it
            // sends the fill through the rasteriser instead of a plain fill.
            m_p.setRenderHint(QPainter::Antialiasing, false);
            m_p.fillRect(*rect, brush);
            m_p.setRenderHint(QPainter::Antialiasing, true);
        } else {
            m_p.fillRect(*rect, brush);
        }
    };

    if (m_brush.kind == Brush::Solid) {
        fill(Qc(m_brush.color));
        return;
    }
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
        fill(QBrush(it->image));
        return;
    }
    if (opaque)
        fill(Qc(m_bkColor));
    const QPainterPath bands = HatchBands(path.boundingRect());
    if (bands.isEmpty())
        return;
    if (!m_emulateClip) {
        // The engine clips: the bands go out as they are, clipped to the shape
        // (cutting hundreds of bands out of the outline costs far more).
        m_p.save();
        m_p.setClipPath(path, Qt::IntersectClip);
        m_p.fillPath(bands, Qc(m_brush.color));
        m_p.restore();
        return;
    }
    m_p.fillPath(CutBands(bands, path), Qc(m_brush.color));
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

void PainterDC::StrokeShape(QPainterPath path)
{
    QPen pen;
    bool dashed = false;
    double width = 0;
    if (!MakePen(pen, dashed, width))
        return;
    path = GuardStroke(path, width / 2 + 1);
    if (path.isEmpty())
        return;
    // A pen far wider than everything that can show is drawn only as wide as
    // covers the same points, at the cost of an ordinary stroke.
    const double penWidth = width;
    if (const double widest = PenRules::VisibleStrokeWidth(width, m_visible, path.controlPointRect()); widest < width)
        MakePen(pen, dashed, width, widest);
    // Smoothed outlines: an odd-width line on whole-pixel coordinates would
    // straddle two pixel rows and come out as a grey double line; centring it
    // on the pixels keeps it where the unsmoothed line would be, and sharp.
    if (m_rasterEngine && m_p.testRenderHint(QPainter::Antialiasing) && std::max(1L, std::lround(penWidth)) % 2 == 1)
        path.translate(0.5, 0.5);
    if (!dashed)
        PenRules::CoverWideClosedStroke(pen, path);
    QPen gapPen = pen;
    gapPen.setStyle(Qt::SolidLine);
    gapPen.setColor(Qc(m_bkColor));
    const bool gaps = dashed && m_bkMode == OPAQUE;

    const bool clipByHand = m_emulateClip && m_clipOn;
    // Dashes on a recording device (print preview, PDF) go down as separate solid
    // pieces: a recorded dashed pen is replayed at the viewer's scale, where thin
    // pens take their dash lengths in screen pixels and so change with the zoom.
    if (dashed && !m_rasterEngine && !clipByHand && width <= kMaxQPenWidth) {
        const QList<qreal> pattern = pen.dashPattern();
        const double unit = std::max(width, 1.0);
        if (gaps)
            m_p.strokePath(path, gapPen);
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);
        m_p.strokePath(DashPieces(path, pattern, unit), solid);
        return;
    }
    if (clipByHand || width > kMaxQPenWidth) {
        auto outline = [&](const QPen& qp) {
            QPainterPathStroker stroker(qp);
            stroker.setWidth(std::max(width, 1.0));
            if (qp.style() == Qt::CustomDashLine)
                stroker.setDashPattern(qp.dashPattern());
            const QPainterPath stroke = stroker.createStroke(path);
            return clipByHand ? stroke.intersected(m_clip) : stroke;
        };
        if (gaps)
            m_p.fillPath(outline(gapPen), gapPen.color());
        m_p.fillPath(outline(pen), pen.color());
        return;
    }
    if (gaps)
        m_p.strokePath(path, gapPen);
    m_p.strokePath(path, pen);
}

void PainterDC::Rectangle(int l, int t, int r, int b)
{
    const QRectF rc = DeviceRect(l, t, r, b);
    QPainterPath path;
    path.addRect(rc);
    if (m_inPath) {
        m_path.addPath(path);
        return;
    }
    FillShape(path, rc);
    StrokeShape(path);
}

void PainterDC::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH)
{
    const QRectF rc = DeviceRect(l, t, r, b);
    const double rx = std::min(std::abs(double(cornerW)) * UnitX() / 2, rc.width() / 2);
    const double ry = std::min(std::abs(double(cornerH)) * UnitY() / 2, rc.height() / 2);
    QPainterPath path;
    path.addRoundedRect(rc, rx, ry, Qt::AbsoluteSize);
    if (m_inPath) {
        m_path.addPath(path);
        return;
    }
    // Zoomed in, the corners are often off the device and the rest is a rectangle.
    const QSizeF corner(2 * rx, 2 * ry);
    const bool cornersHidden =
        !QRectF(rc.topLeft(), corner).intersects(m_visible) &&
        !QRectF(QPointF(rc.right() - corner.width(), rc.top()), corner).intersects(m_visible) &&
        !QRectF(QPointF(rc.left(), rc.bottom() - corner.height()), corner).intersects(m_visible) &&
        !QRectF(rc.bottomRight() - QPointF(corner.width(), corner.height()), corner).intersects(m_visible);
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    FillShape(path, cornersHidden ? std::optional<QRectF>(rc) : std::nullopt);
    StrokeShape(path);
    m_p.restore();
}

void PainterDC::MoveTo(int x, int y)
{
    m_current = {x, y};
    if (m_inPath)
        m_path.moveTo(ToDevice(x, y));
}

void PainterDC::LineTo(int x, int y)
{
    const QPointF a = ToDevice(m_current.x(), m_current.y());
    const QPointF b = ToDevice(x, y);
    m_current = {x, y};
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(a);
        m_path.lineTo(b);
        return;
    }
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    StrokeShape(path);
}

// --- text -----------------------------------------------------------------

PainterDC::LineSlicer::LineSlicer(const QFontMetricsF& fm) : m_fm(fm)
{
}

double PainterDC::LineSlicer::Advance(char32_t c)
{
    if (c < 0x10000) {
        if (m_bmp.empty())
            m_bmp.assign(0x10000, -1.0);
        double& a = m_bmp[c];
        if (a < 0)
            a = std::max(0.0, m_fm.horizontalAdvance(QChar(char16_t(c))));
        return a;
    }
    auto it = m_astral.constFind(c);
    if (it == m_astral.constEnd())
        it = m_astral.insert(c, std::max(0.0, m_fm.horizontalAdvance(QString::fromUcs4(&c, 1))));
    return *it;
}

PainterDC::LineSlicer::Slice PainterDC::LineSlicer::Cut(QStringView line, double left, double right, unsigned format,
                                                        double xMin, double xMax)
{
    auto place = [&](double width) {
        if (format & DT_CENTER)
            return std::round((left + right - width) / 2);
        if (format & DT_RIGHT)
            return right - width;
        return left;
    };
    Slice out;
    if (line.size() <= kMaxLaidOutLine) {
        out.text = line.toString();
        out.text.remove(QLatin1Char('\r'));
        out.text.remove(QLatin1Char('\n'));
        out.lineWidth = m_fm.horizontalAdvance(out.text);
        out.lineX = out.x = place(out.lineWidth);
        return out;
    }
    // A very long line: measured from the advances of its characters (the
    // text is drawn without kerning), and only the characters that can reach
    // [xMin, xMax] are laid out.
    auto next = [&](qsizetype& i) -> char32_t {
        const QChar ch = line[i++];
        if (ch.isHighSurrogate() && i < line.size() && line[i].isLowSurrogate())
            return QChar::surrogateToUcs4(ch, line[i++]);
        return ch.unicode();
    };
    auto advance = [&](char32_t c) { return c == u'\r' || c == u'\n' ? 0.0 : Advance(c); };
    double total = 0;
    for (qsizetype i = 0; i < line.size();)
        total += advance(next(i));
    out.lineWidth = total;
    out.lineX = place(total);
    double x = out.lineX;
    qsizetype from = -1, to = line.size();
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype at = i;
        const double a = advance(next(i));
        if (from < 0) {
            if (x + a < xMin) {
                x += a;
                continue;
            }
            from = at;
            out.x = x;
        }
        if (x > xMax || at - from >= kMaxLineSlice) {
            to = at;
            break;
        }
        x += a;
    }
    if (from < 0) {
        out.x = x;
        return out; // the whole line lies before the box
    }
    out.text = line.mid(from, to - from).toString();
    out.text.remove(QLatin1Char('\r'));
    out.text.remove(QLatin1Char('\n'));
    return out;
}

void PainterDC::DrawText(const QString& text, int l, int t, int r, int b, unsigned format)
{
    if (m_inPath)
        return;
    const QRectF rc = DeviceRect(l, t, r, b);
    const QRectF box = rc.intersected(m_visible);
    if (box.isEmpty() || text.isEmpty())
        return;

    const QFont font = FontResolver::MakeFont(m_font, UnitY(), m_p.device());
    const QFontMetricsF fm(font, m_p.device());
    const double lineHeight = fm.height();
    if (!(lineHeight > 0))
        return;
    const double ascent = fm.ascent();
    const QColor color = Qc(m_textColor);

    const bool outlines = FontResolver::DrawAsOutlines(font);
    const bool useGlyphCache = !outlines && m_rasterEngine && !m_emulateClip &&
                               m_base.type() <= QTransform::TxTranslate && font.pixelSize() >= kGlyphCacheMinPx &&
                               font.pixelSize() <= kGlyphCacheMaxPx;
    // Glyphs may reach beyond their advance (italics, overhangs): characters
    // this far outside the box are still laid out.
    const double margin = 2.0 * std::max(double(font.pixelSize()), FontResolver::StretchedEmPx(font)) + 2.0;
    LineSlicer slicer(fm);

    m_p.save();
    if (const QString family = XmlSafe::Escaped(font.family()); m_svg && family != font.family()) {
        // The SVG writer copies the family name into an attribute as it is.
        QFont named(font);
        named.setFamily(family);
        m_p.setFont(named);
    } else {
        m_p.setFont(font);
    }
    m_p.setPen(color);
    QPainterPath clip;
    if (m_emulateClip) {
        clip = RectPath(box);
        if (m_clipOn)
            clip = clip.intersected(m_clip);
    } else {
        m_p.setClipRect(rc.intersected(m_guard), Qt::IntersectClip);
    }
    // Lines break only at CR LF; a lone CR or LF has no glyph and is left out.
    // Lines are found in place: a document may be one huge line or millions of
    // short ones, and only the few that reach the box are looked at.
    const QStringView all(text);
    qsizetype pos = 0;
    for (qsizetype i = 0; pos <= all.size(); ++i) {
        qsizetype end = all.indexOf(u"\r\n", pos);
        if (end < 0)
            end = all.size();
        const QStringView lineText = all.mid(pos, end - pos);
        pos = end + 2;
        const double top = rc.top() + double(i) * lineHeight;
        if (top >= box.bottom())
            break; // everything below is clipped away
        if (top + lineHeight <= box.top())
            continue;
        const LineSlicer::Slice slice =
            slicer.Cut(lineText, rc.left(), rc.right(), format, box.left() - margin, box.right() + margin);
        const QRectF cell(slice.lineX, top, slice.lineWidth, lineHeight);
        if (!cell.intersects(box))
            continue;
        const QPointF baseline(slice.x, top + ascent);
        if (m_emulateClip) {
            const QString line = m_svg ? XmlSafe::Text(slice.text) : slice.text;
            const QPainterPath cellPath = RectPath(cell);
            if (m_bkMode == OPAQUE)
                m_p.fillPath(cellPath.intersected(clip), Qc(m_bkColor));
            if (clip.contains(cell) && !outlines) {
                m_p.drawText(baseline, line);
            } else {
                QPainterPath glyphs;
                glyphs.addText(baseline, font, line);
                m_p.fillPath(glyphs.intersected(clip), color);
            }
            continue;
        }
        if (m_bkMode == OPAQUE)
            m_p.fillRect(cell, Qc(m_bkColor));
        if (outlines)
            FontResolver::FillTextOutlines(m_p, baseline, font, slice.text, color);
        else if (useGlyphCache)
            DrawLineFromGlyphCache(font, slice.text, baseline, color);
        else
            m_p.drawText(baseline, slice.text);
    }
    m_p.restore();
}

void PainterDC::DrawLineFromGlyphCache(const QFont& font, const QString& line, QPointF baseline, QColor color)
{
    QTextLayout layout(line, font, m_p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();
    if (!textLine.isValid())
        return;
    const double ascent = textLine.ascent();
    const QRectF shown = m_p.hasClipping() ? m_p.clipBoundingRect().intersected(m_visible) : m_visible;
    const bool hard = font.styleStrategy() & QFont::NoAntialias;

    GlyphCache& cache = Glyphs();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QString fontKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
                                    .arg(raw.familyName(), raw.styleName())
                                    .arg(raw.pixelSize())
                                    .arg(int(raw.weight()))
                                    .arg(int(raw.style()))
                                    .arg(color.rgba())
                                    .arg(hard);
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const QRectF box = raw.boundingRect(indexes[i]);
            const QPoint at(int(std::lround(baseline.x() + positions[i].x() + box.x())),
                            int(std::lround(baseline.y() + positions[i].y() - ascent + box.y())));
            if (box.isEmpty() || !QRectF(at, box.size()).intersects(shown))
                continue;
            const QString key = fontKey + QString::number(indexes[i]);
            QImage glyph;
            {
                QMutexLocker lock(&cache.mutex);
                if (const QImage* cached = cache.images.object(key))
                    glyph = *cached;
            }
            if (glyph.isNull()) {
                const QImage alpha = raw.alphaMapForGlyph(indexes[i], QRawFont::PixelAntialiasing);
                if (alpha.isNull())
                    continue;
                glyph = ColouredGlyph(alpha, color, hard);
                QMutexLocker lock(&cache.mutex);
                cache.images.insert(key, new QImage(glyph), int(glyph.sizeInBytes() / 1024) + 1);
            }
            m_p.drawImage(at, glyph);
        }
    }
    if (font.underline() || font.strikeOut()) {
        const QFontMetricsF fm(font, m_p.device());
        const double width = textLine.naturalTextWidth();
        const double thickness = std::max(1.0, fm.lineWidth());
        if (font.underline())
            m_p.fillRect(QRectF(baseline.x(), baseline.y() + fm.underlinePos(), width, thickness), color);
        if (font.strikeOut())
            m_p.fillRect(QRectF(baseline.x(), baseline.y() - fm.strikeOutPos(), width, thickness), color);
    }
}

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
    const QRectF shown = area.intersected(ClipBounds());
    if (shown.isEmpty())
        return;

    // Only the tiles that can show are drawn.
    auto index = [](double v, double step, int count) {
        return int(std::clamp(std::floor(v / step), 0.0, double(count)));
    };
    TileGrid grid;
    grid.origin = origin;
    grid.sx = sx;
    grid.sy = sy;
    grid.i0 = index(shown.left() - origin.x(), sx, cols);
    grid.i1 = std::min(cols, index(shown.right() - origin.x(), sx, cols) + 1);
    grid.j0 = index(shown.top() - origin.y(), sy, rows);
    grid.j1 = std::min(rows, index(shown.bottom() - origin.y(), sy, rows) + 1);
    const double visibleTiles = double(grid.i1 - grid.i0) * double(grid.j1 - grid.j0);
    const QRectF visible = m_visible;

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
