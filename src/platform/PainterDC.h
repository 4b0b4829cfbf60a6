#pragma once
// The drawing context that really paints: screen, printer, preview, PNG, PDF
// and SVG all go through one QPainter.
//
// Every logical coordinate is mapped to a device point here (rounded to the
// device grid, as the classic metric mapping does), and the painter draws in
// those device coordinates under whatever transform it carried when we got it.
// Drawing in device space keeps text and pictures upright under the y-up
// mapping and lets hatch and dash periods be set in device pixels directly.
//
// Engines differ: the raster engine gets cached texture hatches and one tiled
// fill for tiled pictures; vector engines get hatches as vector bands; the SVG
// engine cannot clip, so clipping is done geometrically for it (and clipped
// pictures are embedded as clipped raster images).
#include "platform/DrawContext.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QBrush;
class QPen;

class PainterDC : public DrawContext {
public:
    // painter must be active. deviceSize is HORZRES x VERTRES in device pixels,
    // dpiX / dpiY the device's pixels per inch, printing true for printer,
    // preview and export. The painter's state is restored on destruction.
    PainterDC(QPainter& painter, int dpiX, int dpiY, QSize deviceSize, bool printing);
    ~PainterDC() override;
    PainterDC(const PainterDC&) = delete;
    PainterDC& operator=(const PainterDC&) = delete;

    bool IsPrinting() const override { return m_printing; }
    QSize DeviceSize() const override { return m_size; }
    int LogPixelsX() const override { return m_dpiX; }
    int LogPixelsY() const override { return m_dpiY; }
    QRect VisibleDeviceRect() const override;

    void SetMapMode(int mode) override;
    void SetViewportOrg(QPoint device) override { m_org = device; }
    void SetPatternScale(double scale) override;
    int MapMode() const override { return m_mapMode; }

    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;
    COLORREF SetBkColor(COLORREF c) override;
    int SetBkMode(int mode) override;
    COLORREF SetTextColor(COLORREF c) override;
    LOGFONT SelectFont(const LOGFONT& font) override;

    void BeginPath() override;
    void EndPath() override;
    void SelectClipPath() override;
    void SelectClipNone() override;

    void Rectangle(int l, int t, int r, int b) override;
    void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawText(const QString& text, int l, int t, int r, int b, unsigned format) override;
    void Ring(int l, int t, int r, int b, int holeDiameter) override;
    bool DrawArcText(const QString& text, int rimRadius, bool top) override;

    void DrawPicture(const PictureSource& src, int x, int y, int cx, int cy) override;
    void DrawPictureTiled(const PictureSource& src, int x0, int y0, int tw, int th, int cols, int rows) override;
    // The tile image and the repeated block a vector tiling embeds for tiles of
    // sx x sy device pixels: both bounded in pixels, whatever the tile's shape.
    static void PlanTileBlock(double sx, double sy, QSize& tile, QSize& block);

    // The device point of a logical point (rounded to whole device units).
    QPointF ToDevice(double x, double y) const;
    // Device pixels of one hatch period (8 at 96 dpi times the pattern scale).
    double HatchPeriod() const;

private:
    double UnitX() const; // device units per logical unit
    double UnitY() const;
    QRectF DeviceRect(double l, double t, double r, double b) const;

    // Shapes and pens (PainterDC.cpp).
    // rect, when given, is what shows of the shape (a rectangle on the device).
    void FillShape(QPainterPath path, std::optional<QRectF> rect = std::nullopt);
    // Fills the path, or the rectangle when given, with brush.
    void FillArea(const QPainterPath& path, const std::optional<QRectF>& rect, const QBrush& brush);
    void StrokeShape(QPainterPath path);
    // widest bounds the width the pen is drawn at (its dashes keep their lengths).
    bool MakePen(QPen& pen, bool& dashed, double& width, double widest = std::numeric_limits<double>::infinity()) const;
    QPainterPath GuardFill(const QPainterPath& path) const;
    // fillPath, strokePath and fillRect that set only the pen and brush that changed.
    void UsePenAndBrush(const QPen& pen, const QBrush& brush);
    void FillPathWith(const QPainterPath& path, const QBrush& brush);
    void StrokePathWith(const QPainterPath& path, const QPen& pen);
    void FillRectWith(const QRectF& rect, const QBrush& brush);
    QPainterPath GuardStroke(const QPainterPath& path, double halfWidth) const;

    // Hatches (PainterDCHatch.cpp).
    void FillHatch(const QPainterPath& path, const std::optional<QRectF>& rect);
    bool FillRectFromBlock(const QRectF& rect, const QImage& block, QImage& strip, bool opaque);
    QPainterPath HatchBands(const QRectF& area) const;
    static QPainterPath CutBands(const QPainterPath& bands, const QPainterPath& shape);

    // Pictures and tiling (PainterDCPictures.cpp).
    // Draws source into target (device, y down); flips mirror it.
    static void DrawSource(QPainter& p, const PictureSource& src, const QRectF& target, bool flipX, bool flipY,
                           const QRectF& visible);
    // Runs paint directly, or, when this engine cannot clip and a clip is set
    // (or raster is true), into a clipped raster image over area that is then embedded.
    void WithClip(const QRectF& area, const std::function<void(QPainter&)>& paint, bool raster = false);
    QRectF ClipBounds() const;

    struct TileGrid {
        QPointF origin;     // device top-left of tile (0, 0)
        double sx, sy;      // device size of one tile
        int i0, i1, j0, j1; // the columns and rows that can show
    };
    // False, having drawn nothing, when the tile images would take too much memory.
    bool TileRaster(QPainter& p, const PictureSource& src, const TileGrid& g, const QRectF& shown);
    void TileBrush(QPainter& p, const PictureSource& src, const TileGrid& g, const QRectF& shown);

    // Text (PainterDCText.cpp).
    // One line of text at a size the raster engine would draw as outlines:
    // glyphs are rendered once and kept, then copied.
    void DrawLineFromGlyphCache(const QFont& font, const QString& line, QPointF baseline, QColor color);

    // Places the lines of a text: a short line is laid out whole; of a very
    // long one only the characters that can reach the visible box are kept,
    // so a document that is one huge line costs a pass over its characters.
    class LineSlicer {
    public:
        explicit LineSlicer(const QFontMetricsF& fm);
        struct Slice {
            QString text;         // the characters to lay out (CR and LF left out)
            double x = 0;         // device x where text starts
            double lineX = 0;     // device x where the whole line starts
            double lineWidth = 0; // and its width
        };
        // line placed in [left, right] by format's justification; the kept
        // characters are those that can reach [xMin, xMax].
        Slice Cut(QStringView line, double left, double right, unsigned format, double xMin, double xMax);

    private:
        double Advance(char32_t c);
        const QFontMetricsF& m_fm;
        std::vector<double> m_bmp; // advances of the basic plane, filled on demand
        QHash<char32_t, double> m_astral;
    };

    QPainter& m_p;
    int m_dpiX;
    int m_dpiY;
    QSize m_size;
    bool m_printing;

    QTransform m_base; // painter transform on entry: our device space -> painter device
    QRectF m_visible;  // the device area that can show anything
    QRectF m_guard;    // m_visible with a margin; geometry beyond it is cut first
    bool m_rasterEngine = true;
    bool m_emulateClip = false;
    bool m_svg = false; // the engine writes XML: text must be XML-safe
    bool m_baseClipOn = false;
    QPainterPath m_baseClip;

    int m_mapMode = MM_TEXT;
    QPoint m_org;
    double m_patternScale = 1.0;
    Pen m_pen{PS_SOLID, 0, RGB(0, 0, 0)};
    Brush m_brush = Brush::MakeSolid(RGB(255, 255, 255));
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    COLORREF m_textColor = RGB(0, 0, 0);
    LOGFONT m_font;

    bool m_inPath = false;
    bool m_hasPath = false;
    QPainterPath m_path;
    QPoint m_current; // logical
    bool m_clipOn = false;
    QPainterPath m_clip; // device, already cut to m_guard
};
