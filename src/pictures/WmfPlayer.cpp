#include "pictures/WmfPlayer.h"

#include "pictures/WmfRecords.h"
#include "platform/FontResolver.h"
#include "platform/PenRules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace wmf {
namespace {

constexpr int kMaxSaveDepth = 1024;
constexpr int kMaxExcludedRects = 256;

struct DcState {
    int mapMode = WMF_MM_ANISOTROPIC;
    QPointF winOrg, winExt{1, 1}, vpOrg, vpExt{1, 1};
    int pen = -1;   // definition index, -1 = the default black pen
    int brush = -1; // -1 = the default white brush
    int font = -1;  // -1 = the default font
    COLORREF bk = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int align = 0;
    int fillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    QPointF cp; // current position, logical units
    // Clip in target coordinates: a rectangle, or a path once it stops being one.
    bool clipIsRect = true;
    QRectF clipRect;
    QPainterPath clipPath;
    int excluded = 0;
    std::int64_t clipId = 0; // changes with every clip change, to spot them on restore
};

class Player {
public:
    Player(const Document& doc, QSizeF natural, QPainter& painter, const QRectF& target, const PlayLimits& limits,
           PictureWorkScope& work)
        : m_doc(doc), m_p(painter), m_target(target), m_limits(limits), m_work(work)
    {
        const QTransform dt = painter.deviceTransform();
        m_devScale = std::sqrt(std::fabs(dt.determinant()));
        if (!(m_devScale > 0) || !std::isfinite(m_devScale))
            m_devScale = 1;
        const QRectF& f = doc.frame;
        m_tk = QPointF(target.width() / f.width(), target.height() / f.height());
        m_nk = QPointF(natural.width() > 0 ? target.width() / natural.width() : 1,
                       natural.height() > 0 ? target.height() / natural.height() : 1);
        const double big = std::max(target.width(), target.height());
        m_guard = 16 * big + 64;
        m_maxPen = 4 * big + 16;
        m_maxFont = 4 * big + 64;
        m_areaBudget =
            limits.areaFactor * target.width() * target.height() * m_devScale * m_devScale + limits.areaAllowance;
        const QPaintEngine* engine = painter.paintEngine();
        m_rasterOps = engine && engine->hasFeature(QPaintEngine::RasterOpModes);

        m_s.winOrg = f.topLeft();
        m_s.winExt = QPointF(f.width(), f.height());
        m_s.vpOrg = QPointF(0, 0);
        m_s.vpExt = QPointF(f.width(), f.height());
        m_s.clipRect = target;
    }

    bool Run();

private:
    // --- mapping -----------------------------------------------------------
    QPointF Scale() const
    {
        const DcState& s = m_s;
        if (s.mapMode == WMF_MM_ANISOTROPIC || s.mapMode == WMF_MM_ISOTROPIC) {
            double sx = s.vpExt.x() / s.winExt.x();
            double sy = s.vpExt.y() / s.winExt.y();
            if (s.mapMode == WMF_MM_ISOTROPIC) {
                const double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            return {sx, sy};
        }
        return {1, 1};
    }
    // Logical units to target units, per axis (signed).
    QPointF Factor() const
    {
        const QPointF s = Scale();
        return {s.x() * m_tk.x(), s.y() * m_tk.y()};
    }
    double Clamp(double v, double lo, double hi) const
    {
        if (!std::isfinite(v))
            return lo;
        return std::clamp(v, lo - m_guard, hi + m_guard);
    }
    QPointF Map(double x, double y) const
    {
        const QPointF s = Scale();
        const double dx = (x - m_s.winOrg.x()) * s.x() + m_s.vpOrg.x();
        const double dy = (y - m_s.winOrg.y()) * s.y() + m_s.vpOrg.y();
        return {Clamp(m_target.left() + dx * m_tk.x(), m_target.left(), m_target.right()),
                Clamp(m_target.top() + dy * m_tk.y(), m_target.top(), m_target.bottom())};
    }
    QPointF Map(QPointF p) const { return Map(p.x(), p.y()); }
    QRectF MapRect(double l, double t, double r, double b) const { return QRectF(Map(l, t), Map(r, b)).normalized(); }

    // --- budgets -------------------------------------------------------------
    void Stop()
    {
        m_stopped = true;
        m_work.exhausted = true;
    }
    bool Spend(std::int64_t points, const QRectF& bounds, double fillCost = 0)
    {
        m_work.points += points;
        m_work.fillCost += fillCost;
        QRectF r = bounds.normalized().intersected(m_target.adjusted(-1, -1, 1, 1));
        if (r.isValid())
            m_area += r.width() * r.height() * m_devScale * m_devScale;
        if (m_work.points > m_limits.maxPoints || m_area > m_areaBudget || m_work.fillCost > m_limits.maxFillCost) {
            Stop();
            return false;
        }
        return true;
    }
    // Work the rasteriser does for a path, roughly: it is driven by the rows
    // each edge crosses inside the target, and slows further as crossings pile
    // up on the same rows (measured with star polygons, whose every edge crosses
    // the picture: 257 points at 800 pixels take seconds, 65535 would take
    // hours); walking the edges outside the target costs their length. Ordinary
    // shapes cost thousands, that star about 4e7.
    double FillCost(const QPainterPath& path) const
    {
        const int n = path.elementCount();
        const double top = m_target.top(), bottom = m_target.bottom();
        double rise = 0, inside = 0, length = 0;
        QPointF prev;
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            if (!e.isMoveTo()) {
                const double y0 = std::min(prev.y(), e.y), y1 = std::max(prev.y(), e.y);
                rise += y1 - y0;
                inside += std::max(0.0, std::min(y1, bottom) - std::max(y0, top));
                length += std::fabs(e.x - prev.x());
            }
            prev = QPointF(e.x, e.y);
        }
        const double rows = std::max(1e-9, std::min(bottom, path.controlPointRect().bottom()) -
                                               std::max(top, path.controlPointRect().top()));
        return (inside * m_devScale + n) * std::max(1.0, inside / rows) + (rise + length) * m_devScale;
    }

    // --- drawing objects -----------------------------------------------------
    PenDef CurrentPen() const
    {
        if (m_s.pen >= 0)
            return m_doc.pens[std::size_t(m_s.pen)];
        return PenDef{PS_SOLID, 0, RGB(0, 0, 0)};
    }
    BrushDef CurrentBrush() const
    {
        if (m_s.brush >= 0)
            return m_doc.brushes[std::size_t(m_s.brush)];
        BrushDef b;
        b.style = BS_SOLID;
        b.color = RGB(255, 255, 255);
        return b;
    }
    // The colour a pen or brush colour becomes under the binary raster operation,
    // and the composition it needs. False: draw nothing.
    bool Rop2(COLORREF& c, QPainter::CompositionMode& mode) const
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

    bool MakePen(QPen& pen, bool& dashed) const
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

    void Stroke(const QPainterPath& path)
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

    void Fill(const QPainterPath& path, const BrushDef& b)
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

    // Hatch lines one picture pixel wide with an 8-pixel period, both scaled with
    // the picture, over the background colour when the mode is opaque.
    void HatchFill(const QPainterPath& path, int hatch, COLORREF color)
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

    void FillStroke(const QPainterPath& path, bool fill, std::int64_t points)
    {
        if (!Spend(points, path.controlPointRect(), FillCost(path) * (fill ? 2 : 1)))
            return;
        m_p.setRenderHint(QPainter::Antialiasing, true);
        if (fill)
            Fill(path, CurrentBrush());
        Stroke(path);
    }

    // --- clipping ------------------------------------------------------------
    // Re-applies the state's clip over the caller's. Path clips are costly to
    // combine, so there may only be so many of them.
    void ApplyClip()
    {
        if (!m_s.clipIsRect && ++m_work.clipChanges > m_limits.maxClipChanges) {
            Stop();
            return;
        }
        m_p.restore();
        m_p.save();
        if (m_s.clipIsRect)
            m_p.setClipRect(m_s.clipRect, Qt::IntersectClip);
        else
            m_p.setClipPath(m_s.clipPath, Qt::IntersectClip);
    }
    void IntersectClip(const QRectF& r)
    {
        m_s.clipId = ++m_clipSerial;
        if (m_s.clipIsRect) {
            m_s.clipRect = m_s.clipRect.intersected(r);
            if (!m_s.clipRect.isValid())
                m_s.clipRect = QRectF(m_target.topLeft(), QSizeF(0, 0));
        } else {
            QPainterPath rp;
            rp.addRect(r);
            m_s.clipPath = m_s.clipPath.intersected(rp);
        }
        ApplyClip();
    }
    void ExcludeClip(const QRectF& r)
    {
        if (m_s.excluded >= kMaxExcludedRects)
            return;
        ++m_s.excluded;
        m_s.clipId = ++m_clipSerial;
        if (m_s.clipIsRect) {
            m_s.clipPath = QPainterPath();
            m_s.clipPath.addRect(m_s.clipRect);
            m_s.clipIsRect = false;
        }
        QPainterPath rp;
        rp.addRect(r);
        m_s.clipPath = m_s.clipPath.subtracted(rp);
        ApplyClip();
    }
    void SelectClipRegion(int region)
    {
        m_s.clipId = ++m_clipSerial;
        m_s.clipIsRect = true;
        m_s.clipRect = m_target;
        m_s.excluded = 0;
        if (region >= 0) {
            const RegionDef& reg = m_doc.regions[std::size_t(region)];
            QPainterPath path;
            int n = 0;
            for (const QRect& r : reg.rects) {
                if (++n > kMaxExcludedRects)
                    break;
                path.addRect(MapRect(r.left(), r.top(), r.right() + 1.0, r.bottom() + 1.0));
            }
            QPainterPath t;
            t.addRect(m_target);
            m_s.clipPath = t.intersected(path.simplified());
            m_s.clipIsRect = false;
        }
        ApplyClip();
    }

    // --- primitives ----------------------------------------------------------
    QPolygonF Poly(std::uint32_t first, std::uint32_t count) const
    {
        QPolygonF poly;
        poly.reserve(qsizetype(count));
        for (std::uint32_t i = 0; i < count; ++i)
            poly.append(Map(m_doc.points[first + i]));
        return poly;
    }
    Qt::FillRule FillRule() const { return m_s.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

    void ArcLike(const Command& c)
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

    // The family to ask for and its cell-to-em ratio, looked up once per font. Each
    // unknown family costs a font-matching pass, so a file may only name so many.
    struct Face {
        QString family;
        double cellRatio = 1.0;
    };
    const Face& FaceFor(int fontIndex)
    {
        constexpr int kMaxFaces = 64;
        auto it = m_faces.find(fontIndex);
        if (it != m_faces.end())
            return it->second;
        QString family = QStringLiteral("Arial");
        if (fontIndex >= 0 && int(m_faces.size()) < kMaxFaces) {
            const QString& face = m_doc.fonts[std::size_t(fontIndex)].face;
            if (!face.isEmpty())
                family = face;
        } else if (fontIndex >= 0) {
            return FaceFor(-1);
        }
        QFont probe(family);
        probe.setPixelSize(1000);
        const QFontMetricsF pm(probe);
        Face f;
        f.family = family;
        const double ratio = (pm.ascent() + pm.descent()) / 1000.0;
        f.cellRatio = ratio > 0.2 && ratio < 5 ? ratio : 1.0;
        return m_faces.emplace(fontIndex, f).first->second;
    }

    QFont MakeFont(double& pixelSize, double& stretchWidth)
    {
        FontDef d;
        if (m_s.font >= 0)
            d = m_doc.fonts[std::size_t(m_s.font)];
        const QPointF f = Factor();
        const Face& face = FaceFor(m_s.font);
        QFont font(face.family);
        double h;
        if (d.height == 0)
            h = 16.0 * m_nk.y() / face.cellRatio; // a 12-point cell at the picture's natural size
        else if (d.height > 0)
            h = std::fabs(d.height * f.y()) / face.cellRatio; // a cell height includes the internal leading
        else
            h = std::fabs(d.height * f.y());
        // Within the picture's reach, and within what the font engine can size.
        h = std::min({h, m_maxFont, FontResolver::kMaxPixelSize / m_devScale});
        pixelSize = h;
        font.setPixelSize(std::max(1, int(std::lround(h))));
        font.setItalic(d.italic);
        font.setUnderline(d.underline);
        font.setStrikeOut(d.strikeOut);
        if (d.weight > 0)
            font.setWeight(QFont::Weight(std::clamp(d.weight, 1, 1000)));
        stretchWidth = d.width ? std::min(std::fabs(d.width * f.x()), m_maxFont) : 0;
        if (stretchWidth > 0) {
            const double avg = QFontMetricsF(font).averageCharWidth();
            if (avg > 0)
                font.setStretch(FontResolver::BoundedStretch(stretchWidth / avg * 100, font.pixelSize() * m_devScale));
        }
        return font;
    }

    void DrawTextCommand(const Command& c)
    {
        const TextDef& t = m_doc.texts[c.first];
        m_work.textChars += t.text.size();
        if (m_work.textChars > m_limits.maxTextChars) {
            Stop();
            return;
        }
        const QPointF f = Factor();
        const bool updateCp = (m_s.align & TA_UPDATECP) != 0;
        const QPointF anchor = updateCp ? Map(m_s.cp) : Map(t.pos.x(), t.pos.y());

        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setRenderHint(QPainter::TextAntialiasing, true);
        if (t.ext && (t.options & (ETO_OPAQUE | ETO_CLIPPED))) {
            const QRectF r = MapRect(t.rect.left(), t.rect.top(), t.rect.left() + double(t.rect.width()),
                                     t.rect.top() + double(t.rect.height()));
            if (t.options & ETO_OPAQUE) {
                Spend(0, r);
                m_p.fillRect(r, ToQColor(m_s.bk));
            }
            if (t.options & ETO_CLIPPED)
                m_p.setClipRect(r, Qt::IntersectClip);
        }
        double pixel = 0, stretch = 0;
        const QFont font = MakeFont(pixel, stretch);
        if (t.text.isEmpty() || pixel * m_devScale < 0.5) {
            m_p.restore();
            return;
        }
        m_p.setFont(font);
        const QFontMetricsF fm(font, m_p.device());
        // Advances: the file's own when it gives them, else the font's.
        std::vector<double> adv;
        double width = 0;
        if (!t.dx.empty()) {
            adv.resize(std::size_t(t.text.size()));
            for (std::size_t i = 0; i < adv.size(); ++i) {
                adv[i] = i < t.dx.size() ? t.dx[i] * std::fabs(f.x()) : fm.horizontalAdvance(t.text[qsizetype(i)]);
                width += adv[i];
            }
        } else {
            width = fm.horizontalAdvance(t.text);
        }
        width = std::min(width, 64 * m_guard);
        double x = 0;
        switch (m_s.align & TA_HMASK) {
        case TA_RIGHT:
            x = -width;
            break;
        case TA_CENTER:
            x = -width / 2;
            break;
        default:
            break;
        }
        double base = fm.ascent();
        switch (m_s.align & TA_VMASK) {
        case TA_BOTTOM:
            base = -fm.descent();
            break;
        case TA_BASELINE:
            base = 0;
            break;
        default:
            break;
        }
        FontDef d;
        if (m_s.font >= 0)
            d = m_doc.fonts[std::size_t(m_s.font)];
        QTransform local = QTransform::fromTranslate(anchor.x(), anchor.y());
        if (d.escapement % 3600)
            local.rotate(-d.escapement / 10.0);
        m_p.setTransform(local, true);
        const QRectF cellRect(x, base - fm.ascent(), width, fm.ascent() + fm.descent());
        if (!Spend(t.text.size(), local.mapRect(cellRect))) {
            m_p.restore();
            return;
        }
        if (m_s.bkMode == OPAQUE)
            m_p.fillRect(cellRect, ToQColor(m_s.bk));
        COLORREF color = m_s.text;
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        if (m_s.rop2 == R2_XORPEN && m_rasterOps)
            mode = QPainter::RasterOp_SourceXorDestination;
        m_p.setCompositionMode(mode);
        m_p.setPen(ToQColor(color));
        // Glyphs stretched wider than the font engine renders are drawn as outlines.
        const bool outlines = FontResolver::DrawAsOutlines(font, m_devScale);
        auto draw = [&](QPointF at, const QString& s) {
            if (outlines)
                FontResolver::FillTextOutlines(m_p, at, font, s, ToQColor(color));
            else
                m_p.drawText(at, s);
        };
        if (adv.empty()) {
            draw(QPointF(x, base), t.text);
        } else {
            // One call per character: only those that can land inside the clip.
            const QRectF clip = m_p.clipBoundingRect();
            const double reach = fm.maxWidth() + fm.height();
            const double lo = clip.left() - reach, hi = clip.right() + reach;
            double cx = x;
            for (qsizetype i = 0; i < t.text.size(); ++i) {
                if (cx >= lo && cx <= hi)
                    draw(QPointF(cx, base), QString(t.text[i]));
                cx += adv[std::size_t(i)];
            }
        }
        m_p.restore();
        if (updateCp && f.x() != 0)
            m_s.cp.rx() += width / std::fabs(f.x()) * (f.x() < 0 ? -1 : 1);
    }

    void DrawBitmap(const Command& c)
    {
        const QImage& img = m_doc.images[c.first];
        QPointF p1 = Map(c.a[0], c.a[1]);
        QPointF p2 = Map(double(c.a[0]) + c.a[2], double(c.a[1]) + c.a[3]);
        double sx = c.a[4], sy = c.a[5], sw = c.a[6], sh = c.a[7];
        // A negative source extent mirrors like a negative destination one.
        if (sw < 0) {
            sx += sw;
            sw = -sw;
            std::swap(p1.rx(), p2.rx());
        }
        if (sh < 0) {
            sy += sh;
            sh = -sh;
            std::swap(p1.ry(), p2.ry());
        }
        if (sw == 0 || sh == 0)
            return;
        // Keep the source inside the bitmap, moving the destination with it.
        const QRectF src(sx, sy, sw, sh);
        const QRectF inside = src.intersected(QRectF(0, 0, img.width(), img.height()));
        if (inside.isEmpty())
            return;
        const double kx = (p2.x() - p1.x()) / sw, ky = (p2.y() - p1.y()) / sh;
        const QPointF q1(p1.x() + (inside.left() - sx) * kx, p1.y() + (inside.top() - sy) * ky);
        const QPointF q2(p1.x() + (inside.right() - sx) * kx, p1.y() + (inside.bottom() - sy) * ky);
        const QRectF dest = QRectF(q1, q2).normalized();
        if (dest.isEmpty() || !Spend(4, dest))
            return;
        const std::uint32_t rop = std::uint32_t(c.a[8]);
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        bool invert = false;
        switch (rop) {
        case ROP_SRCCOPY:
            break;
        case ROP_NOTSRCCOPY:
            invert = true;
            break;
        case ROP_SRCAND:
            mode = m_rasterOps ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_Multiply;
            break;
        case ROP_SRCPAINT:
            if (m_rasterOps)
                mode = QPainter::RasterOp_SourceOrDestination;
            else
                mode = QPainter::CompositionMode_Lighten;
            break;
        case ROP_SRCINVERT:
            if (m_rasterOps)
                mode = QPainter::RasterOp_SourceXorDestination;
            else
                mode = QPainter::CompositionMode_Difference;
            break;
        default:
            if ((rop >> 16) == 0x00 || (rop >> 16) == 0xFF || (rop >> 16) == 0xF0 || (rop >> 16) == 0x55 ||
                (rop >> 16) == 0x5A) {
                // Operations that ignore the source: a pattern blit over the same area.
                PatBlt(dest, rop);
                return;
            }
            break;
        }
        m_p.save();
        m_p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_p.setCompositionMode(mode);
        // Mirrored by the painter and drawn from the source rectangle: no copy of
        // the bitmap unless its pixels must be inverted.
        const bool mirrorX = q2.x() < q1.x(), mirrorY = q2.y() < q1.y();
        if (mirrorX || mirrorY) {
            m_p.translate(dest.center());
            m_p.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
            m_p.translate(-dest.center());
        }
        const QRect part = inside.toAlignedRect();
        if (invert) {
            QImage inverted = img.copy(part);
            inverted.invertPixels();
            m_p.drawImage(dest, inverted);
        } else {
            m_p.drawImage(dest, img, QRectF(part));
        }
        m_p.restore();
    }

    void PatBlt(const QRectF& r, std::uint32_t rop)
    {
        if (r.isEmpty())
            return;
        QPainterPath path;
        path.addRect(r);
        switch (rop >> 16) {
        case 0x00:
            m_p.fillRect(r, Qt::black);
            return;
        case 0xFF:
            m_p.fillRect(r, Qt::white);
            return;
        case 0x55: // invert the destination
        case 0x5A: // pattern xor destination
            if (m_rasterOps) {
                m_p.save();
                m_p.setCompositionMode(rop >> 16 == 0x55 ? QPainter::RasterOp_NotDestination
                                                         : QPainter::RasterOp_SourceXorDestination);
                m_p.fillRect(r, rop >> 16 == 0x55 ? QColor(Qt::white) : ToQColor(CurrentBrush().color));
                m_p.restore();
            }
            return;
        default: {
            m_p.setRenderHint(QPainter::Antialiasing, false);
            Fill(path, CurrentBrush());
            return;
        }
        }
    }

    void RegionCommand(const Command& c)
    {
        const RegionDef& reg = m_doc.regions[std::size_t(c.a[0])];
        QPainterPath path;
        int n = 0;
        for (const QRect& r : reg.rects) {
            if (++n > 4096)
                break;
            path.addRect(MapRect(r.left(), r.top(), r.right() + 1.0, r.bottom() + 1.0));
        }
        path.setFillRule(Qt::WindingFill);
        if (!Spend(4 * n, path.controlPointRect(), FillCost(path)))
            return;
        m_p.setRenderHint(QPainter::Antialiasing, false);
        switch (c.op) {
        case Op::FillRegion:
            Fill(path, m_doc.brushes[std::size_t(c.a[1])]);
            break;
        case Op::PaintRegion:
            Fill(path, CurrentBrush());
            break;
        case Op::FrameRegion: {
            const BrushDef& b = m_doc.brushes[std::size_t(c.a[1])];
            QPen pen(ToQColor(b.color));
            pen.setWidthF(std::clamp(std::fabs(c.a[2] * Factor().x()), 0.0, m_maxPen));
            m_p.strokePath(path, pen);
            break;
        }
        default:
            if (m_rasterOps) {
                m_p.save();
                m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
                m_p.fillPath(path, Qt::white);
                m_p.restore();
            }
            break;
        }
    }

    // One record, handed to the function of its family.
    void Execute(const Command& c);
    void MappingRecord(const Command& c);
    void StateRecord(const Command& c);
    void ObjectRecord(const Command& c);
    void ShapeRecord(const Command& c);
    void ClipRecord(const Command& c);
    void BitmapRecord(const Command& c);

    const Document& m_doc;
    QPainter& m_p;
    QRectF m_target;
    const PlayLimits& m_limits;
    PictureWorkScope& m_work;
    DcState m_s;
    std::vector<DcState> m_saved;
    std::map<int, Face> m_faces;
    QPointF m_tk, m_nk;
    double m_devScale = 1;
    double m_guard = 0, m_maxPen = 0, m_maxFont = 0;
    double m_area = 0, m_areaBudget = 0;
    std::int64_t m_clipSerial = 0;
    bool m_rasterOps = false;
    bool m_stopped = false;
};

// Window, viewport and map mode: where logical units land.
void Player::MappingRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::SetWindowOrg:
        m_s.winOrg = QPointF(a[0], a[1]);
        break;
    case Op::SetWindowExt:
        if (a[0] != 0 && a[1] != 0)
            m_s.winExt = QPointF(a[0], a[1]);
        break;
    case Op::SetViewportOrg:
        m_s.vpOrg = QPointF(a[0], a[1]);
        break;
    case Op::SetViewportExt:
        if (a[0] != 0 && a[1] != 0)
            m_s.vpExt = QPointF(a[0], a[1]);
        break;
    case Op::OffsetWindowOrg:
        m_s.winOrg += QPointF(a[0], a[1]);
        break;
    case Op::OffsetViewportOrg:
        m_s.vpOrg += QPointF(a[0], a[1]);
        break;
    case Op::ScaleWindowExt:
    case Op::ScaleViewportExt: {
        QPointF& e = c.op == Op::ScaleWindowExt ? m_s.winExt : m_s.vpExt;
        const QPointF n(e.x() * a[0] / a[1], e.y() * a[2] / a[3]);
        if (n.x() != 0 && n.y() != 0 && std::isfinite(n.x()) && std::isfinite(n.y()))
            e = n;
        break;
    }
    case Op::SetMapMode:
        if (a[0] >= WMF_MM_TEXT && a[0] <= WMF_MM_ANISOTROPIC)
            m_s.mapMode = a[0];
        break;
    default:
        break;
    }
}

// The rest of the drawing state: saved states, colours, modes, the current position.
void Player::StateRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::SaveDC:
        if (m_saved.size() < std::size_t(kMaxSaveDepth))
            m_saved.push_back(m_s);
        break;
    case Op::RestoreDC: {
        // Negative: that many levels back; positive: the state saved as that number.
        const std::int64_t depth = std::int64_t(m_saved.size());
        const std::int64_t target = a[0] < 0 ? depth + a[0] : std::int64_t(a[0]) - 1;
        if (a[0] == 0 || target < 0 || target >= depth)
            break;
        const std::int64_t clipBefore = m_s.clipId;
        m_s = m_saved[std::size_t(target)];
        m_saved.resize(std::size_t(target));
        if (m_s.clipId != clipBefore)
            ApplyClip();
        break;
    }
    case Op::SetBkColor:
        m_s.bk = COLORREF(a[0]);
        break;
    case Op::SetTextColor:
        m_s.text = COLORREF(a[0]);
        break;
    case Op::SetBkMode:
        if (a[0] == TRANSPARENT || a[0] == OPAQUE)
            m_s.bkMode = a[0];
        break;
    case Op::SetTextAlign:
        m_s.align = a[0];
        break;
    case Op::SetPolyFillMode:
        if (a[0] == ALTERNATE || a[0] == WINDING)
            m_s.fillMode = a[0];
        break;
    case Op::SetRop2:
        if (a[0] >= R2_BLACK && a[0] <= R2_WHITE)
            m_s.rop2 = a[0];
        break;
    case Op::MoveTo:
        m_s.cp = QPointF(a[0], a[1]);
        break;
    default:
        break;
    }
}

// Pens, brushes and fonts: the state names the definition in use.
void Player::ObjectRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::SelectPen:
        m_s.pen = a[0];
        break;
    case Op::SelectBrush:
        m_s.brush = a[0];
        break;
    case Op::SelectFont:
        m_s.font = a[0];
        break;
    default:
        break;
    }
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

// The clip: a region selected, rectangles intersected or cut out, an offset.
void Player::ClipRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::SelectClipRegion:
        SelectClipRegion(a[0]);
        break;
    case Op::IntersectClip:
        IntersectClip(MapRect(a[0], a[1], a[2], a[3]));
        break;
    case Op::ExcludeClip:
        ExcludeClip(MapRect(a[0], a[1], a[2], a[3]));
        break;
    case Op::OffsetClip: {
        const QPointF f = Factor();
        const QPointF d(a[0] * f.x(), a[1] * f.y());
        m_s.clipId = ++m_clipSerial;
        if (m_s.clipIsRect)
            m_s.clipRect.translate(d);
        else
            m_s.clipPath.translate(d);
        ApplyClip();
        break;
    }
    default:
        break;
    }
}

// Bitmaps and pattern blits.
void Player::BitmapRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::Bitmap:
        DrawBitmap(c);
        break;
    case Op::PatBlt: {
        const QRectF r = MapRect(a[0], a[1], double(a[0]) + a[2], double(a[1]) + a[3]);
        if (Spend(4, r))
            PatBlt(r, std::uint32_t(a[4]));
        break;
    }
    default:
        break;
    }
}

void Player::Execute(const Command& c)
{
    switch (c.op) {
    case Op::SetWindowOrg:
    case Op::SetWindowExt:
    case Op::SetViewportOrg:
    case Op::SetViewportExt:
    case Op::OffsetWindowOrg:
    case Op::OffsetViewportOrg:
    case Op::ScaleWindowExt:
    case Op::ScaleViewportExt:
    case Op::SetMapMode:
        MappingRecord(c);
        break;
    case Op::SaveDC:
    case Op::RestoreDC:
    case Op::SetBkColor:
    case Op::SetTextColor:
    case Op::SetBkMode:
    case Op::SetTextAlign:
    case Op::SetPolyFillMode:
    case Op::SetRop2:
    case Op::MoveTo:
        StateRecord(c);
        break;
    case Op::SelectPen:
    case Op::SelectBrush:
    case Op::SelectFont:
        ObjectRecord(c);
        break;
    case Op::LineTo:
    case Op::SetPixel:
    case Op::Polygon:
    case Op::Polyline:
    case Op::PolyPolygon:
    case Op::Rectangle:
    case Op::Ellipse:
    case Op::RoundRect:
    case Op::Arc:
    case Op::Chord:
    case Op::Pie:
        ShapeRecord(c);
        break;
    case Op::SelectClipRegion:
    case Op::IntersectClip:
    case Op::ExcludeClip:
    case Op::OffsetClip:
        ClipRecord(c);
        break;
    case Op::Text:
        DrawTextCommand(c);
        break;
    case Op::Bitmap:
    case Op::PatBlt:
        BitmapRecord(c);
        break;
    case Op::FillRegion:
    case Op::FrameRegion:
    case Op::PaintRegion:
    case Op::InvertRegion:
        RegionCommand(c);
        break;
    }
}

bool Player::Run()
{
    m_p.save(); // the caller's state, restored at the end
    m_p.save(); // ours, replaced whenever the clip changes
    m_p.setClipRect(m_target, Qt::IntersectClip);
    for (const Command& c : m_doc.commands) {
        if (m_stopped || ++m_work.commands > m_limits.maxCommands) {
            Stop();
            break;
        }
        Execute(c);
    }
    m_p.restore();
    m_p.restore();
    return !m_stopped;
}

} // namespace

bool Play(const Document& doc, QSizeF naturalSize, QPainter& painter, const QRectF& target, const PlayLimits& limits)
{
    const QRectF t = target.normalized();
    if (!painter.isActive() || t.isEmpty() || doc.frame.width() <= 0 || doc.frame.height() <= 0 ||
        !std::isfinite(t.width()) || !std::isfinite(t.height()))
        return true;
    // A play outside any scope gets an allowance of its own.
    std::optional<PictureWorkScope> own;
    if (!PictureWorkScope::Current())
        own.emplace();
    PictureWorkScope& work = *PictureWorkScope::Current();
    if (work.exhausted)
        return false;
    Player player(doc, naturalSize, painter, t, limits, work);
    return player.Run();
}

WmfPicture::WmfPicture(std::shared_ptr<const Document> doc) : m_doc(std::move(doc))
{
    m_natural = QSizeF(m_doc->hmWidth * 96.0 / 2540.0, m_doc->hmHeight * 96.0 / 2540.0);
}

void WmfPicture::Draw(QPainter& painter, const QRectF& target) const
{
    Play(*m_doc, m_natural, painter, target);
}

QSize WmfPicture::PixelSize() const
{
    return QSize(int((std::int64_t(m_doc->hmWidth) * 96 + 1270) / 2540),
                 int((std::int64_t(m_doc->hmHeight) * 96 + 1270) / 2540));
}

bool LoadWmf(const QByteArray& data, std::shared_ptr<const WmfPicture>& out, const Limits& limits)
{
    out.reset();
    auto doc = std::make_shared<Document>();
    if (!ParseWmf(data, *doc, limits))
        return false;
    out = std::make_shared<WmfPicture>(std::move(doc));
    return true;
}

} // namespace wmf
