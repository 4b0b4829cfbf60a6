#include "helper_wmf_fixtures.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>

namespace fixtures {
namespace {

void Put16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& out, std::uint32_t v)
{
    Put16(out, int(v & 0xFFFF));
    Put16(out, int(v >> 16));
}
void Set32(QByteArray& out, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

WmfWriter WmfWriter::Placeable(int l, int t, int r, int b, int inch)
{
    WmfWriter w;
    w.m_placeable = true;
    w.m_box[0] = l;
    w.m_box[1] = t;
    w.m_box[2] = r;
    w.m_box[3] = b;
    w.m_inch = inch;
    return w;
}

WmfWriter WmfWriter::Plain()
{
    return WmfWriter();
}

WmfWriter& WmfWriter::Rec(std::uint16_t fn, const std::vector<int>& words)
{
    QByteArray params;
    for (int w : words)
        Put16(params, w);
    return RecBytes(fn, params);
}

WmfWriter& WmfWriter::RecBytes(std::uint16_t fn, const QByteArray& params)
{
    QByteArray p = params;
    if (p.size() & 1)
        p.append('\0');
    const std::uint32_t words = std::uint32_t(3 + p.size() / 2);
    Put32(m_records, words);
    Put16(m_records, fn);
    m_records.append(p);
    m_maxRecord = std::max(m_maxRecord, words);
    return *this;
}

WmfWriter& WmfWriter::CreatePen(int style, int width, std::uint32_t color)
{
    ++m_created;
    return Rec(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
}

WmfWriter& WmfWriter::CreateBrush(int style, std::uint32_t color, int hatch)
{
    ++m_created;
    return Rec(0x02FC, {style, int(color & 0xFFFF), int(color >> 16), hatch});
}

WmfWriter& WmfWriter::CreateFont(int height, const QString& face, int weight, int escapement, int width)
{
    ++m_created;
    QByteArray p;
    Put16(p, height);
    Put16(p, width);
    Put16(p, escapement);
    Put16(p, escapement); // orientation
    Put16(p, weight);
    p.append(QByteArray(8, '\0')); // italic .. pitch and family
    QByteArray name = face.toLatin1().left(31);
    name.append('\0');
    p.append(name);
    return RecBytes(0x02FB, p);
}

WmfWriter& WmfWriter::ArcLike(std::uint16_t fn, QRect box, QPoint start, QPoint end)
{
    const int l = box.left(), t = box.top(), r = box.left() + box.width(), b = box.top() + box.height();
    return Rec(fn, {end.y(), end.x(), start.y(), start.x(), b, r, t, l});
}

WmfWriter& WmfWriter::Points(std::uint16_t fn, const std::vector<QPoint>& pts)
{
    std::vector<int> w{int(pts.size())};
    for (const QPoint& p : pts) {
        w.push_back(p.x());
        w.push_back(p.y());
    }
    return Rec(fn, w);
}

WmfWriter& WmfWriter::PolyPolygon(const std::vector<std::vector<QPoint>>& polys)
{
    std::vector<int> w{int(polys.size())};
    for (const auto& poly : polys)
        w.push_back(int(poly.size()));
    for (const auto& poly : polys) {
        for (const QPoint& p : poly) {
            w.push_back(p.x());
            w.push_back(p.y());
        }
    }
    return Rec(0x0538, w);
}

WmfWriter& WmfWriter::TextOut(int x, int y, const QByteArray& text)
{
    QByteArray p;
    Put16(p, int(text.size()));
    p.append(text);
    if (text.size() & 1)
        p.append('\0');
    Put16(p, y);
    Put16(p, x);
    return RecBytes(0x0521, p);
}

WmfWriter& WmfWriter::ExtTextOut(int x, int y, const QByteArray& text, int options, QRect rect,
                                 const std::vector<int>& dx)
{
    QByteArray p;
    Put16(p, y);
    Put16(p, x);
    Put16(p, int(text.size()));
    Put16(p, options);
    if (options & 0x0006) {
        Put16(p, rect.left());
        Put16(p, rect.top());
        Put16(p, rect.left() + rect.width());
        Put16(p, rect.top() + rect.height());
    }
    p.append(text);
    if (text.size() & 1)
        p.append('\0');
    for (int d : dx)
        Put16(p, d);
    return RecBytes(0x0A32, p);
}

WmfWriter& WmfWriter::StretchDib(int x, int y, int w, int h, const QByteArray& dib, int srcW, int srcH,
                                 std::uint32_t rop)
{
    QByteArray p;
    Put32(p, rop);
    Put16(p, 0); // DIB_RGB_COLORS
    Put16(p, srcH);
    Put16(p, srcW);
    Put16(p, 0);
    Put16(p, 0);
    Put16(p, h);
    Put16(p, w);
    Put16(p, y);
    Put16(p, x);
    p.append(dib);
    return RecBytes(0x0F43, p);
}

WmfWriter& WmfWriter::DibStretchBlt(int x, int y, int w, int h, const QByteArray& dib, int srcW, int srcH,
                                    std::uint32_t rop)
{
    QByteArray p;
    Put32(p, rop);
    Put16(p, srcH);
    Put16(p, srcW);
    Put16(p, 0);
    Put16(p, 0);
    Put16(p, h);
    Put16(p, w);
    Put16(p, y);
    Put16(p, x);
    p.append(dib);
    return RecBytes(0x0B41, p);
}

WmfWriter& WmfWriter::DibBitBlt(int x, int y, const QByteArray& dib, int w, int h, std::uint32_t rop)
{
    QByteArray p;
    Put32(p, rop);
    Put16(p, 0);
    Put16(p, 0);
    Put16(p, h);
    Put16(p, w);
    Put16(p, y);
    Put16(p, x);
    p.append(dib);
    return RecBytes(0x0940, p);
}

QByteArray WmfWriter::Bytes(bool eof, int objects) const
{
    QByteArray body = m_records;
    if (eof) {
        Put32(body, 3);
        Put16(body, 0);
    }
    QByteArray out;
    if (m_placeable) {
        QByteArray h;
        Put32(h, 0x9AC6CDD7u);
        Put16(h, 0);
        for (int v : m_box)
            Put16(h, v);
        Put16(h, m_inch);
        Put32(h, 0);
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= (uchar(h[2 * i]) | (uchar(h[2 * i + 1]) << 8));
        Put16(h, sum);
        out.append(h);
    }
    Put16(out, 1); // in memory
    Put16(out, 9); // header words
    Put16(out, 0x0300);
    Put32(out, std::uint32_t((18 + body.size()) / 2));
    Put16(out, objects ? objects : std::max(m_created, 1));
    Put32(out, m_maxRecord);
    Put16(out, 0);
    out.append(body);
    return out;
}

QByteArray Dib(const QImage& source, int bpp, bool topDown)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    std::vector<QRgb> table;
    std::map<QRgb, int> index;
    if (bpp <= 8) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = img.pixel(x, y) | 0xFF000000u;
                if (!index.count(c) && int(table.size()) < (1 << bpp)) {
                    index[c] = int(table.size());
                    table.push_back(c);
                }
            }
    }
    const int rowBytes = ((w * bpp + 31) / 32) * 4;
    QByteArray out;
    Put32(out, 40);
    Put32(out, std::uint32_t(w));
    Put32(out, std::uint32_t(topDown ? -h : h));
    Put16(out, 1);
    Put16(out, bpp);
    Put32(out, 0); // BI_RGB
    Put32(out, std::uint32_t(rowBytes * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, std::uint32_t(table.size()));
    Put32(out, 0);
    for (QRgb c : table) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            const auto it = index.find(c);
            const int idx = it == index.end() ? 0 : it->second;
            switch (bpp) {
            case 1:
                row[x / 8] = char(uchar(row[x / 8]) | (idx << (7 - x % 8)));
                break;
            case 4:
                row[x / 2] = char(uchar(row[x / 2]) | (x % 2 ? idx : idx << 4));
                break;
            case 8:
                row[x] = char(idx);
                break;
            case 24:
                row[3 * x] = char(qBlue(c));
                row[3 * x + 1] = char(qGreen(c));
                row[3 * x + 2] = char(qRed(c));
                break;
            case 32:
                row[4 * x] = char(qBlue(c));
                row[4 * x + 1] = char(qGreen(c));
                row[4 * x + 2] = char(qRed(c));
                break;
            }
        }
        out.append(row);
    }
    return out;
}

QByteArray Bmp(const QImage& img, int dpmX, int dpmY)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_RGB32).save(&buf, "BMP");
    Set32(data, 38, std::uint32_t(dpmX));
    Set32(data, 42, std::uint32_t(dpmY));
    return data;
}

QByteArray Jpeg(const QImage& img, int units, int xDensity, int yDensity, int quality)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_RGB32).save(&buf, "JPEG", quality);
    const int at = int(data.indexOf(QByteArray("JFIF\0", 5)));
    if (at > 0) {
        data[at + 7] = char(units);
        data[at + 8] = char(xDensity >> 8);
        data[at + 9] = char(xDensity & 0xFF);
        data[at + 10] = char(yDensity >> 8);
        data[at + 11] = char(yDensity & 0xFF);
    }
    return data;
}

QByteArray Gif(const QImage& source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Palette: the image's own colours, or 3-3-2 levels when there are too many.
    std::map<QRgb, int> index;
    std::vector<QRgb> table;
    bool exact = true;
    for (int y = 0; y < h && exact; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            if (!index.count(c)) {
                if (table.size() == 256) {
                    exact = false;
                    break;
                }
                index[c] = int(table.size());
                table.push_back(c);
            }
        }
    if (!exact) {
        table.clear();
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
    }
    table.resize(256, qRgb(0, 0, 0));
    auto indexOf = [&](QRgb c) {
        if (exact)
            return index[c | 0xFF000000u];
        return (qRed(c) * 7 / 255) << 5 | (qGreen(c) * 7 / 255) << 2 | (qBlue(c) * 3 / 255);
    };

    QByteArray out("GIF89a");
    Put16(out, w);
    Put16(out, h);
    out.append(char(0xF7)); // global table of 256 entries
    out.append('\0');
    out.append('\0');
    for (QRgb c : table) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w);
    Put16(out, h);
    out.append('\0');
    const int minCode = 8;
    out.append(char(minCode));

    // LZW with variable code sizes, packed least significant bit first.
    QByteArray codes;
    std::uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code, int size) {
        acc |= std::uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            codes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    const int clear = 1 << minCode;
    int codeSize = minCode + 1;
    int maxCode = clear + 1;
    std::map<std::pair<int, int>, int> dict;
    put(clear, codeSize);
    int cur = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = indexOf(img.pixel(x, y));
            if (cur < 0) {
                cur = v;
                continue;
            }
            const auto it = dict.find({cur, v});
            if (it != dict.end()) {
                cur = it->second;
                continue;
            }
            put(cur, codeSize);
            dict[{cur, v}] = ++maxCode;
            if (maxCode >= (1 << codeSize))
                ++codeSize;
            if (maxCode == 4095) {
                put(clear, codeSize);
                dict.clear();
                codeSize = minCode + 1;
                maxCode = clear + 1;
            }
            cur = v;
        }
    put(cur, codeSize);
    put(clear, codeSize);
    put(clear + 1, minCode + 1);
    if (bits > 0)
        codes.append(char(acc & 0xFF));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray chunk = codes.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append('\0');
    out.append(char(0x3B));
    return out;
}

namespace {

// A sunset: sky from deep blue to orange, a sun, and a dark sea with stripes.
QImage Sunset(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.65);
    sky.setColorAt(0, QColor(30, 40, 110));
    sky.setColorAt(0.6, QColor(200, 90, 120));
    sky.setColorAt(1, QColor(255, 170, 60));
    p.fillRect(QRectF(0, 0, w, h * 0.65), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 120));
    p.drawEllipse(QPointF(w * 0.5, h * 0.65), w * 0.14, w * 0.14);
    QLinearGradient sea(0, h * 0.65, 0, h);
    sea.setColorAt(0, QColor(60, 40, 90));
    sea.setColorAt(1, QColor(15, 20, 50));
    p.fillRect(QRectF(0, h * 0.65, w, h * 0.35), sea);
    p.setPen(QPen(QColor(255, 200, 110), std::max(1.0, h / 120.0)));
    const int stripes = h >= 100 ? 5 : 3;
    for (int i = 1; i <= stripes; ++i) {
        const double y = h * 0.65 + i * h * (0.3 / stripes);
        const double half = w * (0.16 - i * (0.1 / stripes));
        p.drawLine(QPointF(w * 0.5 - half, y), QPointF(w * 0.5 + half, y));
    }
    return img;
}

} // namespace

QByteArray ExampleBmp()
{
    // Uncompressed: a small picture keeps the file at a few KB.
    return Bmp(Sunset(64, 40), 3780, 3780);
}

QByteArray ExampleJpeg()
{
    return Jpeg(Sunset(320, 200), 1, 96, 96, 80);
}

QByteArray ExampleGif()
{
    // Few colours so that the table is exact: flat bands of the same sunset.
    QImage img(120, 80, QImage::Format_RGB32);
    QPainter p(&img);
    const QColor bands[] = {QColor(30, 40, 110), QColor(90, 60, 130), QColor(170, 80, 125), QColor(230, 120, 90),
                            QColor(255, 170, 60)};
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRect(0, i * 10, 120, 10), bands[i]);
    p.fillRect(QRect(0, 50, 120, 30), QColor(20, 25, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 120));
    p.drawEllipse(QPoint(60, 50), 16, 16);
    p.fillRect(QRect(0, 50, 120, 30), QColor(20, 25, 60));
    p.setBrush(QColor(255, 200, 110));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRect(60 - (14 - 3 * i), 54 + 6 * i, 2 * (14 - 3 * i), 2));
    p.end();
    return Gif(img);
}

QByteArray ExampleWmf()
{
    // Shapes on a 4 x 3 inch frame at 576 units per inch: sky, sun, hills, a hatched
    // field, a caption.
    WmfWriter w = WmfWriter::Placeable(0, 0, 2304, 1728, 576);
    w.SetWindowOrg(0, 0).SetWindowExt(2304, 1728).SetBkMode(1);
    w.CreatePen(5, 0, 0);         // 0: no outline
    w.CreateBrush(0, 0x00D8A060); // 1: sky (BGR)
    w.Select(0).Select(1).Rectangle(0, 0, 2304, 1728);
    w.CreateBrush(0, 0x0060D0FF); // 2: sun
    w.Select(2).Ellipse(1500, 250, 1900, 650);
    w.CreateBrush(0, 0x00409030); // 3: hills
    w.Select(3).Polygon({{0, 1200}, {500, 900}, {900, 1100}, {1400, 800}, {2304, 1150}, {2304, 1728}, {0, 1728}});
    w.CreatePen(0, 8, 0x00205010);   // 4: field outline
    w.CreateBrush(2, 0x00207020, 4); // 5: cross-hatched field
    w.Select(4).Select(5).SetBkMode(2).SetBkColor(0x0050B060);
    w.Polygon({{200, 1728}, {700, 1350}, {1600, 1350}, {2100, 1728}});
    w.CreateFont(-160, "Arial", 700); // 6
    w.Select(6).SetBkMode(1).SetTextColor(0x00FFFFFF).SetTextAlign(6 | 24);
    w.TextOut(1152, 1620, "Sleevix");
    return w.Bytes();
}

} // namespace fixtures
