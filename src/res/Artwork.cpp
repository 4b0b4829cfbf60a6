#include "res/Artwork.h"

#include "res/Commands.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QtMath>
#include <cmath>
#include <functional>
#include <mutex>

static void InitArtworkResources()
{
    Q_INIT_RESOURCE(Artwork);
}

namespace {

const QColor kOutline(48, 48, 56);

using Painter = std::function<void(QPainter&)>;

// A strip of cells of w x h, each drawn by one painter (null: an empty cell).
QImage Strip(int w, int h, const std::vector<Painter>& cells)
{
    // Drawn antialiased straight onto transparency: the edges keep their alpha.
    QImage argb(w * int(cells.size()), h, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i])
            continue;
        p.save();
        p.translate(double(i) * w, 0);
        p.setClipRect(QRectF(0, 0, w, h));
        cells[i](p);
        p.restore();
    }
    p.end();
    return argb;
}

// A sheet of paper with a folded top-right corner and a few text lines.
void DrawPage(QPainter& p, const QRectF& r, bool lines)
{
    const double fold = r.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(205, 205, 212));
    p.drawPath(corner);
    if (lines) {
        p.setPen(QPen(QColor(120, 130, 150), 1.0));
        for (double y = r.top() + fold + 3; y < r.bottom() - 2; y += 3.0)
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

// A magnifying glass: lens centred on c with radius rad, handle towards the lower right.
void DrawMagnifier(QPainter& p, QPointF c, double rad, double handle)
{
    const QPointF dir(0.7071, 0.7071);
    const QPointF h0 = c + dir * rad;
    const QPointF h1 = h0 + dir * handle;
    p.setPen(QPen(QColor(90, 55, 25), 4.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(h0 + dir * 1.5, h1);
    QRadialGradient glass(c - QPointF(rad * 0.35, rad * 0.35), rad * 1.4);
    glass.setColorAt(0.0, QColor(235, 245, 255, 235));
    glass.setColorAt(1.0, QColor(150, 190, 235, 235));
    p.setPen(QPen(kOutline, 1.8));
    p.setBrush(glass);
    p.drawEllipse(c, rad, rad);
}

void DrawPlus(QPainter& p, QPointF c, double arm, bool vertical)
{
    p.setPen(QPen(QColor(20, 40, 120), 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    if (vertical)
        p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
}

void DrawPrintPreview(QPainter& p)
{
    DrawPage(p, QRectF(4.5, 2.5, 17, 24), true);
    DrawMagnifier(p, QPointF(19, 19), 6.0, 6.5);
}

void DrawRefresh(QPainter& p)
{
    const QPointF c(16, 16);
    const double r = 9.0;
    const QColor blue(28, 100, 196);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(blue, 3.4, Qt::SolidLine, Qt::FlatCap));
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Two arcs, each ending in an arrow head that points clockwise.
    p.drawArc(box, 30 * 16, 125 * 16);
    p.drawArc(box, 210 * 16, 125 * 16);
    auto head = [&](double deg) {
        const double a = qDegreesToRadians(deg);
        const QPointF tip = c + QPointF(std::cos(a), -std::sin(a)) * r;
        // Tangent in the clockwise direction.
        const QPointF t(std::sin(a), std::cos(a));
        const QPointF n(std::cos(a), -std::sin(a));
        QPainterPath tri;
        tri.moveTo(tip + t * 4.5);
        tri.lineTo(tip - t * 1.5 + n * 4.5);
        tri.lineTo(tip - t * 1.5 - n * 4.5);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPath(tri);
    };
    head(30);
    head(210);
}

void DrawNew(QPainter& p)
{
    DrawPage(p, QRectF(6.5, 4.5, 18, 24), false);
    // A small spark: something new.
    QPainterPath star;
    const QPointF c(24, 8);
    for (int i = 0; i < 8; ++i) {
        const double a = qDegreesToRadians(45.0 * i - 90);
        const double rr = (i % 2) ? 2.2 : 6.0;
        const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * rr;
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(160, 110, 0), 0.8));
    p.setBrush(QColor(255, 205, 40));
    p.drawPath(star);
}

void DrawOpen(QPainter& p)
{
    QPainterPath back;
    back.moveTo(3.5, 8.5);
    back.lineTo(11.5, 8.5);
    back.lineTo(13.5, 11.0);
    back.lineTo(25.5, 11.0);
    back.lineTo(25.5, 26.5);
    back.lineTo(3.5, 26.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(120, 80, 10), 1.0));
    p.setBrush(QColor(214, 160, 40));
    p.drawPath(back);
    // A sheet sticking out of the folder.
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 6.5, 14, 12));
    QPainterPath front;
    front.moveTo(7.5, 15.5);
    front.lineTo(30.0, 15.5);
    front.lineTo(25.5, 26.5);
    front.lineTo(3.5, 26.5);
    front.closeSubpath();
    QLinearGradient g(0, 15, 0, 27);
    g.setColorAt(0, QColor(255, 220, 110));
    g.setColorAt(1, QColor(236, 180, 50));
    p.setPen(QPen(QColor(120, 80, 10), 1.0));
    p.setBrush(g);
    p.drawPath(front);
}

void DrawFloppy(QPainter& p, const QRectF& r)
{
    const double cut = r.width() * 0.14;
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - cut, r.top());
    body.lineTo(r.right(), r.top() + cut);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(QPen(QColor(15, 25, 60), 1.0));
    p.setBrush(QColor(40, 70, 150));
    p.drawPath(body);
    // Metal shutter with its window.
    const QRectF shutter(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.34);
    p.setPen(QPen(QColor(90, 95, 105), 0.8));
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(shutter);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 45, 60));
    p.drawRect(QRectF(shutter.left() + shutter.width() * 0.58, shutter.top() + 2, shutter.width() * 0.22,
                      shutter.height() - 4));
    // The label, with lines on it.
    const QRectF label(r.left() + r.width() * 0.14, r.top() + r.height() * 0.5, r.width() * 0.72, r.height() * 0.44);
    p.setPen(QPen(QColor(15, 25, 60), 0.8));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(label);
    p.setPen(QPen(QColor(200, 60, 60), 1.0));
    p.drawLine(QPointF(label.left() + 2, label.top() + 3), QPointF(label.right() - 2, label.top() + 3));
    p.setPen(QPen(QColor(130, 140, 160), 0.9));
    for (double y = label.top() + 6; y < label.bottom() - 1; y += 3)
        p.drawLine(QPointF(label.left() + 2, y), QPointF(label.right() - 2, y));
}

void DrawSave(QPainter& p)
{
    DrawFloppy(p, QRectF(4.5, 4.5, 23, 23));
}

void DrawAbout(QPainter& p)
{
    const QPointF c(16, 16);
    QRadialGradient g(c - QPointF(4, 4), 16);
    g.setColorAt(0, QColor(110, 170, 245));
    g.setColorAt(1, QColor(25, 80, 175));
    p.setPen(QPen(QColor(15, 45, 110), 1.0));
    p.setBrush(g);
    p.drawEllipse(c, 12.5, 12.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(14.0, 13.5, 4.0, 11.5), 1.2, 1.2);
}

// A bent arrow turning back to the left: the shape of Undo; Redo is its mirror.
void DrawUndoArrow(QPainter& p)
{
    QPainterPath stem;
    stem.moveTo(25.0, 26.0);
    stem.cubicTo(28.5, 15.0, 22.0, 9.5, 12.0, 11.5);
    QPainterPathStroker stroker;
    stroker.setWidth(5.0);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath shape = stroker.createStroke(stem);
    QPainterPath head;
    head.moveTo(3.5, 12.5);
    head.lineTo(13.5, 4.0);
    head.lineTo(14.0, 20.0);
    head.closeSubpath();
    shape = shape.united(head);
    QLinearGradient g(0, 4, 0, 26);
    g.setColorAt(0, QColor(95, 170, 240));
    g.setColorAt(1, QColor(25, 90, 185));
    p.setPen(QPen(QColor(15, 45, 110), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(shape.simplified());
}

void DrawUndo(QPainter& p)
{
    DrawUndoArrow(p);
}

void DrawRedo(QPainter& p)
{
    p.translate(32, 0);
    p.scale(-1, 1);
    DrawUndoArrow(p);
}

void DrawZoomIn(QPainter& p)
{
    DrawMagnifier(p, QPointF(13, 8.5), 6.5, 5.5);
    DrawPlus(p, QPointF(13, 8.5), 3.5, true);
}

void DrawZoomOut(QPainter& p)
{
    DrawMagnifier(p, QPointF(13, 8.5), 6.5, 5.5);
    DrawPlus(p, QPointF(13, 8.5), 3.5, false);
}

void DrawActualSize(QPainter& p)
{
    // "1:1" on a sheet: the label at its true size.
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 1.5, 21, 17));
    const QColor ink(20, 40, 120);
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::FlatCap));
    auto one = [&](double x) {
        p.drawLine(QPointF(x, 5.0), QPointF(x, 15.5));
        p.drawLine(QPointF(x - 2.5, 7.0), QPointF(x, 5.0));
    };
    one(11.5);
    one(22.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(16, 7.5), 1.3, 1.3);
    p.drawEllipse(QPointF(16, 13.5), 1.3, 1.3);
}

void DrawFitWindow(QPainter& p)
{
    // The label filling the window, with arrows out to its corners.
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 1.5, 21, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 200, 245));
    p.drawRect(QRectF(10, 6, 12, 8));
    const QColor ink(20, 40, 120);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const double l = 7.5, r = 24.5, t = 3.5, b = 16.5, arm = 4.0;
    for (const QPointF& c : {QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)}) {
        const double dx = c.x() < 16 ? 1 : -1;
        const double dy = c.y() < 10 ? 1 : -1;
        QPainterPath corner;
        corner.moveTo(c.x() + dx * arm, c.y());
        corner.lineTo(c);
        corner.lineTo(c.x(), c.y() + dy * arm);
        p.drawPath(corner);
    }
}

void DrawTabLabel(QPainter& p)
{
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1.5, 1.5);
    p.setPen(QPen(QColor(30, 90, 190), 1.0));
    p.drawLine(QPointF(3.5, 7.0), QPointF(12.5, 7.0));
    p.drawLine(QPointF(3.5, 10.0), QPointF(12.5, 10.0));
}

void DrawTabFill(QPainter& p)
{
    // A tipped paint can pouring a drop.
    QPainterPath can;
    can.moveTo(2.5, 6.5);
    can.lineTo(8.5, 2.5);
    can.lineTo(13.0, 8.5);
    can.lineTo(7.0, 12.5);
    can.closeSubpath();
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(QColor(190, 195, 205));
    p.drawPath(can);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 40, 40));
    QPainterPath drop;
    drop.moveTo(13.0, 8.5);
    drop.cubicTo(15.5, 11.0, 15.5, 14.5, 13.5, 14.5);
    drop.cubicTo(11.5, 14.5, 11.5, 11.5, 13.0, 8.5);
    p.drawPath(drop);
}

void DrawTabImage(QPainter& p)
{
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(QColor(150, 200, 245));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 30));
    p.drawEllipse(QPointF(10.5, 5.5), 1.6, 1.6);
    QPainterPath hill;
    hill.moveTo(2.0, 13.0);
    hill.lineTo(6.5, 6.5);
    hill.lineTo(10.0, 11.0);
    hill.lineTo(11.5, 9.5);
    hill.lineTo(14.0, 13.0);
    hill.closeSubpath();
    p.setBrush(QColor(50, 130, 70));
    p.drawPath(hill);
}

void DrawTabText(QPainter& p)
{
    // A capital A drawn with strokes, independent of the installed fonts.
    p.setPen(QPen(QColor(25, 25, 30), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath a;
    a.moveTo(2.5, 14.0);
    a.lineTo(8.0, 2.0);
    a.lineTo(13.5, 14.0);
    p.setBrush(Qt::NoBrush);
    p.drawPath(a);
    p.drawLine(QPointF(5.0, 9.5), QPointF(11.0, 9.5));
}

} // namespace

QImage LoadBitmapResource(int id)
{
    static std::mutex lock;
    const std::scoped_lock guard(lock);
    switch (id) {
    case IDB_MAINBAR: {
        static const QImage strip =
            Strip(32, 32, {DrawPrintPreview, DrawRefresh, DrawNew, DrawOpen, DrawSave, DrawUndo, DrawRedo, DrawAbout});
        return strip;
    }
    case IDB_MAINBAR_DISABLED: {
        static const QImage strip = [] {
            // Grey and faded, the way disabled buttons look elsewhere.
            QImage img =
                Strip(32, 32,
                      {DrawPrintPreview, DrawRefresh, DrawNew, DrawOpen, DrawSave, DrawUndo, DrawRedo, DrawAbout})
                    .convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const int g = 96 + qGray(line[x]) / 2;
                    line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
                }
            }
            return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }();
        return strip;
    }
    case IDB_ZOOMBAR: {
        static const QImage strip = Strip(32, 20, {DrawZoomIn, DrawZoomOut, nullptr, DrawActualSize, DrawFitWindow});
        return strip;
    }
    case IDB_PAGE_TABS: {
        static const QImage strip = Strip(16, 16, {DrawTabLabel, DrawTabFill, DrawTabImage, DrawTabText});
        return strip;
    }
    default:
        return {};
    }
}

QIcon ProgramIcon()
{
    static std::once_flag once;
    std::call_once(once, InitArtworkResources);
    QIcon icon(QStringLiteral(":/sleevix/sleevix.svg"));
    return icon;
}
