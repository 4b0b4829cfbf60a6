#include "res/PageIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kOutline(70, 45, 20);

// A round brush: a wooden handle from `end` to `neck`, a metal ferrule, then
// bristles that taper to `tip`, the last part wet with `paint`.
void DrawBrush(QPainter& p, QPointF end, QPointF neck, QPointF tip, const QColor& paint)
{
    const QLineF axis(neck, tip);
    const QPointF ferruleEnd = axis.pointAt(0.28);
    p.setPen(QPen(kOutline, 4.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(end, neck);
    p.setPen(QPen(QColor(176, 98, 38), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(end, neck);
    p.setPen(QPen(QColor(90, 90, 100), 4.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(neck, ferruleEnd);
    p.setPen(QPen(QColor(205, 210, 220), 2.8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(neck, ferruleEnd);

    // Bristles: a teardrop around the rest of the axis.
    const QLineF bristles(ferruleEnd, tip);
    QLineF normal = bristles.normalVector();
    normal.setLength(2.3);
    const QPointF side(normal.dx(), normal.dy());
    QPainterPath tuft;
    tuft.moveTo(ferruleEnd + side);
    tuft.cubicTo(bristles.pointAt(0.5) + side * 1.3, bristles.pointAt(0.85) + side * 0.5, tip);
    tuft.cubicTo(bristles.pointAt(0.85) - side * 0.5, bristles.pointAt(0.5) - side * 1.3, ferruleEnd - side);
    tuft.closeSubpath();
    p.setPen(QPen(QColor(40, 30, 20), 0.8));
    p.setBrush(QColor(60, 45, 30));
    p.drawPath(tuft);
    // The wet part of the tip.
    p.save();
    p.setClipPath(tuft);
    p.setPen(Qt::NoPen);
    p.setBrush(paint);
    p.drawEllipse(tip, bristles.length() * 0.5, bristles.length() * 0.5);
    p.restore();
}

void DrawPalette(QPainter& p)
{
    // A kidney-shaped board with a notch on the lower left and a thumb hole.
    QPainterPath board;
    board.addEllipse(QRectF(1.0, 6.0, 29.0, 23.0));
    QPainterPath notch;
    notch.addEllipse(QPointF(2.5, 24.0), 5.0, 4.5);
    QPainterPath hole;
    hole.addEllipse(QPointF(9.5, 19.5), 2.6, 2.2);
    board = board.subtracted(notch).subtracted(hole);

    QLinearGradient wood(0, 6, 30, 29);
    wood.setColorAt(0.0, QColor(240, 200, 130));
    wood.setColorAt(1.0, QColor(196, 140, 70));
    p.setPen(QPen(kOutline, 1.1));
    p.setBrush(wood);
    p.drawPath(board);

    struct Dab {
        QPointF at;
        QColor color;
    };
    const Dab dabs[] = {
        {{8.0, 11.5}, QColor(220, 30, 30)},    {{14.0, 9.5}, QColor(250, 210, 20)},
        {{20.5, 10.5}, QColor(40, 170, 60)},   {{25.0, 15.5}, QColor(30, 80, 220)},
        {{23.0, 22.5}, QColor(255, 255, 255)}, {{16.5, 24.5}, QColor(150, 40, 170)},
    };
    p.setPen(QPen(QColor(0, 0, 0, 110), 0.7));
    for (const Dab& d : dabs) {
        p.setBrush(d.color);
        p.drawEllipse(d.at, 2.6, 2.2);
    }

    DrawBrush(p, QPointF(30.5, 1.5), QPointF(21.0, 12.0), QPointF(12.5, 22.0), QColor(220, 30, 30));
}

void DrawDrippingBrush(QPainter& p)
{
    // Six drips, one per rainbow colour, run down from under the tip.
    const QColor rainbow[] = {QColor(230, 30, 30), QColor(250, 140, 20), QColor(245, 215, 20),
                              QColor(40, 170, 60), QColor(30, 90, 230),  QColor(140, 50, 190)};
    const double lengths[] = {9.0, 14.0, 7.0, 12.0, 16.0, 10.0};
    for (int i = 0; i < 6; ++i) {
        const double x = 8.0 + i * 3.0;
        const double top = 15.0;
        const double bottom = top + lengths[i];
        p.setPen(QPen(rainbow[i], 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, top), QPointF(x, bottom - 1.5));
        p.setPen(QPen(rainbow[i].darker(140), 0.6));
        p.setBrush(rainbow[i]);
        QPainterPath drop;
        drop.moveTo(x, bottom - 4.0);
        drop.cubicTo(x + 2.6, bottom - 1.0, x + 1.8, bottom + 1.6, x, bottom + 1.6);
        drop.cubicTo(x - 1.8, bottom + 1.6, x - 2.6, bottom - 1.0, x, bottom - 4.0);
        p.drawPath(drop);
    }
    // The paint-soaked tip spreads the colours as a band across the bristles.
    DrawBrush(p, QPointF(30.0, 0.5), QPointF(21.0, 7.0), QPointF(15.5, 15.5), QColor(0, 0, 0, 0));
    QLinearGradient band(9, 0, 24, 0);
    for (int i = 0; i < 6; ++i)
        band.setColorAt(i / 5.0, rainbow[i]);
    p.setPen(QPen(QColor(0, 0, 0, 120), 0.6));
    p.setBrush(band);
    p.drawRoundedRect(QRectF(7.0, 13.2, 18.0, 3.2), 1.6, 1.6);
}

void DrawPaintingBrush(QPainter& p)
{
    // A broad blue stroke with a ragged start, ending under the brush.
    QPainterPath stroke;
    stroke.moveTo(1.0, 21.0);
    stroke.cubicTo(6.0, 18.0, 13.0, 18.5, 19.5, 17.5);
    stroke.lineTo(22.0, 23.5);
    stroke.cubicTo(15.0, 25.5, 8.0, 27.5, 2.0, 29.0);
    stroke.lineTo(3.2, 26.5);
    stroke.lineTo(0.8, 25.5);
    stroke.lineTo(2.6, 23.2);
    stroke.closeSubpath();
    QLinearGradient blue(0, 18, 0, 29);
    blue.setColorAt(0.0, QColor(90, 150, 255));
    blue.setColorAt(1.0, QColor(20, 60, 200));
    p.setPen(QPen(QColor(15, 40, 140), 0.8));
    p.setBrush(blue);
    p.drawPath(stroke);
    // Bristle streaks in the wet paint.
    p.setPen(QPen(QColor(170, 205, 255, 170), 0.7));
    p.drawLine(QPointF(5.0, 22.5), QPointF(18.5, 20.0));
    p.drawLine(QPointF(6.0, 25.0), QPointF(19.5, 22.3));

    DrawBrush(p, QPointF(31.0, 1.0), QPointF(26.5, 10.5), QPointF(21.0, 21.0), QColor(30, 80, 220));
}

} // namespace

QImage PageIconImage(int id)
{
    void (*draw)(QPainter&) = nullptr;
    switch (id) {
    case IDI_PALETTE_HOT:
    case IDI_PALETTE:
        draw = DrawPalette;
        break;
    case IDI_FILL_COLOR:
        draw = DrawDrippingBrush;
        break;
    case IDI_INNER_COLOR:
        draw = DrawPaintingBrush;
        break;
    default:
        return QImage();
    }
    QImage img(kPageIconSize, kPageIconSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return img;
}

QIcon PageIcon(int id)
{
    const QImage img = PageIconImage(id);
    if (img.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(img));
}
