#pragma once
// Test fixtures written record by record: metafiles (placeable and plain) and
// small BMP, JPEG and GIF files with chosen resolutions.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace fixtures {

class WmfWriter {
public:
    // A placeable file with this bounding box (left, top, right, bottom) and units per inch.
    static WmfWriter Placeable(int l, int t, int r, int b, int inch = 1440);
    // A plain file: no placeable header.
    static WmfWriter Plain();

    // A raw record: parameters as 16-bit words, or bytes (padded to a word).
    WmfWriter& Rec(std::uint16_t fn, const std::vector<int>& words);
    WmfWriter& RecBytes(std::uint16_t fn, const QByteArray& params);

    WmfWriter& SetWindowOrg(int x, int y) { return Rec(0x020B, {y, x}); }
    WmfWriter& SetWindowExt(int x, int y) { return Rec(0x020C, {y, x}); }
    WmfWriter& SetViewportOrg(int x, int y) { return Rec(0x020D, {y, x}); }
    WmfWriter& SetViewportExt(int x, int y) { return Rec(0x020E, {y, x}); }
    WmfWriter& SetMapMode(int m) { return Rec(0x0103, {m}); }
    WmfWriter& SetBkMode(int m) { return Rec(0x0102, {m, 0}); }
    WmfWriter& SetBkColor(std::uint32_t c) { return Rec(0x0201, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfWriter& SetTextColor(std::uint32_t c) { return Rec(0x0209, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfWriter& SetTextAlign(int a) { return Rec(0x012E, {a, 0}); }
    WmfWriter& SetPolyFillMode(int m) { return Rec(0x0106, {m, 0}); }
    WmfWriter& SetRop2(int r) { return Rec(0x0104, {r, 0}); }
    WmfWriter& SaveDC() { return Rec(0x001E, {}); }
    WmfWriter& RestoreDC(int n) { return Rec(0x0127, {n}); }

    WmfWriter& CreatePen(int style, int width, std::uint32_t color);
    WmfWriter& CreateBrush(int style, std::uint32_t color, int hatch = 0);
    WmfWriter& CreateFont(int height, const QString& face, int weight = 400, int escapement = 0, int width = 0);
    WmfWriter& Select(int slot) { return Rec(0x012D, {slot}); }
    WmfWriter& Delete(int slot) { return Rec(0x01F0, {slot}); }

    WmfWriter& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
    WmfWriter& Ellipse(int l, int t, int r, int b) { return Rec(0x0418, {b, r, t, l}); }
    WmfWriter& RoundRect(int l, int t, int r, int b, int w, int h) { return Rec(0x061C, {h, w, b, r, t, l}); }
    WmfWriter& ArcLike(std::uint16_t fn, QRect box, QPoint start, QPoint end);
    WmfWriter& Polygon(const std::vector<QPoint>& pts) { return Points(0x0324, pts); }
    WmfWriter& Polyline(const std::vector<QPoint>& pts) { return Points(0x0325, pts); }
    WmfWriter& PolyPolygon(const std::vector<std::vector<QPoint>>& polys);
    WmfWriter& MoveTo(int x, int y) { return Rec(0x0214, {y, x}); }
    WmfWriter& LineTo(int x, int y) { return Rec(0x0213, {y, x}); }
    WmfWriter& IntersectClipRect(int l, int t, int r, int b) { return Rec(0x0416, {b, r, t, l}); }
    WmfWriter& ExcludeClipRect(int l, int t, int r, int b) { return Rec(0x0415, {b, r, t, l}); }
    WmfWriter& TextOut(int x, int y, const QByteArray& text);
    WmfWriter& ExtTextOut(int x, int y, const QByteArray& text, int options, QRect rect,
                          const std::vector<int>& dx = {});
    // Bitmap records; dib is a packed DIB as from Dib().
    WmfWriter& StretchDib(int x, int y, int w, int h, const QByteArray& dib, int srcW, int srcH,
                          std::uint32_t rop = 0x00CC0020);
    WmfWriter& DibStretchBlt(int x, int y, int w, int h, const QByteArray& dib, int srcW, int srcH,
                             std::uint32_t rop = 0x00CC0020);
    WmfWriter& DibBitBlt(int x, int y, const QByteArray& dib, int w, int h, std::uint32_t rop = 0x00CC0020);

    // The whole file; objects is the header's object-table size (0: counted creations).
    QByteArray Bytes(bool eof = true, int objects = 0) const;

private:
    WmfWriter& Points(std::uint16_t fn, const std::vector<QPoint>& pts);
    bool m_placeable = false;
    int m_box[4] = {0, 0, 0, 0};
    int m_inch = 1440;
    QByteArray m_records;
    int m_created = 0;
    std::uint32_t m_maxRecord = 3;
};

// A packed DIB (BITMAPINFOHEADER, colour table, pixels) of img at 1, 4, 8, 24 or
// 32 bits per pixel, stored bottom-up or top-down. Palette formats take the
// image's own colours (at most 2^bpp of them).
QByteArray Dib(const QImage& img, int bpp, bool topDown);

// Raster files. A resolution of 0 writes none.
QByteArray Bmp(const QImage& img, int dpmX, int dpmY);
// JFIF density units: 0 none (aspect only), 1 dots per inch, 2 dots per centimetre.
QByteArray Jpeg(const QImage& img, int units, int xDensity, int yDensity, int quality = 90);
// A GIF with a 256-colour table (exact when the image has at most 256 colours).
QByteArray Gif(const QImage& img);

// The pictures shipped in examples/pictures, as their generator makes them.
QByteArray ExampleBmp();
QByteArray ExampleJpeg();
QByteArray ExampleGif();
QByteArray ExampleWmf();

} // namespace fixtures
