// Writes the JPEG folders the thumbnail benchmark reads. The pictures are
// photo-like (gradients, shapes, grain) and depend only on their index, so
// every run writes the same files.
//
//   bench_make_bench_jpegs OUTDIR [COUNT [WIDTH HEIGHT]]
//
// Without a size it writes COUNT (default 200) pictures of 4000 x 3000 to
// OUTDIR/large and COUNT of 1024 x 768 to OUTDIR/small.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Lcg {
    std::uint64_t state;
    std::uint32_t Next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state >> 33);
    }
    int Range(int lo, int hi) { return lo + int(Next() % std::uint32_t(hi - lo + 1)); }
};

QImage MakePicture(int index, int w, int h)
{
    Lcg rng{0x5eed0000ULL + std::uint64_t(index) * 7919ULL};
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, w * 0.3, h);
    sky.setColorAt(0, QColor(rng.Range(40, 220), rng.Range(40, 220), rng.Range(40, 220)));
    sky.setColorAt(1, QColor(rng.Range(0, 255), rng.Range(0, 255), rng.Range(0, 255)));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < 40; ++k) {
        const QColor c(rng.Range(0, 255), rng.Range(0, 255), rng.Range(0, 255), rng.Range(60, 220));
        const int cx = rng.Range(0, w), cy = rng.Range(0, h);
        const int rx = rng.Range(w / 40, w / 5), ry = rng.Range(h / 40, h / 5);
        QRadialGradient g(cx, cy, std::max(rx, ry));
        g.setColorAt(0, c);
        g.setColorAt(1, c.darker(rng.Range(110, 250)));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        if (k % 3 == 0)
            p.drawRect(cx - rx, cy - ry, 2 * rx, 2 * ry);
        else
            p.drawEllipse(QPoint(cx, cy), rx, ry);
    }
    p.end();
    // Grain, as a camera sensor would add: keeps the JPEG's detail realistic.
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.Next() % 17) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

bool WriteSet(const QString& dir, int count, int w, int h)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(dir).filePath(QString("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(85);
        if (!writer.write(MakePicture(i, w, h))) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
            return false;
        }
        if ((i + 1) % 20 == 0)
            std::printf("%s: %d of %d\n", qPrintable(dir), i + 1, count);
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [COUNT [WIDTH HEIGHT]]\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 200;
    if (count <= 0)
        return 2;
    if (argc > 4) {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        if (w <= 0 || h <= 0)
            return 2;
        return WriteSet(out, count, w, h) ? 0 : 1;
    }
    const bool ok = WriteSet(out + "/large", count, 4000, 3000) && WriteSet(out + "/small", count, 1024, 768);
    return ok ? 0 : 1;
}
