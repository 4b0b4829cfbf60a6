#pragma once
// The metafile player's inside, shared by the files that hold its parts: the
// state, mapping and clip (WmfPlayer.cpp), lines and shapes
// (WmfPlayerShapes.cpp), text (WmfPlayerText.cpp), bitmaps and regions
// (WmfPlayerBitmaps.cpp).
#include "pictures/WmfPlayer.h"
#include "pictures/WmfRecords.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace wmf::play {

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
           PictureWorkScope& work);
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
    double FillCost(const QPainterPath& path) const;

    // --- drawing objects (WmfPlayerShapes.cpp) -------------------------------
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
    bool Rop2(COLORREF& c, QPainter::CompositionMode& mode) const;
    bool MakePen(QPen& pen, bool& dashed) const;
    void Stroke(const QPainterPath& path);
    void Fill(const QPainterPath& path, const BrushDef& b);

    // Hatch lines one picture pixel wide with an 8-pixel period, both scaled with
    // the picture, over the background colour when the mode is opaque.
    void HatchFill(const QPainterPath& path, int hatch, COLORREF color);
    void FillStroke(const QPainterPath& path, bool fill, std::int64_t points);

    // --- clipping ------------------------------------------------------------
    // Re-applies the state's clip over the caller's. Path clips are costly to
    // combine, so there may only be so many of them.
    void ApplyClip();
    void IntersectClip(const QRectF& r);
    void ExcludeClip(const QRectF& r);
    void SelectClipRegion(int region);

    // --- primitives (WmfPlayerShapes.cpp) ------------------------------------
    QPolygonF Poly(std::uint32_t first, std::uint32_t count) const;
    Qt::FillRule FillRule() const { return m_s.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

    void ArcLike(const Command& c);

    // --- text (WmfPlayerText.cpp) --------------------------------------------
    // The family to ask for and its cell-to-em ratio, looked up once per font. Each
    // unknown family costs a font-matching pass, so a file may only name so many.
    struct Face {
        QString family;
        double cellRatio = 1.0;
    };
    const Face& FaceFor(int fontIndex);
    QFont MakeFont(double& pixelSize, double& stretchWidth);
    void DrawTextCommand(const Command& c);

    // --- bitmaps and regions (WmfPlayerBitmaps.cpp) ---------------------------
    void DrawBitmap(const Command& c);
    void PatBlt(const QRectF& r, std::uint32_t rop);
    void RegionCommand(const Command& c);

    // --- records ---------------------------------------------------------------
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

} // namespace wmf::play
