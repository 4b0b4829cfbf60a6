#pragma once
// Turns a stored font record into a QFont for a given paint device.
//
// Documents name Windows faces ("Times New Roman", "Arial", "Courier New"); on
// this system their metric twins (Liberation Serif, Sans, Mono) keep the line
// widths and breaks the document was designed with, so those are preferred
// over whatever generic fallback the font system would pick.
#include "platform/WinTypes.h"

#include <QFont>
#include <QPointF>
#include <QString>

class QColor;
class QPaintDevice;
class QPainter;

namespace FontResolver {

// The installed family to use for a face name: the face itself when installed
// (case-insensitive), else its metric twin, else the face unchanged (the font
// system then substitutes on its own). An empty face gives the default serif.
QString ResolveFamily(const QString& face);

// A font whose cell height (ascent + descent) on device is as close as possible
// to cellHeightPx device pixels; a negative value asks for that em height
// instead, 0 for a default 12-point font. Weight, italic, underline, strikeout,
// the average width (lfWidth, in the same pixel scale as the height when
// pxPerUnit is given) and the antialiasing wish come from lf.
// pxPerUnit converts the record's lengths to device pixels.
QFont MakeFont(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device);

// Largest pixel size we ask the font system for. Its metrics are 16-bit
// quantities that wrap past 16384 pixels (a negative ascent, nothing drawn),
// and glyphs reach beyond their em, so sizes stop well short of that. The
// width a record asks for is bounded the same way: a glyph's em, stretched,
// stays within this many pixels.
constexpr int kMaxPixelSize = 12000;

// The widest em (pixel size times stretch) the font engine is asked to render
// as a bitmap: its rasteriser fails on glyphs much wider than this, and the
// failure takes the program down with it.
constexpr int kMaxBitmapEmPx = 1024;

// The widest stretch (percent) asked of a font. The font system takes up to
// 4000, but its glyph transform wraps past about 3500 for some faces (DejaVu,
// and about 3000 for narrow ones): a wider stretch comes out narrow instead.
constexpr int kMaxStretch = 3000;

// Every font the program draws, from a document or from a picture, goes through
// these bounds before any font engine sees it.
// The pixel size to ask for when px device pixels are wanted: 1 to kMaxPixelSize.
int BoundedPixelSize(double px);
// The stretch to ask for when glyphs percent of their own width are wanted at
// pixelSize device pixels: 1 to kMaxStretch, and the stretched em within
// kMaxPixelSize.
int BoundedStretch(double percent, double pixelSize);

// The em width of a font in pixels, its stretch included.
double StretchedEmPx(const QFont& font);

// True when the font's glyphs must be drawn as filled outlines rather than
// through the font engine's bitmaps: they are stretched wider than the engine
// can render (see kMaxBitmapEmPx). deviceScale is the device pixels per unit of
// the font's pixel size (the painter's scale when it draws under a transform).
bool DrawAsOutlines(const QFont& font, double deviceScale = 1.0);

// Draws text as filled glyph outlines starting at baseline, in the painter's
// current composition mode.
void FillTextOutlines(QPainter& painter, QPointF baseline, const QFont& font, const QString& text, const QColor& color);

} // namespace FontResolver
