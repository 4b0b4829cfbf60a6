#pragma once
// The drawing context the label renderer and the picture code draw into.
//
// Coordinates are logical units. In MM_TEXT one logical unit is one device pixel,
// y down; in MM_LOMETRIC one unit is 0.1 mm, y up, with the viewport origin as the
// device point of logical (0, 0). Semantics follow the classic GDI model the label
// format was designed around:
//  - the selected pen outlines and the selected brush fills Rectangle/RoundRect;
//  - between BeginPath and EndPath, Rectangle/RoundRect/MoveTo/LineTo record the
//    path instead of drawing; SelectClipPath makes it the clip region (replacing any);
//  - in OPAQUE background mode the background colour fills the gaps of hatch
//    brushes and of dashed/dotted pens; TRANSPARENT leaves them alone;
//  - hatch and dash periods are 8 px / one-pixel-pen lengths at 96 dpi, multiplied
//    by the pattern scale (the zoom on screen, 1 in print and export);
//  - a font's lfHeight > 0 is the cell height in logical units, < 0 the em height.
// PainterDC paints with QPainter; RecordingDC records the calls for tests.
#include "platform/WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QPainter;
class QRectF;

struct Pen {
    int style = PS_SOLID;
    int width = 0; // logical units; 0 = one device pixel
    COLORREF color = 0;
    bool operator==(const Pen&) const = default;
};

struct Brush {
    enum Kind { Null, Solid, Hatch };
    Kind kind = Solid;
    int hatch = HS_HORIZONTAL;
    COLORREF color = RGB(255, 255, 255);
    static Brush MakeSolid(COLORREF c) { return {Solid, 0, c}; }
    static Brush MakeHatch(int style, COLORREF c) { return {Hatch, style, c}; }
    static Brush MakeNull() { return {Null, 0, 0}; }
    bool operator==(const Brush&) const = default;
};

// Anything that can draw itself stretched into a rectangle (a decoded raster or a
// vector metafile). Must be safe to call from several threads at once.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Draws the whole picture upright into target, given in the painter's current
    // coordinates with y pointing down.
    virtual void Draw(QPainter& painter, const QRectF& target) const = 0;
    // Size in pixels of the decoded picture (smaller after a shrink-on-load decode).
    virtual QSize PixelSize() const = 0;
    // True for vector pictures, which should be played rather than resampled.
    virtual bool IsVector() const { return false; }
};

// The work one label draw may spend on its picture. A tiled picture is drawn
// once per tile (or per tile size), and a metafile replays all of its records
// each time: the draws inside one scope share a single allowance instead of
// each getting its own. Open a scope on the stack around the draws; pictures
// that count their work find it on their own thread (nested scopes share the
// outermost one's allowance). Without a scope each draw counts on its own.
class PictureWorkScope {
public:
    PictureWorkScope();
    ~PictureWorkScope();
    PictureWorkScope(const PictureWorkScope&) = delete;
    PictureWorkScope& operator=(const PictureWorkScope&) = delete;
    static PictureWorkScope* Current();

    // Counters the metafile player spends from (records, points, characters,
    // clip changes, estimated rasteriser steps), and whether it ran out.
    std::int64_t commands = 0;
    std::int64_t points = 0;
    std::int64_t textChars = 0;
    std::int64_t clipChanges = 0;
    double fillCost = 0;
    bool exhausted = false;

private:
    PictureWorkScope* m_outer;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;

    // Device facts.
    virtual bool IsPrinting() const = 0;  // printer, print preview or export "as printed"
    virtual QSize DeviceSize() const = 0; // HORZRES x VERTRES in device pixels
    virtual int LogPixelsX() const = 0;   // device pixels per inch
    virtual int LogPixelsY() const = 0;
    // The device area that can show anything (the whole device unless the
    // painter's transform says otherwise); drawing wholly outside it may be skipped.
    virtual QRect VisibleDeviceRect() const { return QRect(QPoint(0, 0), DeviceSize()); }

    // Mapping.
    virtual void SetMapMode(int mode) = 0;          // MM_TEXT or MM_LOMETRIC
    virtual void SetViewportOrg(QPoint device) = 0; // device point of logical (0, 0)
    virtual void SetPatternScale(double scale) = 0; // hatch / dash period factor
    // Size conversions without origin, each component rounded to nearest.
    QSize DPtoLP(QSize device) const;
    QSize LPtoDP(QSize logical) const;
    virtual int MapMode() const = 0;

    // Objects: Select* return what was selected before.
    virtual Pen SelectPen(const Pen& pen) = 0;
    virtual Brush SelectBrush(const Brush& brush) = 0;
    virtual COLORREF SetBkColor(COLORREF c) = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual COLORREF SetTextColor(COLORREF c) = 0;
    virtual LOGFONT SelectFont(const LOGFONT& font) = 0;

    // Paths and clipping.
    virtual void BeginPath() = 0;
    virtual void EndPath() = 0;
    virtual void SelectClipPath() = 0; // RGN_COPY
    virtual void SelectClipNone() = 0;

    // Primitives (logical units; rectangles as left, top, right, bottom).
    virtual void Rectangle(int l, int t, int r, int b) = 0;
    virtual void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Draws text into the rectangle: starts at the top, justified by format
    // (DT_LEFT/DT_CENTER/DT_RIGHT), broken only at CR LF, clipped to the rectangle.
    virtual void DrawText(const QString& text, int l, int t, int r, int b, unsigned format) = 0;
    // A ring: the circle inscribed in (l, t, r, b) less a concentric hole of
    // holeDiameter, filled with the brush and both circles outlined with the
    // pen; in a path, the ring's area (so a clip to it leaves out the hole).
    virtual void Ring(int l, int t, int r, int b, int holeDiameter) = 0;
    // One line of text in the selected font and text colour along the circle
    // of rimRadius around logical (0, 0), inside it (see LayoutArcText): over
    // the top or along the bottom, upright, centred on the vertical axis.
    // Returns true when the text was shrunk to fit half the circle.
    virtual bool DrawArcText(const QString& text, int rimRadius, bool top) = 0;

    // Pictures: the whole picture stretched into (x, y, cx, cy); a negative cy under
    // MM_LOMETRIC draws downward from y and keeps the picture upright.
    virtual void DrawPicture(const PictureSource& src, int x, int y, int cx, int cy) = 0;
    // One tiled draw: cols x rows tiles of (tw, -th) starting at (x0, y0) and going
    // right and down (down = decreasing y under MM_LOMETRIC).
    virtual void DrawPictureTiled(const PictureSource& src, int x0, int y0, int tw, int th, int cols, int rows) = 0;

    // The colour of the label's drop shadow. The screen view sets the desktop's
    // button-shadow colour; the drawing layer itself knows nothing of palettes.
    COLORREF ShadowColor() const { return m_crShadow; }
    void SetShadowColor(COLORREF c) { m_crShadow = c; }

private:
    COLORREF m_crShadow = RGB(128, 128, 128);
};
