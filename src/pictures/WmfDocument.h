#pragma once
// A Windows Metafile read once into an immutable list of validated drawing
// commands. Every count, size and offset is checked against its record and the
// file while parsing; a record that lies ends the list there, and what came
// before it is kept. Object-table bookkeeping (slots, selection by index) is
// resolved here too, so playing the list needs no lookups that could fail.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <vector>

namespace wmf {

struct PenDef {
    int style = 0; // PS_* including end-cap and join bits
    int width = 0; // logical units; 0 draws one device pixel
    COLORREF color = 0;
};

struct BrushDef {
    int style = 0; // BS_*
    int hatch = 0; // HS_* for BS_HATCHED
    COLORREF color = 0;
    QImage pattern; // pattern brushes
};

struct FontDef {
    int height = 0; // > 0 cell height, < 0 character (em) height, 0 default
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    QString face;
};

struct RegionDef {
    std::vector<QRect> rects; // logical units, right/bottom exclusive
};

enum class Op : std::uint8_t {
    SetWindowOrg,
    SetWindowExt,
    SetViewportOrg,
    SetViewportExt, // a[0]=x a[1]=y
    OffsetWindowOrg,
    OffsetViewportOrg, // a[0]=dx a[1]=dy
    ScaleWindowExt,
    ScaleViewportExt, // a = xNum, xDenom, yNum, yDenom
    SetMapMode,       // a[0]
    SaveDC,
    RestoreDC, // a[0] = saved-state number
    SelectPen,
    SelectBrush,
    SelectFont,       // a[0] = definition index
    SelectClipRegion, // a[0] = region index or -1
    SetBkColor,
    SetTextColor, // a[0] = COLORREF
    SetBkMode,
    SetTextAlign,
    SetPolyFillMode,
    SetRop2, // a[0]
    MoveTo,
    LineTo,   // a[0]=x a[1]=y
    SetPixel, // x, y, COLORREF
    Polygon,
    Polyline,    // points[first, first + count)
    PolyPolygon, // counts[first2, +count2) of points from first
    Rectangle,
    Ellipse,   // l t r b
    RoundRect, // l t r b, corner w h
    Arc,
    Chord,
    Pie, // l t r b, xStart yStart xEnd yEnd
    IntersectClip,
    ExcludeClip, // l t r b
    OffsetClip,  // dx dy
    Text,        // see TextDef
    Bitmap,      // dest x y w h, src x y w h, rop (a[8]), image
    PatBlt,      // x y w h, rop (a[4])
    FillRegion,
    FrameRegion,
    PaintRegion,
    InvertRegion, // a[0] region, a[1] brush, a[2..3] frame w h
};

struct TextDef {
    QString text;
    QPoint pos;
    int options = 0;     // ETO_*
    QRect rect;          // when options ask for it (left, top, right, bottom as l t r b)
    std::vector<int> dx; // per-character advances, empty when none
    bool ext = false;    // came from EXTTEXTOUT
};

struct Command {
    Op op{};
    std::int32_t a[10] = {};
    std::uint32_t first = 0; // into points / text / images
    std::uint32_t count = 0;
    std::uint32_t first2 = 0; // into polyCounts
    std::uint32_t count2 = 0;
};

struct Document {
    std::vector<Command> commands;
    std::vector<QPoint> points;
    std::vector<int> polyCounts;
    std::vector<PenDef> pens;
    std::vector<BrushDef> brushes;
    std::vector<FontDef> fonts;
    std::vector<RegionDef> regions;
    std::vector<TextDef> texts;
    std::vector<QImage> images;

    // The picture's frame in logical units (normalised) and its physical size.
    QRectF frame;
    bool placeable = false;
    bool checksumOk = true; // placeable header checksum (mismatches are tolerated)
    int unitsPerInch = 1440;
    std::int32_t hmWidth = 0;
    std::int32_t hmHeight = 0;
    // Parsing stopped at a record that did not hold together.
    bool truncated = false;
};

// Parsing limits: inputs beyond them are cut (commands) or refused (file).
struct Limits {
    std::int64_t maxFileBytes = 64ll * 1024 * 1024;
    std::int64_t maxRecords = 1'000'000;
    std::int64_t maxPoints = 4'000'000;
    std::int64_t maxTextChars = 1'000'000;
    std::int64_t maxBitmapPixels = 16'000'000;      // one embedded bitmap (64 MB decoded)
    std::int64_t maxTotalBitmapPixels = 32'000'000; // all of them together
};

// True when data starts like a metafile (placeable key or a plain header).
bool LooksLikeWmf(const QByteArray& data);

// Parses data. False when it is not a metafile or no size can be found for it;
// a damaged record further on only ends the command list (doc.truncated).
bool ParseWmf(const QByteArray& data, Document& doc, const Limits& limits = Limits());

// Largest HIMETRIC extent we report: keeps extent x 96 + 1270 inside 32 bits.
constexpr std::int32_t kMaxHimetric = (0x7FFFFFFF - 1270) / 96;

} // namespace wmf
