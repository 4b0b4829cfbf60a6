// The metafile player: pens, brushes, hatches, lines and shapes.
#include "pictures/WmfPlayerParts.h"

#include "platform/PenRules.h"

#include <QPen>
#include <numbers>

namespace wmf::play {

bool Player::Rop2(COLORREF& c, QPainter::CompositionMode& mode) const
{
    mode = QPainter::CompositionMode_SourceOver;
    switch (m_s.rop2) {
    case R2_NOP:
        return false;
    case R2_BLACK:
        c = RGB(0, 0, 0);
        return true;
    case R2_WHITE:
        c = RGB(255, 255, 255);
        return true;
    case R2_NOTCOPYPEN:
        c = ~c & 0x00FFFFFF;
        return true;
    case R2_XORPEN:
        if (m_rasterOps)
            mode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case R2_NOT:
        if (!m_rasterOps)
            return false;
        mode = QPainter::RasterOp_NotDestination;
        return true;
    case R2_MASKPEN:
        mode = m_rasterOps ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_Multiply;
        return true;
    case R2_MERGEPEN:
        if (m_rasterOps)
            mode = QPainter::RasterOp_SourceOrDestination;
        return true;
    default:
        return true;
    }
}

bool Player::MakePen(QPen& pen, bool& dashed) const
{
    const PenDef d = CurrentPen();
    const int style = d.style & PS_STYLE_MASK;
    dashed = false;
    if (style == PS_NULL)
        return false;
    const double w = std::min(std::fabs(d.width * Factor().x()), m_maxPen);
    const bool cosmetic = d.width <= 0 || PenRules::IsHairline(w * m_devScale);
    pen = QPen(ToQColor(d.color));
    pen.setWidthF(cosmetic ? 0.0 : w);
    pen.setCosmetic(cosmetic);
    // Dashes only exist on one-pixel pens; wider styled pens draw solid. The
    // dash lengths are the label's own, in pixels of the picture at 96 dpi,
    // so they grow with the picture as its hatches do.
    if (cosmetic && PenRules::IsDashed(style)) {
        pen.setDashPattern(PenRules::DashPattern(style, std::min(m_nk.x(), m_nk.y()) * m_devScale, 0, 0));
        dashed = true;
    }
    switch (d.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case PS_ENDCAP_FLAT:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (d.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case PS_JOIN_MITER:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return true;
}

void Player::Stroke(const QPainterPath& path)
{
    QPen pen;
    bool dashed = false;
    if (!MakePen(pen, dashed))
        return;
    if (!pen.isCosmetic()) {
        // No wider than can show, and never cancelled out on a closed figure.
        pen.setWidthF(PenRules::VisibleStrokeWidth(pen.widthF(), m_p.clipBoundingRect(), path.controlPointRect()));
        PenRules::CoverWideClosedStroke(pen, path);
    }
    COLORREF c = FromQColor(pen.color());
    QPainter::CompositionMode mode;
    if (!Rop2(c, mode))
        return;
    m_p.setCompositionMode(mode);
    m_p.setBrush(Qt::NoBrush);
    if (dashed && m_s.bkMode == OPAQUE) {
        // The background colour fills the gaps between dashes.
        QPen gap = pen;
        gap.setStyle(Qt::SolidLine);
        gap.setColor(ToQColor(m_s.bk));
        m_p.strokePath(path, gap);
    }
    pen.setColor(ToQColor(c));
    m_p.strokePath(path, pen);
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Player::Fill(const QPainterPath& path, const BrushDef& b)
{
    if (b.style == BS_NULL)
        return;
    COLORREF c = b.color;
    QPainter::CompositionMode mode;
    if (!Rop2(c, mode))
        return;
    m_p.setCompositionMode(mode);
    if (b.style == BS_HATCHED && b.hatch >= HS_HORIZONTAL && b.hatch <= HS_DIAGCROSS) {
        HatchFill(path, b.hatch, c);
    } else if (b.style == BS_DIBPATTERN && !b.pattern.isNull()) {
        QBrush brush(b.pattern);
        // The pattern scales with the picture and starts at its corner.
        brush.setTransform(QTransform::fromScale(m_nk.x(), m_nk.y()) *
                           QTransform::fromTranslate(m_target.left(), m_target.top()));
        m_p.fillPath(path, brush);
    } else {
        m_p.fillPath(path, ToQColor(c));
    }
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Player::HatchFill(const QPainterPath& path, int hatch, COLORREF color)
{
    m_p.save();
    m_p.setClipPath(path, Qt::IntersectClip);
    if (m_s.bkMode == OPAQUE)
        m_p.fillPath(path, ToQColor(m_s.bk));
    const double minPeriod = 2.0 / m_devScale;
    const double px = std::max(8.0 * m_nk.x(), minPeriod);
    const double py = std::max(8.0 * m_nk.y(), minPeriod);
    const QRectF box = path.boundingRect().intersected(m_target.adjusted(-1, -1, 1, 1));
    if (box.isValid()) {
        QPen pen(ToQColor(color));
        const double w = std::min(m_nk.x(), m_nk.y());
        if (w * m_devScale < 1.5) {
            pen.setWidthF(0);
            pen.setCosmetic(true);
        } else {
            pen.setWidthF(w);
        }
        pen.setCapStyle(Qt::FlatCap);
        m_p.setPen(pen);
        m_p.setRenderHint(QPainter::Antialiasing, false); // crisp lines, like the system's hatches
        const double x0 = m_target.left(), y0 = m_target.top();
        QVector<QLineF> lines;
        auto flush = [&] {
            m_p.drawLines(lines);
            lines.clear();
        };
        if (hatch == HS_HORIZONTAL || hatch == HS_CROSS) {
            for (double y = y0 + std::ceil((box.top() - y0) / py) * py; y <= box.bottom(); y += py) {
                lines.append(QLineF(box.left(), y, box.right(), y));
                if (lines.size() > 4096)
                    flush();
            }
        }
        if (hatch == HS_VERTICAL || hatch == HS_CROSS) {
            for (double x = x0 + std::ceil((box.left() - x0) / px) * px; x <= box.right(); x += px) {
                lines.append(QLineF(x, box.top(), x, box.bottom()));
                if (lines.size() > 4096)
                    flush();
            }
        }
        if (hatch == HS_FDIAGONAL || hatch == HS_BDIAGONAL || hatch == HS_DIAGCROSS) {
            // In picture pixels (u, v): "\" lines are u - v = 8k, "/" lines are u + v = 8k.
            const double u0 = (box.left() - x0) / m_nk.x(), u1 = (box.right() - x0) / m_nk.x();
            const double v0 = (box.top() - y0) / m_nk.y(), v1 = (box.bottom() - y0) / m_nk.y();
            const double step = std::max(8.0, minPeriod / std::min(m_nk.x(), m_nk.y()));
            auto toTarget = [&](double u, double v) { return QPointF(x0 + u * m_nk.x(), y0 + v * m_nk.y()); };
            if (hatch == HS_FDIAGONAL || hatch == HS_DIAGCROSS) {
                for (double k = std::floor((u0 - v1) / step) * step; k <= u1 - v0; k += step) {
                    lines.append(QLineF(toTarget(k + v0, v0), toTarget(k + v1, v1)));
                    if (lines.size() > 4096)
                        flush();
                }
            }
            if (hatch == HS_BDIAGONAL || hatch == HS_DIAGCROSS) {
                for (double k = std::floor((u0 + v0) / step) * step; k <= u1 + v1; k += step) {
                    lines.append(QLineF(toTarget(k - v0, v0), toTarget(k - v1, v1)));
                    if (lines.size() > 4096)
                        flush();
                }
            }
        }
        flush();
    }
    m_p.restore();
}

void Player::FillStroke(const QPainterPath& path, bool fill, std::int64_t points)
{
    if (!Spend(points, path.controlPointRect(), FillCost(path) * (fill ? 2 : 1)))
        return;
    m_p.setRenderHint(QPainter::Antialiasing, true);
    if (fill)
        Fill(path, CurrentBrush());
    Stroke(path);
}

QPolygonF Player::Poly(std::uint32_t first, std::uint32_t count) const
{
    QPolygonF poly;
    poly.reserve(qsizetype(count));
    for (std::uint32_t i = 0; i < count; ++i)
        poly.append(Map(m_doc.points[first + i]));
    return poly;
}

void Player::ArcLike(const Command& c)
{
    const QRectF r = MapRect(c.a[0], c.a[1], c.a[2], c.a[3]);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QPointF ctr = r.center();
    const QPointF s = Map(c.a[4], c.a[5]);
    const QPointF e = Map(c.a[6], c.a[7]);
    const double rx = r.width() / 2, ry = r.height() / 2;
    // The radials meet the ellipse at these parametric angles (counter-clockwise on
    // screen, as the arcs run).
    auto angle = [&](QPointF p) {
        return std::atan2(-(p.y() - ctr.y()) / ry, (p.x() - ctr.x()) / rx) * 180.0 / std::numbers::pi;
    };
    const double a0 = angle(s);
    double sweep = angle(e) - a0;
    while (sweep <= 0)
        sweep += 360;
    if (s == e || !std::isfinite(sweep))
        sweep = 360;
    QPainterPath path;
    if (c.op == Op::Pie) {
        path.moveTo(ctr);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (c.op == Op::Chord)
            path.closeSubpath();
    }
    FillStroke(path, c.op != Op::Arc, 4);
}

// Lines and shapes, filled with the brush and outlined with the pen.
void Player::ShapeRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::LineTo: {
        QPainterPath path;
        path.moveTo(Map(m_s.cp));
        path.lineTo(Map(a[0], a[1]));
        m_s.cp = QPointF(a[0], a[1]);
        FillStroke(path, false, 2);
        break;
    }
    case Op::SetPixel: {
        const QPointF p = Map(a[0], a[1]);
        const QPointF f = Factor();
        const QRectF r(
            p, QSizeF(std::max(std::fabs(f.x()), 1.0 / m_devScale), std::max(std::fabs(f.y()), 1.0 / m_devScale)));
        if (Spend(1, r))
            m_p.fillRect(r, ToQColor(COLORREF(a[2])));
        break;
    }
    case Op::Polygon:
    case Op::Polyline: {
        if (c.count < 2)
            break;
        QPainterPath path;
        path.setFillRule(FillRule());
        const QPolygonF poly = Poly(c.first, c.count);
        path.addPolygon(poly);
        if (c.op == Op::Polygon)
            path.closeSubpath();
        FillStroke(path, c.op == Op::Polygon, c.count);
        break;
    }
    case Op::PolyPolygon: {
        QPainterPath path;
        path.setFillRule(FillRule());
        std::uint32_t at = c.first;
        for (std::uint32_t k = 0; k < c.count2; ++k) {
            const std::uint32_t n = std::uint32_t(m_doc.polyCounts[c.first2 + k]);
            if (n >= 2) {
                path.addPolygon(Poly(at, n));
                path.closeSubpath();
            }
            at += n;
        }
        FillStroke(path, true, c.count);
        break;
    }
    case Op::Rectangle:
    case Op::Ellipse:
    case Op::RoundRect: {
        const QRectF r = MapRect(a[0], a[1], a[2], a[3]);
        QPainterPath path;
        if (c.op == Op::Rectangle) {
            path.addRect(r);
        } else if (c.op == Op::Ellipse) {
            path.addEllipse(r);
        } else {
            const QPointF f = Factor();
            const double rx = std::min(std::fabs(a[4] * f.x()) / 2, r.width() / 2);
            const double ry = std::min(std::fabs(a[5] * f.y()) / 2, r.height() / 2);
            path.addRoundedRect(r, rx, ry);
        }
        FillStroke(path, true, 4);
        break;
    }
    case Op::Arc:
    case Op::Chord:
    case Op::Pie:
        ArcLike(c);
        break;
    default:
        break;
    }
}

} // namespace wmf::play
