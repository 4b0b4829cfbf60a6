#include "platform/FontResolver.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

struct Twin {
    const char* face;
    const char* twin;
};
// Metric-compatible replacements for the faces documents usually name.
constexpr Twin kTwins[] = {
    {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},      {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},        {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"},
    {"ms sans serif", "Liberation Sans"},    {"ms serif", "Liberation Serif"},
};

QString Installed(const QStringList& families, const QString& name)
{
    for (const QString& f : families)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

} // namespace

namespace FontResolver {

QString ResolveFamily(const QString& face)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QString key = face.trimmed().toLower();
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    const QStringList families = QFontDatabase::families();
    QString result;
    if (key.isEmpty()) {
        result = Installed(families, QStringLiteral("Liberation Serif"));
        if (result.isEmpty())
            result = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    } else {
        result = Installed(families, face.trimmed());
        if (result.isEmpty()) {
            for (const Twin& t : kTwins) {
                if (key == QLatin1String(t.face)) {
                    result = Installed(families, QLatin1String(t.twin));
                    break;
                }
            }
        }
        if (result.isEmpty())
            result = face.trimmed();
    }
    cache.insert(key, result);
    return result;
}

namespace {

// What MakeFont works out for a record: everything else comes from the record
// itself.
struct Resolved {
    QString family;
    int pixelSize = 12;
    int stretch = 0; // 0: the face's own width
};

QFont BaseFont(const LOGFONT& lf, const QString& family)
{
    QFont font(family);
    font.setWeight(lf.lfWeight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // 3 asks for no antialiasing; everything else gets the system's smooth text.
    font.setStyleStrategy(lf.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferAntialias);
    font.setKerning(false);
    return font;
}

// The cell height of one em of a face and style, as its 1000-pixel metrics
// give it; kept for the life of the process.
double CachedCellPerEm(const QString& key, double found = 0)
{
    static QMutex mutex;
    static QHash<QString, double> perEm;
    QMutexLocker lock(&mutex);
    if (found > 0) {
        if (perEm.size() > 1024)
            perEm.clear();
        perEm.insert(key, found);
        return found;
    }
    return perEm.value(key, 0.0);
}

// The pixel size whose cell height comes closest to want pixels: the guess
// from the face's cell per em, or a neighbouring size whose height on the
// device comes closer. Every size asked of the font system costs a match over
// all installed fonts, so it is asked for one size only, near the answer; the
// metrics of the other sizes come from that face scaled, which are the
// metrics those sizes have.
int CellPixelSize(const QFont& font, double want, const QPaintDevice* device)
{
    const QString faceKey = font.key();
    const double known = CachedCellPerEm(faceKey);
    // Most faces have a cell of about 1.15 em.
    QFont first(font);
    first.setPixelSize(BoundedPixelSize(want / (known > 0 ? known : 1.15)));
    const QRawFont face = QRawFont::fromFont(first);
    auto metricsAt = [&](int px, double& ascent, double& descent) {
        if (face.isValid()) {
            QRawFont sized(face);
            sized.setPixelSize(px);
            ascent = sized.ascent();
            descent = sized.descent();
        } else {
            QFont f(font);
            f.setPixelSize(px);
            const QFontMetricsF m(f);
            ascent = m.ascent();
            descent = m.descent();
        }
    };
    double perEm = known;
    if (!(perEm > 0)) {
        double a = 0, d = 0;
        metricsAt(1000, a, d);
        perEm = (a + d) / 1000.0;
        if (perEm > 0)
            CachedCellPerEm(faceKey, perEm);
    }
    auto heightOf = [&](int px) {
        if (!face.isValid()) {
            QFont f(font);
            f.setPixelSize(px);
            return device ? QFontMetrics(f, device).height() : QFontMetrics(f).height();
        }
        double a = 0, d = 0;
        metricsAt(px, a, d);
        // As QFontMetrics::height: ascent and descent each rounded (half up).
        return int(std::floor(a + 0.5) + std::floor(d + 0.5));
    };
    const int guess = BoundedPixelSize(want / (perEm > 0.1 ? perEm : 1.0));
    int best = guess;
    double bestErr = std::abs(heightOf(guess) - want);
    for (int c = std::max(1, guess - 2); c <= std::min(kMaxPixelSize, guess + 2); ++c) {
        const double err = std::abs(heightOf(c) - want);
        if (err < bestErr) {
            best = c;
            bestErr = err;
        }
    }
    return best;
}

Resolved Resolve(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device)
{
    Resolved r;
    r.family = ResolveFamily(lf.FaceName());
    QFont font = BaseFont(lf, r.family);
    if (lf.lfHeight > 0)
        r.pixelSize = CellPixelSize(font, double(lf.lfHeight) * pxPerUnit, device);
    else if (lf.lfHeight < 0)
        r.pixelSize = BoundedPixelSize(-double(lf.lfHeight) * pxPerUnit);
    else
        r.pixelSize = BoundedPixelSize(12.0 * (device ? device->logicalDpiY() : 96) / 72.0);
    font.setPixelSize(r.pixelSize);

    if (lf.lfWidth != 0) {
        const double wantAvg = std::abs(double(lf.lfWidth)) * pxPerUnit;
        const double avg =
            device ? QFontMetricsF(font, device).averageCharWidth() : QFontMetricsF(font).averageCharWidth();
        if (avg > 0 && std::isfinite(wantAvg))
            r.stretch = BoundedStretch(100.0 * wantAvg / avg, r.pixelSize);
    }
    return r;
}

QFont FontOf(const LOGFONT& lf, const Resolved& r)
{
    QFont font = BaseFont(lf, r.family);
    font.setPixelSize(r.pixelSize);
    if (r.stretch)
        font.setStretch(r.stretch);
    return font;
}

} // namespace

QFont MakeFont(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device)
{
    if (!(pxPerUnit > 0) || !std::isfinite(pxPerUnit))
        pxPerUnit = 1.0;
    // Every paint, and every row of a merge, asks for the same font again:
    // what was worked out for a record is kept for the life of the process.
    // Only plain values are kept, and each call gets a font of its own, so
    // threads never share one font's engine data.
    const auto bytes = lf.ToBytes();
    QByteArray key(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    key += QByteArray::number(pxPerUnit, 'g', 17);
    key += '|' + QByteArray::number(device ? device->logicalDpiX() : 0) + '|' +
           QByteArray::number(device ? device->logicalDpiY() : 0);
    static QMutex mutex;
    static QHash<QByteArray, Resolved> cache;
    {
        QMutexLocker lock(&mutex);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return FontOf(lf, *it);
    }
    const Resolved r = Resolve(lf, pxPerUnit, device);
    QMutexLocker lock(&mutex);
    // A bound for documents that ask for endless sizes; a label uses a few.
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(key, r);
    return FontOf(lf, r);
}

int BoundedPixelSize(double px)
{
    if (!(px >= 1.0))
        return 1;
    if (px > kMaxPixelSize)
        return kMaxPixelSize;
    return int(std::lround(px));
}

int BoundedStretch(double percent, double pixelSize)
{
    if (!std::isfinite(percent))
        return 100;
    const double widest = std::min(double(kMaxStretch), 100.0 * kMaxPixelSize / std::max(1.0, pixelSize));
    return int(std::clamp(std::round(percent), 1.0, widest));
}

double StretchedEmPx(const QFont& font)
{
    const int stretch = font.stretch();
    const double factor = stretch > 0 ? stretch / 100.0 : 1.0; // 0: the face's own width
    return std::max(0, font.pixelSize()) * factor;
}

bool DrawAsOutlines(const QFont& font, double deviceScale)
{
    // Only a stretch widens glyphs beyond their pixel size; unstretched large
    // text is already drawn as outlines by the painter itself.
    if (!(deviceScale > 0) || !std::isfinite(deviceScale))
        deviceScale = 1.0;
    return font.stretch() > 100 && StretchedEmPx(font) * deviceScale > kMaxBitmapEmPx;
}

void FillTextOutlines(QPainter& painter, QPointF baseline, const QFont& font, const QString& text, const QColor& color)
{
    QPainterPath glyphs;
    glyphs.addText(baseline, font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !(font.styleStrategy() & QFont::NoAntialias));
    painter.fillPath(glyphs, color);
    painter.restore();
}

} // namespace FontResolver
