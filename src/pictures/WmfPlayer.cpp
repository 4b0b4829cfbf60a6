/*
 * Plays a parsed metafile through a QPainter. Play checks the target, finds or creates the work
 * scope and runs a Player, which walks the command list in order and hands each command to the
 * function of its family. Mapping, object and state commands change m_s, and drawing commands read
 * it, so what they draw depends on the commands before them. Clip changes go into m_s first and
 * then to the painter through ApplyClip, which relies on the two saves Run makes. A limit that is
 * passed ends the play through Stop and leaves what was drawn.
 */
#include "pictures/WmfPlayer.h"

#include "pictures/WmfPlayerParts.h"

#include <QPaintEngine>
#include <QTransform>
#include <optional>

namespace wmf {
namespace {

// Bounds the memory nested SaveDC commands can take, since each saved state may hold a whole clip
// path.
constexpr int kMaxSaveDepth = 1024;
// Caps both the cut-outs one clip may gather and the rectangles taken from a region that becomes
// the clip.
constexpr int kMaxExcludedRects = 256;

} // namespace

namespace play {

// The frame's sides are divisors here, so Play must have refused an empty frame first.
Player::Player(const Document& doc, QSizeF natural, QPainter& painter, const QRectF& target, const PlayLimits& limits,
               PictureWorkScope& work)
    : m_doc(doc), m_p(painter), m_target(target), m_limits(limits), m_work(work)
{
    const QTransform dt = painter.deviceTransform();
    // The determinant is an area factor and its root a length factor: a painter scaled by 2 both
    // ways gives 4, then 2. A degenerate transform falls back to 1.
    m_devScale = std::sqrt(std::fabs(dt.determinant()));
    if (!(m_devScale > 0) || !std::isfinite(m_devScale))
        m_devScale = 1;
    const QRectF& f = doc.frame;
    m_tk = QPointF(target.width() / f.width(), target.height() / f.height());
    m_nk = QPointF(natural.width() > 0 ? target.width() / natural.width() : 1,
                   natural.height() > 0 ? target.height() / natural.height() : 1);
    const double big = std::max(target.width(), target.height());
    // Clamp lets coordinates stray this far outside the target, which keeps wild input finite and
    // moderate. A 200 by 100 target gives a guard of 3264, m_maxPen 816 and m_maxFont 864.
    m_guard = 16 * big + 64;
    m_maxPen = 4 * big + 16;
    m_maxFont = 4 * big + 64;
    // Area is budgeted for each play, while points and fill cost add up in m_work. With the
    // default limits a 100 by 100 target at device scale 2 gets 256 x 10000 x 4 + 16,000,000 =
    // 26,240,000.
    m_areaBudget =
        limits.areaFactor * target.width() * target.height() * m_devScale * m_devScale + limits.areaAllowance;
    const QPaintEngine* engine = painter.paintEngine();
    m_rasterOps = engine && engine->hasFeature(QPaintEngine::RasterOpModes);

    // Window and viewport start with equal extents, so Scale gives 1 and m_tk alone stretches the
    // picture: with a frame 1000 units wide and a target 200 wide, 500 units from the frame's left
    // land 100 from the target's.
    m_s.winOrg = f.topLeft();
    m_s.winExt = QPointF(f.width(), f.height());
    m_s.vpOrg = QPointF(0, 0);
    m_s.vpExt = QPointF(f.width(), f.height());
    m_s.clipRect = target;
}

// Treats the path as straight edges between its elements, curve control points included. A 100 by
// 50 rectangle inside the target at device scale 1 has n = 5, rise and inside 100, length 200 and
// rows 50, so it costs (100 + 5) x 2 + 300 = 510.
double Player::FillCost(const QPainterPath& path) const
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
    // inside / rows is the mean number of edges crossing a row. The tiny floor avoids a division
    // by zero for flat paths and for those outside the target.
    const double rows = std::max(1e-9, std::min(bottom, path.controlPointRect().bottom()) -
                                           std::max(top, path.controlPointRect().top()));
    return (inside * m_devScale + n) * std::max(1.0, inside / rows) + (rise + length) * m_devScale;
}

// Intersecting can only narrow a painter's clip, so the inner save is dropped to get the caller's
// clip back and made anew before the state's clip is set. That restore also undoes render hints
// set since the last save. Past the limit it returns before touching the painter, so the save
// depth stays balanced.
void Player::ApplyClip()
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

void Player::IntersectClip(const QRectF& r)
{
    // A fresh serial tells this clip from the saved ones; RestoreDC compares serials to see
    // whether the painter needs its clip set again.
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

void Player::ExcludeClip(const QRectF& r)
{
    if (m_s.excluded >= kMaxExcludedRects)
        return;
    ++m_s.excluded;
    m_s.clipId = ++m_clipSerial;
    if (m_s.clipIsRect) {
        // A rectangle with a piece cut out needs a path, and the clip stays one until a region
        // selection or a restored state replaces it.
        m_s.clipPath = QPainterPath();
        m_s.clipPath.addRect(m_s.clipRect);
        m_s.clipIsRect = false;
    }
    QPainterPath rp;
    rp.addRect(r);
    m_s.clipPath = m_s.clipPath.subtracted(rp);
    ApplyClip();
}

void Player::SelectClipRegion(int region)
{
    m_s.clipId = ++m_clipSerial;
    m_s.clipIsRect = true;
    // Selecting replaces the clip instead of narrowing it, so it starts over from the whole
    // target; region -1 stops there.
    m_s.clipRect = m_target;
    m_s.excluded = 0;
    if (region >= 0) {
        const RegionDef& reg = m_doc.regions[std::size_t(region)];
        QPainterPath path;
        int n = 0;
        for (const QRect& r : reg.rects) {
            if (++n > kMaxExcludedRects)
                break;
            // QRect::right() is left + width - 1, so adding 1 gives the far edge: a rectangle at 0
            // of width 10 reports 9 and is mapped from 0 to 10.
            path.addRect(MapRect(r.left(), r.top(), r.right() + 1.0, r.bottom() + 1.0));
        }
        QPainterPath t;
        t.addRect(m_target);
        m_s.clipPath = t.intersected(path.simplified());
        m_s.clipIsRect = false;
    }
    ApplyClip();
}

// Window, viewport and map mode: where logical units land.
void Player::MappingRecord(const Command& c)
{
    const auto& a = c.a;
    switch (c.op) {
    case Op::SetWindowOrg:
        m_s.winOrg = QPointF(a[0], a[1]);
        break;
    case Op::SetWindowExt:
        // Scale divides by the window extent, and a zero viewport extent would flatten the
        // picture, so a pair with a zero in it leaves the old extent standing.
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
        // The division is in floating point, so a zero denominator yields infinity or NaN, which
        // the next test rejects. An extent of 1000 scaled by 1/2 becomes 500; one bad axis
        // discards both.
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
        // With three saved states, -1 gives index 2, the newest, and 2 gives index 1, the second
        // saved.
        const std::int64_t target = a[0] < 0 ? depth + a[0] : std::int64_t(a[0]) - 1;
        if (a[0] == 0 || target < 0 || target >= depth)
            break;
        const std::int64_t clipBefore = m_s.clipId;
        m_s = m_saved[std::size_t(target)];
        // Drops the restored state along with those saved after it.
        m_saved.resize(std::size_t(target));
        // Skipping an unchanged clip matters because setting a path again would count towards
        // maxClipChanges.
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
        // Just the index is kept, which makes saved states cheap to copy; a negative one makes
        // CurrentPen return its default.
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
        // An offset is a distance, so it takes the scale factors but no origin: 50 units at a
        // factor of 0.2 move the clip by 10.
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

void Player::Execute(const Command& c)
{
    // A new Op needs a case here as well as in its family's function, where the default ignores
    // unknown ones.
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
        // A Stop raised inside a command takes effect here, before the next one; if it came from
        // the last command, the return value still reports it.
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

} // namespace play

bool Play(const Document& doc, QSizeF naturalSize, QPainter& painter, const QRectF& target, const PlayLimits& limits)
{
    const QRectF t = target.normalized();
    // Having nothing to draw counts as success, because false is kept for plays cut short by a
    // limit.
    if (!painter.isActive() || t.isEmpty() || doc.frame.width() <= 0 || doc.frame.height() <= 0 ||
        !std::isfinite(t.width()) || !std::isfinite(t.height()))
        return true;
    // A play outside any scope gets an allowance of its own.
    std::optional<PictureWorkScope> own;
    // Creating the scope makes it the current one, so the lookup below finds it. It is declared
    // before the player and so outlives it.
    if (!PictureWorkScope::Current())
        own.emplace();
    PictureWorkScope& work = *PictureWorkScope::Current();
    if (work.exhausted)
        return false;
    play::Player player(doc, naturalSize, painter, t, limits, work);
    return player.Run();
}

WmfPicture::WmfPicture(std::shared_ptr<const Document> doc) : m_doc(std::move(doc))
{
    // HIMETRIC has 2540 units to the inch, so a width of 2540 becomes 96 pixels.
    m_natural = QSizeF(m_doc->hmWidth * 96.0 / 2540.0, m_doc->hmHeight * 96.0 / 2540.0);
}

void WmfPicture::Draw(QPainter& painter, const QRectF& target) const
{
    Play(*m_doc, m_natural, painter, target);
}

QSize WmfPicture::PixelSize() const
{
    // Adding half the divisor rounds to the nearest pixel: 1000 units give 97270 / 2540, which is
    // 38.
    return QSize(int((std::int64_t(m_doc->hmWidth) * 96 + 1270) / 2540),
                 int((std::int64_t(m_doc->hmHeight) * 96 + 1270) / 2540));
}

bool LoadWmf(const QByteArray& data, std::shared_ptr<const WmfPicture>& out, const Limits& limits)
{
    // Cleared first, so a failed load leaves out null instead of holding an earlier picture.
    out.reset();
    auto doc = std::make_shared<Document>();
    if (!ParseWmf(data, *doc, limits))
        return false;
    out = std::make_shared<WmfPicture>(std::move(doc));
    return true;
}

} // namespace wmf
