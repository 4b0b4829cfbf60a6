#pragma once
// One line of text set along a circle: shaped as a whole (so ligatures, kerning
// and other scripts stay as the font system makes them), then placed glyph by
// glyph by their advances. Coordinates are the font's pixels around the
// circle's centre with y up.
#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <vector>

struct ArcGlyph {
    QRawFont font;
    quint32 glyph = 0;
    QPointF baselineMid; // the middle of the glyph's advance on its baseline
    double up = 0;       // direction of the glyph's top, radians from +x, y up
    double advance = 0;  // at the layout's scale
};

struct ArcTextLayout {
    std::vector<ArcGlyph> glyphs;
    double scale = 1;    // below 1 when the text was shrunk to fit half the circle
    double baseline = 0; // radius of the baseline circle
    bool shrunk = false;
};

// rimRadius is where the glyph cells end: the top text reads left to right over
// the top with its glyphs' tops toward the rim, the bottom text left to right
// along the bottom with their feet toward the rim; both are centred on the
// vertical axis and upright for a reader. A text longer than half the
// circumference at its baseline is scaled down to that length.
ArcTextLayout LayoutArcText(const QFont& font, const QString& text, double rimRadius, bool top);
