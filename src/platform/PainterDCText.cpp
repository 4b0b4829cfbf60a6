// Text: lines placed and cut to what can show, and a cache of rendered
// glyphs for sizes the raster engine would otherwise fill as outlines.
#include "platform/PainterDC.h"

#include "platform/ArcText.h"
#include "platform/FontResolver.h"
#include "platform/PainterDCParts.h"
#include "platform/XmlSafe.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

using PainterDCParts::Qc;
using PainterDCParts::RectPath;

namespace {

// The raster engine draws glyphs above 64 pixels as filled outlines, which is
// slow enough to make a zoomed label crawl; between these sizes we draw from
// our own cache of rendered glyphs instead.
constexpr int kGlyphCacheMinPx = 60;
constexpr int kGlyphCacheMaxPx = 1024;

// Lines longer than this many characters are laid out only where they can
// show, and at most kMaxLineSlice characters of one line at a time.
constexpr qsizetype kMaxLaidOutLine = 4096;
constexpr qsizetype kMaxLineSlice = 65536;

struct GlyphCache {
    QMutex mutex;
    QCache<QString, QImage> images{64 * 1024}; // cost in KiB
};
GlyphCache& Glyphs()
{
    static GlyphCache cache;
    return cache;
}

// The glyph's coverage as an image in colour (premultiplied).
QImage ColouredGlyph(const QImage& alpha, QColor colour, bool hard)
{
    QImage out(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            int a;
            switch (alpha.format()) {
            case QImage::Format_Alpha8:
            case QImage::Format_Grayscale8:
            case QImage::Format_Indexed8:
                a = in[x];
                break;
            default:
                a = qAlpha(alpha.pixel(x, y));
                break;
            }
            if (hard)
                a = a >= 128 ? 255 : 0;
            line[x] = qRgba(r * a / 255, g * a / 255, b * a / 255, a);
        }
    }
    return out;
}

} // namespace

// --- text -----------------------------------------------------------------

PainterDC::LineSlicer::LineSlicer(const QFontMetricsF& fm) : m_fm(fm)
{
}

double PainterDC::LineSlicer::Advance(char32_t c)
{
    if (c < 0x10000) {
        if (m_bmp.empty())
            m_bmp.assign(0x10000, -1.0);
        double& a = m_bmp[c];
        if (a < 0)
            a = std::max(0.0, m_fm.horizontalAdvance(QChar(char16_t(c))));
        return a;
    }
    auto it = m_astral.constFind(c);
    if (it == m_astral.constEnd())
        it = m_astral.insert(c, std::max(0.0, m_fm.horizontalAdvance(QString::fromUcs4(&c, 1))));
    return *it;
}

PainterDC::LineSlicer::Slice PainterDC::LineSlicer::Cut(QStringView line, double left, double right, unsigned format,
                                                        double xMin, double xMax)
{
    auto place = [&](double width) {
        if (format & DT_CENTER)
            return std::round((left + right - width) / 2);
        if (format & DT_RIGHT)
            return right - width;
        return left;
    };
    Slice out;
    if (line.size() <= kMaxLaidOutLine) {
        out.text = line.toString();
        out.text.remove(QLatin1Char('\r'));
        out.text.remove(QLatin1Char('\n'));
        out.lineWidth = m_fm.horizontalAdvance(out.text);
        out.lineX = out.x = place(out.lineWidth);
        return out;
    }
    // A very long line: measured from the advances of its characters (the
    // text is drawn without kerning), and only the characters that can reach
    // [xMin, xMax] are laid out.
    auto next = [&](qsizetype& i) -> char32_t {
        const QChar ch = line[i++];
        if (ch.isHighSurrogate() && i < line.size() && line[i].isLowSurrogate())
            return QChar::surrogateToUcs4(ch, line[i++]);
        return ch.unicode();
    };
    auto advance = [&](char32_t c) { return c == u'\r' || c == u'\n' ? 0.0 : Advance(c); };
    double total = 0;
    for (qsizetype i = 0; i < line.size();)
        total += advance(next(i));
    out.lineWidth = total;
    out.lineX = place(total);
    double x = out.lineX;
    qsizetype from = -1, to = line.size();
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype at = i;
        const double a = advance(next(i));
        if (from < 0) {
            if (x + a < xMin) {
                x += a;
                continue;
            }
            from = at;
            out.x = x;
        }
        if (x > xMax || at - from >= kMaxLineSlice) {
            to = at;
            break;
        }
        x += a;
    }
    if (from < 0) {
        out.x = x;
        return out; // the whole line lies before the box
    }
    out.text = line.mid(from, to - from).toString();
    out.text.remove(QLatin1Char('\r'));
    out.text.remove(QLatin1Char('\n'));
    return out;
}

void PainterDC::DrawText(const QString& text, int l, int t, int r, int b, unsigned format)
{
    if (m_inPath)
        return;
    const QRectF rc = DeviceRect(l, t, r, b);
    const QRectF box = rc.intersected(m_visible);
    if (box.isEmpty() || text.isEmpty())
        return;

    const QFont font = FontResolver::MakeFont(m_font, UnitY(), m_p.device());
    const QFontMetricsF fm(font, m_p.device());
    const double lineHeight = fm.height();
    if (!(lineHeight > 0))
        return;
    const double ascent = fm.ascent();
    const QColor color = Qc(m_textColor);

    const bool outlines = FontResolver::DrawAsOutlines(font);
    const bool useGlyphCache = !outlines && m_rasterEngine && !m_emulateClip &&
                               m_base.type() <= QTransform::TxTranslate && font.pixelSize() >= kGlyphCacheMinPx &&
                               font.pixelSize() <= kGlyphCacheMaxPx;
    // Glyphs may reach beyond their advance (italics, overhangs): characters
    // this far outside the box are still laid out.
    const double margin = 2.0 * std::max(double(font.pixelSize()), FontResolver::StretchedEmPx(font)) + 2.0;
    LineSlicer slicer(fm);

    m_p.save();
    if (const QString family = XmlSafe::Escaped(font.family()); m_svg && family != font.family()) {
        // The SVG writer copies the family name into an attribute as it is.
        QFont named(font);
        named.setFamily(family);
        m_p.setFont(named);
    } else {
        m_p.setFont(font);
    }
    m_p.setPen(color);
    QPainterPath clip;
    if (m_emulateClip) {
        clip = RectPath(box);
        if (m_clipOn)
            clip = clip.intersected(m_clip);
    }
    // The text is clipped to its box. A vector engine writes every clip change
    // into its output (and again when the state is restored), so there the
    // clip is set only before the first line that could reach outside the box.
    const QRectF textClip = rc.intersected(m_guard);
    bool clipped = false;
    // Room for glyphs' ink beyond the bounds their metrics give.
    const double inkMargin = std::max(double(font.pixelSize()), FontResolver::StretchedEmPx(font)) / 16 + 2;
    auto clipFor = [&](const QRectF& cell, const QPointF& baseline, const QString& line) {
        if (clipped)
            return;
        if (!m_rasterEngine && !outlines) {
            const QRectF ink =
                fm.tightBoundingRect(line).translated(baseline).adjusted(-inkMargin, -inkMargin, inkMargin, inkMargin);
            const QRectF advance(baseline.x(), cell.top(), fm.horizontalAdvance(line), cell.height());
            if (textClip.contains(ink) && textClip.contains(advance) && (m_bkMode != OPAQUE || textClip.contains(cell)))
                return;
        }
        m_p.setClipRect(textClip, Qt::IntersectClip);
        clipped = true;
    };
    if (!m_emulateClip && (m_rasterEngine || outlines))
        clipFor(QRectF(), QPointF(), QString());
    // Lines break only at CR LF; a lone CR or LF has no glyph and is left out.
    // Lines are found in place: a document may be one huge line or millions of
    // short ones, and only the few that reach the box are looked at.
    const QStringView all(text);
    qsizetype pos = 0;
    for (qsizetype i = 0; pos <= all.size(); ++i) {
        qsizetype end = all.indexOf(u"\r\n", pos);
        if (end < 0)
            end = all.size();
        const QStringView lineText = all.mid(pos, end - pos);
        pos = end + 2;
        const double top = rc.top() + double(i) * lineHeight;
        if (top >= box.bottom())
            break; // everything below is clipped away
        if (top + lineHeight <= box.top())
            continue;
        const LineSlicer::Slice slice =
            slicer.Cut(lineText, rc.left(), rc.right(), format, box.left() - margin, box.right() + margin);
        const QRectF cell(slice.lineX, top, slice.lineWidth, lineHeight);
        if (!cell.intersects(box))
            continue;
        const QPointF baseline(slice.x, top + ascent);
        if (m_emulateClip) {
            const QString line = m_svg ? XmlSafe::Text(slice.text) : slice.text;
            const QPainterPath cellPath = RectPath(cell);
            if (m_bkMode == OPAQUE)
                m_p.fillPath(cellPath.intersected(clip), Qc(m_bkColor));
            if (clip.contains(cell) && !outlines) {
                m_p.drawText(baseline, line);
            } else {
                QPainterPath glyphs;
                glyphs.addText(baseline, font, line);
                m_p.fillPath(glyphs.intersected(clip), color);
            }
            continue;
        }
        clipFor(cell, baseline, slice.text);
        if (m_bkMode == OPAQUE)
            m_p.fillRect(cell, Qc(m_bkColor));
        if (outlines)
            FontResolver::FillTextOutlines(m_p, baseline, font, slice.text, color);
        else if (useGlyphCache)
            DrawLineFromGlyphCache(font, slice.text, baseline, color);
        else
            m_p.drawText(baseline, slice.text);
    }
    m_p.restore();
}

bool PainterDC::DrawArcText(const QString& text, int rimRadius, bool top)
{
    if (m_inPath || text.isEmpty())
        return false;
    const QFont font = FontResolver::MakeFont(m_font, UnitY(), m_p.device());
    const ArcTextLayout layout = LayoutArcText(font, text, double(rimRadius) * UnitY(), top);
    if (layout.glyphs.empty())
        return layout.shrunk;
    const QPointF centre = ToDevice(0, 0);
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setRenderHint(QPainter::TextAntialiasing, true);
    m_p.setPen(Qc(m_textColor));
    // Each glyph on its own: moved to its place on the arc (device y down),
    // turned so its top points along its up direction, at the layout's scale.
    for (const ArcGlyph& g : layout.glyphs) {
        QTransform local;
        local.translate(centre.x() + g.baselineMid.x(), centre.y() - g.baselineMid.y());
        local.rotateRadians(std::numbers::pi / 2 - g.up);
        local.scale(layout.scale, layout.scale);
        m_p.setTransform(local * m_base);
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes({g.glyph});
        run.setPositions({QPointF(-g.advance / layout.scale / 2, 0)});
        m_p.drawGlyphRun(QPointF(0, 0), run);
    }
    m_p.restore();
    return layout.shrunk;
}

void PainterDC::DrawLineFromGlyphCache(const QFont& font, const QString& line, QPointF baseline, QColor color)
{
    QTextLayout layout(line, font, m_p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();
    if (!textLine.isValid())
        return;
    const double ascent = textLine.ascent();
    const QRectF shown = m_p.hasClipping() ? m_p.clipBoundingRect().intersected(m_visible) : m_visible;
    const bool hard = font.styleStrategy() & QFont::NoAntialias;

    GlyphCache& cache = Glyphs();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QString fontKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
                                    .arg(raw.familyName(), raw.styleName())
                                    .arg(raw.pixelSize())
                                    .arg(int(raw.weight()))
                                    .arg(int(raw.style()))
                                    .arg(color.rgba())
                                    .arg(hard);
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const QRectF box = raw.boundingRect(indexes[i]);
            const QPoint at(int(std::lround(baseline.x() + positions[i].x() + box.x())),
                            int(std::lround(baseline.y() + positions[i].y() - ascent + box.y())));
            if (box.isEmpty() || !QRectF(at, box.size()).intersects(shown))
                continue;
            const QString key = fontKey + QString::number(indexes[i]);
            QImage glyph;
            {
                QMutexLocker lock(&cache.mutex);
                if (const QImage* cached = cache.images.object(key))
                    glyph = *cached;
            }
            if (glyph.isNull()) {
                const QImage alpha = raw.alphaMapForGlyph(indexes[i], QRawFont::PixelAntialiasing);
                if (alpha.isNull())
                    continue;
                glyph = ColouredGlyph(alpha, color, hard);
                QMutexLocker lock(&cache.mutex);
                cache.images.insert(key, new QImage(glyph), int(glyph.sizeInBytes() / 1024) + 1);
            }
            m_p.drawImage(at, glyph);
        }
    }
    if (font.underline() || font.strikeOut()) {
        const QFontMetricsF fm(font, m_p.device());
        const double width = textLine.naturalTextWidth();
        const double thickness = std::max(1.0, fm.lineWidth());
        if (font.underline())
            m_p.fillRect(QRectF(baseline.x(), baseline.y() + fm.underlinePos(), width, thickness), color);
        if (font.strikeOut())
            m_p.fillRect(QRectF(baseline.x(), baseline.y() - fm.strikeOutPos(), width, thickness), color);
    }
}
