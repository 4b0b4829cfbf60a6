#include "platform/PainterDC.h"

// The state, the mapping, paths and clipping, pens and shapes. Hatches,
// text and pictures are in PainterDCHatch.cpp, PainterDCText.cpp and
// PainterDCPictures.cpp.
#include "platform/PainterDC.h"

#include "platform/PainterDCParts.h"
#include "platform/PenRules.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using PainterDCParts::Qc;
using PainterDCParts::RectPath;

namespace {

// Geometry farther than this beyond the visible device area is cut before it
// reaches the painter, so absurd sizes neither overflow nor take long.
constexpr double kGuardMargin = 1024.0;
// Pen widths beyond this look the same on any device (everything near the line is covered).
constexpr double kMaxPenWidth = double(1 << 22);
// QPen refuses wider pens; wider strokes are built as outlines and filled.
constexpr double kMaxQPenWidth = 30000.0;

double SafeScale(double s)
{
    if (!std::isfinite(s) || s <= 0)
        return 1.0;
    return std::clamp(s, 1e-6, 1e9);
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
    if (m_brush.kind == Brush::Solid) {
        FillArea(path, rect, Qc(m_brush.color));
        return;
    }
    FillHatch(path, rect);
}

// QPainter's fillPath, strokePath and fillRect set a pen and a brush and put
// back the old ones. The raster engine takes that for free; a vector engine
// (PDF, printer, preview) writes every change into its output, and a label
// drawn many times over (a merge) pays for it on every shape. There the pen
// and brush are set only when they change, and left for the next shape.
void PainterDC::UsePenAndBrush(const QPen& pen, const QBrush& brush)
{
    if (m_p.pen() != pen)
        m_p.setPen(pen);
    if (m_p.brush() != brush)
        m_p.setBrush(brush);
}

void PainterDC::FillPathWith(const QPainterPath& path, const QBrush& brush)
{
    if (m_rasterEngine) {
        m_p.fillPath(path, brush);
        return;
    }
    UsePenAndBrush(QPen(Qt::NoPen), brush);
    m_p.drawPath(path);
}

void PainterDC::StrokePathWith(const QPainterPath& path, const QPen& pen)
{
    if (m_rasterEngine) {
        m_p.strokePath(path, pen);
        return;
    }
    UsePenAndBrush(pen, QBrush(Qt::NoBrush));
    m_p.drawPath(path);
}

void PainterDC::FillRectWith(const QRectF& rect, const QBrush& brush)
{
    if (m_rasterEngine) {
        m_p.fillRect(rect, brush);
        return;
    }
    UsePenAndBrush(QPen(Qt::NoPen), brush);
    m_p.drawRect(rect);
}

void PainterDC::FillArea(const QPainterPath& path, const std::optional<QRectF>& rect, const QBrush& brush)
{
    if (!rect) {
        FillPathWith(path, brush);
    } else if (m_p.testRenderHint(QPainter::Antialiasing) && *rect == QRectF(rect->toRect())) {
        // Smoothing cannot change a rectangle on whole pixels, but it
        // sends the fill through the rasteriser instead of a plain fill.
        m_p.setRenderHint(QPainter::Antialiasing, false);
        FillRectWith(*rect, brush);
        m_p.setRenderHint(QPainter::Antialiasing, true);
    } else {
        FillRectWith(*rect, brush);
    }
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
            StrokePathWith(path, gapPen);
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);
        StrokePathWith(DashPieces(path, pattern, unit), solid);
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
            FillPathWith(outline(gapPen), gapPen.color());
        FillPathWith(outline(pen), pen.color());
        return;
    }
    if (gaps)
        StrokePathWith(path, gapPen);
    StrokePathWith(path, pen);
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

void PainterDC::Ring(int l, int t, int r, int b, int holeDiameter)
{
    const QRectF rc = DeviceRect(l, t, r, b);
    QPainterPath path;
    path.addEllipse(rc);
    if (holeDiameter > 0) {
        // Wound the other way, so the winding fill and the clip leave it out.
        const double hx = std::min(double(holeDiameter) * UnitX() / 2, rc.width() / 2);
        const double hy = std::min(double(holeDiameter) * UnitY() / 2, rc.height() / 2);
        QPainterPath hole;
        hole.addEllipse(rc.center(), hx, hy);
        path.addPath(hole.toReversed());
    }
    if (m_inPath) {
        m_path.addPath(path);
        return;
    }
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    FillShape(path);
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
