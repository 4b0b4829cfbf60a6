// The metafile player: bitmaps, pattern blits and regions.
#include "pictures/WmfPlayerParts.h"

namespace wmf::play {

// Mirroring is carried by the order of the corner points: p1 and p2, then q1 and q2, may run
// backwards, and only dest is normalised. A flip in the source and one in the mapping therefore
// cancel out.
void Player::DrawBitmap(const Command& c)
{
    const QImage& img = m_doc.images[c.first];
    QPointF p1 = Map(c.a[0], c.a[1]);
    // Summed as doubles, since position plus size could overflow 32 bits.
    QPointF p2 = Map(double(c.a[0]) + c.a[2], double(c.a[1]) + c.a[3]);
    double sx = c.a[4], sy = c.a[5], sw = c.a[6], sh = c.a[7];
    // A negative source extent mirrors like a negative destination one.
    if (sw < 0) {
        // A start of 10 with a width of -4 becomes a start of 6 with a width of 4, and the
        // destination's ends trade places.
        sx += sw;
        sw = -sw;
        std::swap(p1.rx(), p2.rx());
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
        std::swap(p1.ry(), p2.ry());
    }
    // Both are divisors below.
    if (sw == 0 || sh == 0)
        return;
    // Keep the source inside the bitmap, moving the destination with it.
    const QRectF src(sx, sy, sw, sh);
    const QRectF inside = src.intersected(QRectF(0, 0, img.width(), img.height()));
    if (inside.isEmpty())
        return;
    // Destination units per source pixel, negative when mirrored. Source -10 to 90 of a bitmap 50
    // wide, drawn to 0 to 200, gives kx = 2; the part inside, 0 to 50, then lands on 20 to 120.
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
        // Without raster operations the blend modes stand in. For pure black and white sources
        // they match: multiplying by white keeps the destination and by black clears it.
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
        // Codes not handled here or above are drawn as a plain copy.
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
        // Flipping about the centre keeps dest in place: with dest from 20 to 120, the centre is
        // 70 and x = 20 swaps with 120.
        m_p.translate(dest.center());
        m_p.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        m_p.translate(-dest.center());
    }
    // The source numbers are whole, so aligning loses nothing.
    const QRect part = inside.toAlignedRect();
    if (invert) {
        // Copies just the part in use, and leaves the shared document's image untouched.
        QImage inverted = img.copy(part);
        inverted.invertPixels();
        m_p.drawImage(dest, inverted);
    } else {
        m_p.drawImage(dest, img, QRectF(part));
    }
    m_p.restore();
}

// Both callers charge the area with Spend beforehand, so a new caller must do so too.
void Player::PatBlt(const QRectF& r, std::uint32_t rop)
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
        // These depend on the pixels already there, so an engine without raster operations draws
        // nothing.
        if (m_rasterOps) {
            m_p.save();
            m_p.setCompositionMode(rop >> 16 == 0x55 ? QPainter::RasterOp_NotDestination
                                                     : QPainter::RasterOp_SourceXorDestination);
            // NotDestination ignores the source colour, so white is only a filler; the XOR uses
            // the brush's plain colour, without hatch or pattern.
            m_p.fillRect(r, rop >> 16 == 0x55 ? QColor(Qt::white) : ToQColor(CurrentBrush().color));
            m_p.restore();
        }
        return;
    default: {
        // Smoothed edges would let the background show through between adjoining blits.
        m_p.setRenderHint(QPainter::Antialiasing, false);
        Fill(path, CurrentBrush());
        return;
    }
    }
}

void Player::RegionCommand(const Command& c)
{
    const RegionDef& reg = m_doc.regions[std::size_t(c.a[0])];
    QPainterPath path;
    int n = 0;
    for (const QRect& r : reg.rects) {
        if (++n > 4096)
            break;
        path.addRect(MapRect(r.left(), r.top(), r.right() + 1.0, r.bottom() + 1.0));
    }
    // Where rectangles overlap, the odd-even rule would leave holes.
    path.setFillRule(Qt::WindingFill);
    // The whole region is charged before anything is drawn, so one that passes a limit leaves no
    // partial output.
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
        // The width is a distance, so its sign is dropped: 5 units at a factor of -0.2 give a pen
        // 1 wide.
        pen.setWidthF(std::clamp(std::fabs(c.a[2] * Factor().x()), 0.0, m_maxPen));
        m_p.strokePath(path, pen);
        break;
    }
    // InvertRegion ends up here.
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

} // namespace wmf::play
