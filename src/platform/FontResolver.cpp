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
QFont BuildFont(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device);
}

QFont MakeFont(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device)
{
    if (!(pxPerUnit > 0) || !std::isfinite(pxPerUnit))
        pxPerUnit = 1.0;
    // Every paint asks for the same font again; finding the cell height takes
    // several metric look-ups, so the answers are kept.
    const auto bytes = lf.ToBytes();
    QByteArray key(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    key += QByteArray::number(pxPerUnit, 'g', 17);
    key += '|' + QByteArray::number(device ? device->logicalDpiX() : 0) + '|' +
           QByteArray::number(device ? device->logicalDpiY() : 0);
    // Never destroyed: fonts must not outlive the application object's font
    // database at exit.
    static QMutex mutex;
    static auto* cache = new QHash<QByteArray, QFont>;
    {
        QMutexLocker lock(&mutex);
        if (auto it = cache->constFind(key); it != cache->constEnd())
            return *it;
    }
    QFont font = BuildFont(lf, pxPerUnit, device);
    QMutexLocker lock(&mutex);
    if (cache->size() > 256)
        cache->clear();
    cache->insert(key, font);
    return font;
}

namespace {

QFont BuildFont(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device)
{
    QFont font(ResolveFamily(lf.FaceName()));
    font.setWeight(lf.lfWeight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // 3 asks for no antialiasing; everything else gets the system's smooth text.
    font.setStyleStrategy(lf.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferAntialias);
    font.setKerning(false);

    auto heightOf = [&](int px) {
        QFont f(font);
        f.setPixelSize(px);
        return device ? QFontMetrics(f, device).height() : QFontMetrics(f).height();
    };

    if (lf.lfHeight > 0) {
        // Cell height: scale from the face's (ascent + descent) per em, then pick
        // the neighbouring size whose real metrics come closest on this device.
        const double want = double(lf.lfHeight) * pxPerUnit;
        QFont probe(font);
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        const double perEm = (m.ascent() + m.descent()) / 1000.0;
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
        font.setPixelSize(best);
    } else if (lf.lfHeight < 0) {
        font.setPixelSize(BoundedPixelSize(-double(lf.lfHeight) * pxPerUnit));
    } else {
        const int dpi = device ? device->logicalDpiY() : 96;
        font.setPixelSize(BoundedPixelSize(12.0 * dpi / 72.0));
    }

    if (lf.lfWidth != 0) {
        const double wantAvg = std::abs(double(lf.lfWidth)) * pxPerUnit;
        const double avg =
            device ? QFontMetricsF(font, device).averageCharWidth() : QFontMetricsF(font).averageCharWidth();
        if (avg > 0 && std::isfinite(wantAvg))
            font.setStretch(BoundedStretch(100.0 * wantAvg / avg, font.pixelSize()));
    }
    return font;
}

} // namespace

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
