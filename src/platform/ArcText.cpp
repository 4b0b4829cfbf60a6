#include "platform/ArcText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <cmath>
#include <numbers>

ArcTextLayout LayoutArcText(const QFont& font, const QString& text, double rimRadius, bool top)
{
    ArcTextLayout out;
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (line.isEmpty() || !(rimRadius > 0))
        return out;

    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine tl = layout.createLine();
    if (!tl.isValid()) {
        layout.endLayout();
        return out;
    }
    tl.setLineWidth(1e9);
    layout.endLayout();
    const double length = tl.naturalTextWidth();
    if (!(length > 0))
        return out;

    const QFontMetricsF fm(font);
    // Shrinking scales the cell too, so the baseline moves toward the rim.
    auto baselineAt = [&](double s) { return rimRadius - s * (top ? fm.ascent() : fm.descent()); };
    double scale = 1;
    if (length > std::numbers::pi * baselineAt(1)) {
        // length * s = pi * (rim - s * k), solved for s.
        const double k = top ? fm.ascent() : fm.descent();
        scale = std::numbers::pi * rimRadius / (length + std::numbers::pi * k);
        out.shrunk = true;
    }
    const double r = baselineAt(scale);
    if (!(r > 0))
        return out;
    out.scale = scale;
    out.baseline = r;

    for (const QGlyphRun& run : tl.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> ids = run.glyphIndexes();
        const QList<QPointF> pos = run.positions();
        const QList<QPointF> adv = raw.advancesForGlyphIndexes(ids, QRawFont::SeparateAdvances);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const double a = i < adv.size() ? adv[i].x() : 0;
            const double mid = (pos[i].x() + a / 2) * scale; // along the line, from its start
            // Arc length from the vertical axis, positive to the reader's right.
            const double along = mid - length * scale / 2;
            // Over the top the reader's right is clockwise; along the bottom, anticlockwise.
            const double angle = top ? std::numbers::pi / 2 - along / r : -std::numbers::pi / 2 + along / r;
            ArcGlyph g;
            g.font = raw;
            g.glyph = ids[i];
            g.baselineMid = QPointF(r * std::cos(angle), r * std::sin(angle));
            g.up = top ? angle : angle + std::numbers::pi;
            g.advance = a * scale;
            out.glyphs.push_back(g);
        }
    }
    return out;
}
