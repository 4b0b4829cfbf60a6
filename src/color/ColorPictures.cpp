#include "color/ColorPictures.h"

#include "color/ColorModel.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

QImage MakeWheel()
{
    constexpr int w = 202, h = 201, c = 100;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The disc is exactly the set of points a click accepts.
            if (!InsideWheel(x, y, c, c)) {
                row[x] = kPictureBackground;
                continue;
            }
            const double dx = x - c, dy = c - y;
            double deg = std::atan2(dy, dx) * 180.0 / M_PI;
            if (deg < 0)
                deg += 360;
            const double d = std::sqrt(dx * dx + dy * dy);
            HSBColor hsb;
            hsb.hue = std::min(int(deg + 0.5), 359);
            hsb.saturation = std::min(int(d / 100.0 * 255.0 + 0.5), 255);
            hsb.brightness = 255;
            const RGBColor rgb = hsb.ToRGB();
            row[x] = qRgb(rgb.red, rgb.green, rgb.blue);
        }
    }
    return img;
}

// Solves p = a * u + b * v; false when u and v are parallel.
bool Solve(QPointF p, QPointF u, QPointF v, double& a, double& b)
{
    const double det = u.x() * v.y() - v.x() * u.y();
    if (det == 0)
        return false;
    a = (p.x() * v.y() - v.x() * p.y()) / det;
    b = (u.x() * p.y() - p.x() * u.y()) / det;
    return true;
}

int Component(double t)
{
    return std::clamp(int(t * 255.0 + 0.5), 0, 255);
}

QImage MakeCube()
{
    constexpr int size = 190;
    const CubeGeometry g; // picture coordinates
    const QPointF o(g.origin.x, g.origin.y);
    const QPointF axis[3] = {QPointF(g.end[0].x, g.end[0].y) - o, QPointF(g.end[1].x, g.end[1].y) - o,
                             QPointF(g.end[2].x, g.end[2].y) - o};
    // The faces that meet at the black corner, each spanned by two axes.
    const int faces[3][2] = {{kAxisRed, kAxisGreen}, {kAxisRed, kAxisBlue}, {kAxisGreen, kAxisBlue}};
    const double eps = 1e-9;

    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size; ++x) {
            row[x] = kPictureBackground;
            const QPointF p = QPointF(x, y) - o;
            for (const auto& f : faces) {
                double a, b;
                if (!Solve(p, axis[f[0]], axis[f[1]], a, b))
                    continue;
                if (a < -eps || b < -eps || a > 1 + eps || b > 1 + eps)
                    continue;
                int comp[3] = {0, 0, 0};
                comp[f[0]] = Component(a);
                comp[f[1]] = Component(b);
                row[x] = qRgb(comp[0], comp[1], comp[2]);
                break;
            }
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false); // keep the background colour exact
    p.setPen(QPen(Qt::white, 0));
    for (const IntPoint& e : g.end)
        p.drawLine(g.origin.x, g.origin.y, e.x, e.y);

    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    p.setPen(QPen(Qt::black, 0));
    for (int k = 0; k < 3; ++k) {
        const QPointF end(g.end[k].x, g.end[k].y);
        const double len = std::hypot(axis[k].x(), axis[k].y());
        const QPointF u = axis[k] / len; // along the axis, away from the corner
        const QPointF n(-u.y(), u.x());  // across it
        const QPointF base = end + u * 1.5;
        const QPointF tip = end + u * 8.5;
        const QPolygonF head({tip, base + n * 4.0, base - n * 4.0});
        p.setBrush(colours[k]);
        p.drawPolygon(head);
    }
    p.end();
    return img;
}

} // namespace

const QImage& HsbWheelPicture()
{
    static const QImage img = MakeWheel();
    return img;
}

const QImage& RgbCubePicture()
{
    static const QImage img = MakeCube();
    return img;
}

QImage ReplaceColor(const QImage& img, QRgb from, QRgb to)
{
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    from |= 0xFF000000u;
    to |= 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (row[x] == from)
                row[x] = to;
    }
    return out;
}

QImage LoadColorPicture(int id, const QColor& buttonFace)
{
    switch (id) {
    case IDB_HSB_WHEEL:
        return ReplaceColor(HsbWheelPicture(), kPictureBackground, buttonFace.rgb());
    case IDB_RGB_CUBE:
        return ReplaceColor(RgbCubePicture(), kPictureBackground, buttonFace.rgb());
    default:
        return {};
    }
}
