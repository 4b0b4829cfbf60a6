/*
 * Turns the bytes of a Windows metafile into a Document: a list of commands that point by index
 * into vectors of points, texts, images and object definitions. ParseWmf checks the headers, then
 * walks the records in file order and gives each one to a Parser, which passes it to the method
 * for its family and reads its fields through a bounds-checked Params. The parser resolves object
 * slots to definition indices as it reads, so a command doesn't change when its slot is later
 * freed and reused. A record that fails ends the walk but keeps the earlier commands; the frame is
 * chosen after the walk.
 */
#include "pictures/WmfDocument.h"

#include "pictures/WmfDib.h"
#include "pictures/WmfRecords.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

namespace wmf {
namespace {

// These three readers do no bounds check, so the caller must know the bytes are there. Any
// alignment will do, which matters because a placeable header shifts everything after it.
std::uint16_t U16(const std::uint8_t* p)
{
    return qFromLittleEndian<quint16>(p);
}
std::int16_t I16(const std::uint8_t* p)
{
    return qFromLittleEndian<qint16>(p);
}
std::uint32_t U32(const std::uint8_t* p)
{
    return qFromLittleEndian<quint32>(p);
}

// Reads the parameters of one record; any read past its end marks it bad.
class Params {
public:
    // Borrows the bytes without copying them, so they must outlive this object. The read position
    // never passes m_n, which is what keeps the subtraction in Left from wrapping.
    Params(const std::uint8_t* p, std::size_t n) : m_p(p), m_n(n) { }
    std::size_t Left() const { return m_n - m_pos; }
    // Compares with what is left instead of adding to the position, so a huge count taken from the
    // file can't wrap around and pass.
    bool Has(std::size_t bytes) const { return bytes <= Left(); }
    // Failure is sticky: once a read falls short this stays false, and the short read itself
    // yields 0. Callers can therefore read a whole group of fields and check once at the end,
    // before they use any value.
    bool ok() const { return m_ok; }
    // The first unread byte. What it points to depends on the reads done so far, so all fixed
    // fields must be consumed before a variable part is taken from here.
    const std::uint8_t* Here() const { return m_p + m_pos; }
    std::uint16_t u16()
    {
        if (!Has(2)) {
            m_ok = false;
            return 0;
        }
        const std::uint16_t v = U16(m_p + m_pos);
        m_pos += 2;
        return v;
    }
    // Reinterprets the same 16 bits as signed: 0xFFFF becomes -1.
    std::int16_t i16() { return std::int16_t(u16()); }
    // Low word first, in two separate statements so that the order of the reads is fixed. Words
    // 0x0020, 0x00CC give 0x00CC0020.
    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        const std::uint32_t hi = u16();
        return lo | (hi << 16);
    }
    std::uint8_t u8()
    {
        if (!Has(1)) {
            m_ok = false;
            return 0;
        }
        return m_p[m_pos++];
    }
    void Skip(std::size_t bytes)
    {
        if (!Has(bytes)) {
            m_ok = false;
            // Moves to the end, so that nothing more can be read from a record whose layout no
            // longer adds up.
            m_pos = m_n;
            return;
        }
        m_pos += bytes;
    }

private:
    const std::uint8_t* m_p;
    std::size_t m_n;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// None marks a free slot, and FreeSlot relies on it to tell a used slot from one already freed.
enum class ObjKind : std::uint8_t { None, Pen, Brush, Font, Palette, Region, Other };
// One entry of the object table. Lookups beyond the table use a default Slot, so a number out of
// range behaves exactly like an empty slot.
struct Slot {
    ObjKind kind = ObjKind::None;
    int index = -1; // into the document's definition vectors (or palettes)
};

// Keeps the three colour bytes and drops the top one, which is no part of the colour's components:
// 0x02FF8040 becomes 0x00FF8040.
COLORREF Colorref(std::uint32_t v)
{
    return v & 0x00FFFFFF;
}

// Serves only to find the record at which the frame's window is fixed. Setting state, moving the
// pen or creating objects doesn't count as drawing here.
bool IsDrawing(std::uint16_t fn)
{
    switch (fn) {
    case META_LINETO:
    case META_POLYGON:
    case META_POLYLINE:
    case META_POLYPOLYGON:
    case META_RECTANGLE:
    case META_ROUNDRECT:
    case META_ELLIPSE:
    case META_ARC:
    case META_CHORD:
    case META_PIE:
    case META_TEXTOUT:
    case META_EXTTEXTOUT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV:
    case META_PATBLT:
    case META_SETPIXEL:
    case META_FILLREGION:
    case META_PAINTREGION:
        return true;
    default:
        return false;
    }
}

class Parser {
public:
    // Both references are kept, not copied, so the document and the limits must outlive the
    // parser.
    Parser(Document& doc, const Limits& limits) : m_doc(doc), m_limits(limits) { }

    // Returns false when the record lies (play ends before it).
    bool Record(std::uint16_t fn, Params& p);

    // Called for each record before it is played. The first drawing record locks the choice, so
    // later window changes can't alter the frame. If no extent has been set by then,
    // m_frameAtFirstDraw stays empty and ParseWmf goes on to its next source.
    void NoteWindowForFrame(std::uint16_t fn)
    {
        if (m_frameLocked)
            return;
        if (IsDrawing(fn)) {
            m_frameLocked = true;
            if (m_haveWindowExt)
                m_frameAtFirstDraw = WindowRect();
        }
    }
    // Extents may be negative to flip an axis, hence the normalising: origin (0, 1000) with extent
    // (500, -1000) gives the rectangle from (0, 0), 500 wide and 1000 high.
    QRectF WindowRect() const { return QRectF(m_winOrg.x(), m_winOrg.y(), m_winExt.x(), m_winExt.y()).normalized(); }
    QRectF m_frameAtFirstDraw;
    // The window at the first non-zero extent, with the origin in force at that moment. It serves
    // when drawing began before any extent was set.
    QRectF m_firstWindow;
    bool m_haveAnyWindowExt = false;
    std::int64_t m_slots = 0;

private:
    // The reference points into a growing vector and holds only until the next command is added,
    // so fill it in at once. Call this only after the record's fields have been checked, or a
    // half-read record would leave a command behind.
    Command& Add(Op op)
    {
        m_doc.commands.push_back(Command{});
        m_doc.commands.back().op = op;
        return m_doc.commands.back();
    }
    // Objects take the lowest free slot; a full table grows (within 16-bit indices)
    // rather than dropping objects that well-formed files never overflow anyway.
    // The freed slots wait in a min-heap, so a file with a million creations
    // costs a million cheap steps rather than a scan of the table for each.
    // False (the definition is dropped) when all 65535 slots are taken.
    bool AddObject(ObjKind kind, int index)
    {
        // Lowest free slot first, because the file refers to objects by the number this rule gives
        // them. With slots 1 and 3 free, the next object becomes 1 and the one after it 3; only
        // then does the table grow.
        if (!m_freeSlots.empty()) {
            m_table[std::size_t(m_freeSlots.top())] = {kind, index};
            m_freeSlots.pop();
            return true;
        }
        if (m_table.size() < 65535) {
            m_table.push_back({kind, index});
            return true;
        }
        return false;
    }
    // The slot is taken first, with the index the definition is about to get, and the definition
    // is stored only if that worked. Definitions are appended and never removed, so indices
    // already written into commands stay valid.
    template <class T> void AddDefinition(std::vector<T>& defs, T def, ObjKind kind)
    {
        if (AddObject(kind, int(defs.size())))
            defs.push_back(std::move(def));
    }
    void FreeSlot(std::size_t i)
    {
        // Deleting an empty or unknown slot does nothing. Without the test for None, a second
        // delete would put the same number in the heap twice, and two new objects would then share
        // one slot.
        if (i < m_table.size() && m_table[i].kind != ObjKind::None) {
            m_table[i] = Slot{};
            m_freeSlots.push(int(i));
        }
    }
    // Appends n points, each stored x before y, and records their range in c. Both checks come
    // before the first append, so a refused record leaves the point list as it was.
    bool Points(Params& p, std::size_t n, Command& c)
    {
        // Four bytes a point: a count of 100 needs 400 bytes still in the record. Going over
        // maxPoints fails the record and so ends the play.
        if (!p.Has(n * 4) || std::int64_t(m_doc.points.size() + n) > m_limits.maxPoints)
            return false;
        c.first = std::uint32_t(m_doc.points.size());
        c.count = std::uint32_t(n);
        for (std::size_t i = 0; i < n; ++i) {
            const int x = p.i16();
            const int y = p.i16();
            m_doc.points.emplace_back(x, y);
        }
        return true;
    }
    // Four i16 in record order bottom, right, top, left.
    void Rect(Params& p, Command& c)
    {
        // Each declarator is evaluated in turn, so the order of the names here is the order of the
        // reads. Rearranging them would swap edges.
        const int b = p.i16(), r = p.i16(), t = p.i16(), l = p.i16();
        c.a[0] = l;
        c.a[1] = t;
        c.a[2] = r;
        c.a[3] = b;
    }
    QString Text(const std::uint8_t* s, std::size_t n)
    {
        // Strings stop at an embedded terminator, as GDI's own writers pad them.
        std::size_t len = 0;
        // Of the five bytes A, B, 0, C, D only AB is kept. The result can thus be shorter than the
        // count in the record, and TextRecord has to trim its advances to match.
        while (len < n && s[len])
            ++len;
        if (len < n)
            n = len;
        return FromCp1252(reinterpret_cast<const char*>(s), qsizetype(n));
    }
    // Text beyond what a play may draw is not kept (its characters and advances
    // would take six bytes each for nothing); the list ends there.
    bool AddText(TextDef t)
    {
        // A running total over the whole file, not a limit per string. The text that crosses the
        // limit is dropped, and the false returned ends the play.
        m_textChars += t.text.size();
        if (m_textChars > m_limits.maxTextChars)
            return false;
        Command& c = Add(Op::Text);
        c.first = std::uint32_t(m_doc.texts.size());
        m_doc.texts.push_back(std::move(t));
        return true;
    }
    // False only for a malformed bitmap, which ends the play. True with imageIndex -1 means the
    // bitmap is not supported, and the caller must cope without an image.
    bool Dib(const std::uint8_t* data, std::size_t size, int colorUsage, int& imageIndex);
    // The records of one family each; Record hands each record to its family.
    bool WindowRecord(std::uint16_t fn, Params& p);
    bool StateRecord(std::uint16_t fn, Params& p);
    bool ShapeRecord(std::uint16_t fn, Params& p);
    bool BlitRecord(std::uint16_t fn, Params& p);
    bool BitmapRecord(std::uint16_t fn, Params& p);
    bool TextRecord(std::uint16_t fn, Params& p);
    bool CreateObjectRecord(std::uint16_t fn, Params& p);
    bool SelectObjectRecord(std::uint16_t fn, Params& p);
    bool RegionRecord(std::uint16_t fn, Params& p);

    Document& m_doc;
    const Limits& m_limits;
    // Indexed by the object numbers the file uses. Entries are blanked when freed but never
    // erased, since erasing would renumber every object after them.
    std::vector<Slot> m_table;
    // Holds each emptied slot of m_table once, with the lowest on top.
    std::priority_queue<int, std::vector<int>, std::greater<int>> m_freeSlots;
    // Needed only while parsing, so palettes don't go into the document. A deleted palette keeps
    // its colours here, so m_selectedPalette remains a valid index.
    std::vector<std::vector<QRgb>> m_palettes;
    int m_selectedPalette = -1;
    // Pixels decoded so far, counted against maxTotalBitmapPixels for bitmaps and brush patterns
    // together.
    std::int64_t m_bitmapPixels = 0;
    std::int64_t m_textChars = 0;
    QPoint m_winOrg{0, 0};
    // A placeholder until the file sets an extent; m_haveWindowExt keeps it from being taken for a
    // real window.
    QPoint m_winExt{1, 1};
    bool m_haveWindowExt = false;
    bool m_frameLocked = false;
};

bool Parser::Dib(const std::uint8_t* data, std::size_t size, int colorUsage, int& imageIndex)
{
    imageIndex = -1;
    // The palette selected at this point of the file is the one that counts, so colours are
    // settled now and a later selection doesn't touch bitmaps already decoded.
    const std::vector<QRgb>* pal = m_selectedPalette >= 0 ? &m_palettes[std::size_t(m_selectedPalette)] : nullptr;
    QImage img;
    // The smaller of the limit for one bitmap and what remains of the total. With 50 allowed for
    // each, 100 in total and 70 already used, this bitmap may have 30 pixels.
    const std::int64_t budget = std::min(m_limits.maxBitmapPixels, m_limits.maxTotalBitmapPixels - m_bitmapPixels);
    const DibResult r = DecodeDib(data, size, colorUsage, pal, std::max<std::int64_t>(budget, 0), img);
    // An unsupported bitmap passes both tests below, leaving imageIndex at -1 and the pixel total
    // as it was.
    if (r == DibResult::Malformed)
        return false;
    if (r == DibResult::Ok) {
        m_bitmapPixels += std::int64_t(img.width()) * img.height();
        imageIndex = int(m_doc.images.size());
        m_doc.images.push_back(std::move(img));
    }
    return true;
}

bool Parser::BitmapRecord(std::uint16_t fn, Params& p)
{
    // Blits carry their parameters in reverse order of the call; the forms without a
    // bitmap (a pattern blit in disguise) have one reserved word more and no DIB.
    const std::size_t recordWords = p.Left() / 2 + 3;
    // The high byte of these function codes is the number of parameter words in the form without a
    // bitmap. For META_DIBBITBLT (0x0940) that is 9: two for rop, two for the source, one reserved
    // and four for the destination. With the three header words the record has 12. The size has to
    // be taken before any field is read, as Left shrinks with each read.
    const bool noBitmap = recordWords == std::size_t((fn >> 8) + 3);
    std::int32_t dx = 0, dy = 0, dw = 0, dh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
    std::uint32_t rop = 0;
    int colorUsage = DIB_RGB_COLORS;
    bool bottomUpSource = false;
    if (fn == META_DIBBITBLT) {
        rop = p.u32();
        sy = p.i16();
        sx = p.i16();
        // The reserved word sits between source and destination. If it weren't consumed, height,
        // width, y and x would each be read one word too early.
        if (noBitmap)
            p.u16();
        dh = p.i16();
        dw = p.i16();
        dy = p.i16();
        dx = p.i16();
        // This record carries a single size: the blit doesn't scale, so the source is as large as
        // the destination.
        sw = dw;
        sh = dh;
    } else if (fn == META_DIBSTRETCHBLT) {
        rop = p.u32();
        sh = p.i16();
        sw = p.i16();
        sy = p.i16();
        sx = p.i16();
        if (noBitmap)
            p.u16();
        dh = p.i16();
        dw = p.i16();
        dy = p.i16();
        dx = p.i16();
    } else if (fn == META_STRETCHDIB) {
        rop = p.u32();
        colorUsage = p.u16();
        sh = p.i16();
        sw = p.i16();
        sy = p.i16();
        sx = p.i16();
        dh = p.i16();
        dw = p.i16();
        dy = p.i16();
        dx = p.i16();
        bottomUpSource = true;
    } else { // META_SETDIBTODEV
        colorUsage = p.u16();
        p.u16(); // scan count
        p.u16(); // start scan
        sy = p.i16();
        sx = p.i16();
        sh = p.i16();
        sw = p.i16();
        dy = p.i16();
        dx = p.i16();
        // Again one size for both sides, here read as the source's and copied to the destination.
        dw = sw;
        dh = sh;
        // The record has no raster operation of its own; a plain copy is what the call does.
        rop = ROP_SRCCOPY;
        bottomUpSource = true;
    }
    // One check covers every field read above, whichever branch ran.
    if (!p.ok())
        return false;
    // Without a bitmap the blit only paints with the brush, so it becomes the same command that
    // META_PATBLT gives. The other two calls have no such form, and a size that happens to match
    // means nothing for them.
    if (noBitmap && fn != META_STRETCHDIB && fn != META_SETDIBTODEV) {
        Command& c = Add(Op::PatBlt);
        c.a[0] = dx;
        c.a[1] = dy;
        c.a[2] = dw;
        c.a[3] = dh;
        c.a[4] = std::int32_t(rop);
        return true;
    }
    int image = -1;
    // The fixed fields are all consumed by now, so the rest of the record is the packed bitmap.
    if (!Dib(p.Here(), p.Left(), colorUsage, image))
        return false;
    if (image < 0)
        return true; // a bitmap we don't draw: skip it, keep playing
    // Stays valid through Add below, which grows the commands and not the images.
    const QImage& img = m_doc.images[std::size_t(image)];
    // In a bitmap 100 rows high, sy 10 and sh 30 mean rows 10 to 39 from the bottom. Counted from
    // the top that begins at 100 - 10 - 30 = 60. A negative or zero height is passed on unchanged.
    if (bottomUpSource && sh > 0)
        sy = img.height() - sy - sh; // these calls count the source from the bottom row
    Command& c = Add(Op::Bitmap);
    c.a[0] = dx;
    c.a[1] = dy;
    c.a[2] = dw;
    c.a[3] = dh;
    c.a[4] = sx;
    c.a[5] = sy;
    c.a[6] = sw;
    c.a[7] = sh;
    c.a[8] = std::int32_t(rop);
    c.first = std::uint32_t(image);
    return true;
}

// Window and viewport records, and the records of one point or offset.
bool Parser::WindowRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_MOVETO:
    case META_LINETO:
    case META_OFFSETCLIPRGN: {
        // The record stores y first. The command holds x in a[0] and y in a[1], as the code that
        // reads commands expects.
        const int y = p.i16();
        const int x = p.i16();
        if (!p.ok())
            return false;
        Op op{};
        switch (fn) {
        case META_SETWINDOWORG:
            op = Op::SetWindowOrg;
            m_winOrg = QPoint(x, y);
            break;
        case META_SETWINDOWEXT:
            op = Op::SetWindowExt;
            // An extent with a zero side can't serve as a frame, so the remembered window stays as
            // it was. The command is still added below, whatever the values.
            if (x != 0 && y != 0) {
                m_winExt = QPoint(x, y);
                m_haveWindowExt = true;
                if (!m_haveAnyWindowExt) {
                    m_haveAnyWindowExt = true;
                    m_firstWindow = WindowRect();
                }
            }
            break;
        case META_SETVIEWPORTORG:
            op = Op::SetViewportOrg;
            break;
        case META_SETVIEWPORTEXT:
            op = Op::SetViewportExt;
            break;
        case META_OFFSETWINDOWORG:
            op = Op::OffsetWindowOrg;
            // The tracked origin has to follow offsets as well, or a frame taken at the first
            // drawing record would sit in the wrong place.
            m_winOrg += QPoint(x, y);
            break;
        case META_OFFSETVIEWPORTORG:
            op = Op::OffsetViewportOrg;
            break;
        case META_MOVETO:
            op = Op::MoveTo;
            break;
        case META_LINETO:
            op = Op::LineTo;
            break;
        default:
            op = Op::OffsetClip;
            break;
        }
        Command& c = Add(op);
        c.a[0] = x;
        c.a[1] = y;
        return true;
    }
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
        // Last argument first, as in the other records; the command turns this round to numerator
        // before denominator, x before y.
        const int yDenom = p.i16(), yNum = p.i16(), xDenom = p.i16(), xNum = p.i16();
        if (!p.ok())
            return false;
        if (xDenom == 0 || yDenom == 0)
            return true; // GDI refuses it; nothing changes
        Command& c = Add(fn == META_SCALEWINDOWEXT ? Op::ScaleWindowExt : Op::ScaleViewportExt);
        c.a[0] = xNum;
        c.a[1] = xDenom;
        c.a[2] = yNum;
        c.a[3] = yDenom;
        return true;
    }
    default:
        return true;
    }
}

// Modes, colours and saved states.
bool Parser::StateRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_SETMAPMODE:
    case META_SETBKMODE:
    case META_SETTEXTALIGN:
    case META_SETPOLYFILLMODE:
    case META_SETROP2:
    case META_RESTOREDC: {
        // RestoreDC takes a signed number, since negative values count back from the latest saved
        // state (-1 is the most recent). The other records hold modes and flags, read as unsigned.
        const int v = fn == META_RESTOREDC ? int(p.i16()) : int(p.u16());
        if (!p.ok())
            return false;
        Op op{};
        switch (fn) {
        case META_SETMAPMODE:
            op = Op::SetMapMode;
            break;
        case META_SETBKMODE:
            op = Op::SetBkMode;
            break;
        case META_SETTEXTALIGN:
            op = Op::SetTextAlign;
            break;
        case META_SETPOLYFILLMODE:
            op = Op::SetPolyFillMode;
            break;
        case META_SETROP2:
            op = Op::SetRop2;
            break;
        default:
            op = Op::RestoreDC;
            break;
        }
        Add(op).a[0] = v;
        return true;
    }
    case META_SAVEDC:
        Add(Op::SaveDC);
        return true;
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR: {
        const std::uint32_t c = p.u32();
        if (!p.ok())
            return false;
        Add(fn == META_SETBKCOLOR ? Op::SetBkColor : Op::SetTextColor).a[0] = std::int32_t(Colorref(c));
        return true;
    }
    default:
        return true;
    }
}

// Pixels, polygons, rectangles (and clip rectangles), arcs.
bool Parser::ShapeRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_SETPIXEL: {
        const std::uint32_t color = p.u32();
        // Colour, then y, then x: the arguments of the call in reverse.
        const int y = p.i16(), x = p.i16();
        if (!p.ok())
            return false;
        Command& c = Add(Op::SetPixel);
        c.a[0] = x;
        c.a[1] = y;
        c.a[2] = std::int32_t(Colorref(color));
        return true;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        const std::size_t n = p.u16();
        if (!p.ok())
            return false;
        // Built on the side and added only when the points are in, so a failure leaves no command
        // without its points.
        Command c;
        c.op = fn == META_POLYGON ? Op::Polygon : Op::Polyline;
        if (!Points(p, n, c))
            return false;
        m_doc.commands.push_back(c);
        return true;
    }
    case META_POLYPOLYGON: {
        const std::size_t polys = p.u16();
        // The counts come first, two bytes each. Checking them all here keeps a false number of
        // polygons from filling polyCounts with zeros.
        if (!p.ok() || !p.Has(polys * 2))
            return false;
        std::size_t total = 0;
        Command c;
        c.op = Op::PolyPolygon;
        // The command has two ranges: first2 and count2 select the sizes of the polygons, first
        // and count their points in one run. Sizes 3 and 4 mean seven points, the first three
        // belonging to the first polygon.
        c.first2 = std::uint32_t(m_doc.polyCounts.size());
        c.count2 = std::uint32_t(polys);
        for (std::size_t i = 0; i < polys; ++i) {
            const int n = p.u16();
            total += std::size_t(n);
            m_doc.polyCounts.push_back(n);
        }
        if (!Points(p, total, c)) {
            // Takes back the sizes just added, so the list holds only those that belong to a
            // command.
            m_doc.polyCounts.resize(c.first2);
            return false;
        }
        m_doc.commands.push_back(c);
        return true;
    }
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: {
        Command c;
        c.op = fn == META_RECTANGLE           ? Op::Rectangle
               : fn == META_ELLIPSE           ? Op::Ellipse
               : fn == META_INTERSECTCLIPRECT ? Op::IntersectClip
                                              : Op::ExcludeClip;
        // All four records share one layout, so clip rectangles are read just like shapes.
        Rect(p, c);
        if (!p.ok())
            return false;
        m_doc.commands.push_back(c);
        return true;
    }
    case META_ROUNDRECT: {
        // The corner's height and width come before the rectangle, being the last arguments of the
        // call.
        const int h = p.i16(), w = p.i16();
        Command c;
        c.op = Op::RoundRect;
        Rect(p, c);
        if (!p.ok())
            return false;
        c.a[4] = w;
        c.a[5] = h;
        m_doc.commands.push_back(c);
        return true;
    }
    case META_ARC:
    case META_CHORD:
    case META_PIE: {
        // End point before start point, y before x. The command puts the start in a[4] and a[5]
        // and the end in a[6] and a[7].
        const int ye = p.i16(), xe = p.i16(), ys = p.i16(), xs = p.i16();
        Command c;
        c.op = fn == META_ARC ? Op::Arc : fn == META_CHORD ? Op::Chord : Op::Pie;
        Rect(p, c);
        if (!p.ok())
            return false;
        c.a[4] = xs;
        c.a[5] = ys;
        c.a[6] = xe;
        c.a[7] = ye;
        m_doc.commands.push_back(c);
        return true;
    }
    default:
        return true;
    }
}

// Pattern blits and bitmaps.
bool Parser::BlitRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_PATBLT: {
        const std::uint32_t rop = p.u32();
        const int h = p.i16(), w = p.i16(), y = p.i16(), x = p.i16();
        if (!p.ok())
            return false;
        Command& c = Add(Op::PatBlt);
        c.a[0] = x;
        c.a[1] = y;
        c.a[2] = w;
        c.a[3] = h;
        c.a[4] = std::int32_t(rop);
        return true;
    }
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV:
        return BitmapRecord(fn, p);
    default:
        return true;
    }
}

// Text, plain and with options and advances.
bool Parser::TextRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_TEXTOUT: {
        const std::size_t len = p.u16();
        // Strings are padded to a whole number of words: a length of 5 takes 6 bytes. Here the
        // position follows the string, so the padding byte has to be present.
        if (!p.ok() || !p.Has(len + (len & 1)))
            return false;
        TextDef t;
        t.text = Text(p.Here(), len);
        // Goes by the stored length, not by the length of the decoded text, which may have stopped
        // earlier at a zero byte.
        p.Skip(len + (len & 1));
        const int y = p.i16(), x = p.i16();
        if (!p.ok())
            return false;
        t.pos = QPoint(x, y);
        if (!AddText(std::move(t)))
            return false;
        return true;
    }
    case META_EXTTEXTOUT: {
        TextDef t;
        t.ext = true;
        const int y = p.i16(), x = p.i16();
        // Read as signed, so a length of 0x8000 or more turns negative and fails the record below.
        const int len = p.i16();
        t.options = p.u16();
        if (!p.ok() || len < 0)
            return false;
        // The rectangle is in the record only when one of these flags is set. Reading it
        // regardless would swallow the first eight bytes of the string.
        if (t.options & (ETO_OPAQUE | ETO_CLIPPED)) {
            const int l = p.i16(), tp = p.i16(), r = p.i16(), b = p.i16();
            t.rect = QRect(l, tp, r - l, b - tp); // may be unnormalised; the player sorts it out
        }
        const std::size_t n = std::size_t(len);
        // Also catches a rectangle that ran past the end, since the reads above weren't checked
        // until now.
        if (!p.ok() || !p.Has(n))
            return false;
        t.text = Text(p.Here(), n);
        // More lenient than META_TEXTOUT: a string of odd length may end the record without its
        // padding byte, and the skip then simply stops at the end.
        p.Skip(std::min(n + (n & 1), p.Left()));
        // The advances are optional; when present there is one per byte.
        if (p.Has(n * 2) && n > 0) {
            // The n advances are read first and then cut to the characters kept. For five bytes
            // whose third is zero, five advances are read and two remain. With fewer than n left
            // in the record, dx stays empty.
            t.dx.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                t.dx[i] = p.i16();
            t.dx.resize(std::size_t(t.text.size()));
        }
        t.pos = QPoint(x, y);
        if (!AddText(std::move(t)))
            return false;
        return true;
    }
    default:
        return true;
    }
}

// Pens, brushes, fonts and palettes: each takes a slot of the object table.
bool Parser::CreateObjectRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_CREATEPENINDIRECT: {
        PenDef pen;
        pen.style = p.u16();
        pen.width = p.i16();
        p.i16(); // the unused y of the width
        // The colour is read after the pen's width pair. A short record makes these reads return
        // 0, and the check below then drops the pen.
        pen.color = Colorref(p.u32());
        if (!p.ok())
            return false;
        AddDefinition(m_doc.pens, pen, ObjKind::Pen);
        return true;
    }
    case META_CREATEBRUSHINDIRECT: {
        BrushDef b;
        b.style = p.u16();
        b.color = Colorref(p.u32());
        b.hatch = p.u16();
        if (!p.ok())
            return false;
        // Turned into a plain fill of the given colour, so that no brush claims a pattern without
        // having an image for it.
        if (b.style == BS_PATTERN || b.style == BS_DIBPATTERN || b.style == BS_DIBPATTERNPT)
            b.style = BS_SOLID; // no pattern travels with this record
        AddDefinition(m_doc.brushes, b, ObjKind::Brush);
        return true;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        const int style = p.u16();
        const int colorUsage = p.u16();
        if (!p.ok())
            return false;
        BrushDef b;
        b.style = BS_DIBPATTERN;
        b.color = RGB(128, 128, 128);
        if (style == BS_PATTERN) {
            // A device-dependent bitmap: draw it as a mid-grey fill rather than guess its layout.
            b.style = BS_SOLID;
        } else {
            // The pattern draws on the same pixel budget as the bitmaps. The image is entered in
            // the document's list too, although the brush holds its own QImage; the two share
            // their pixels.
            int image = -1;
            if (!Dib(p.Here(), p.Left(), colorUsage, image))
                return false;
            if (image >= 0)
                b.pattern = m_doc.images[std::size_t(image)];
            else
                b.style = BS_SOLID;
        }
        // A pattern that can't be drawn still has to become a brush and take its slot. Otherwise
        // every later object would get a lower number than the file counts on.
        AddDefinition(m_doc.brushes, std::move(b), ObjKind::Brush);
        return true;
    }
    case META_CREATEPATTERNBRUSH: {
        // Device-dependent pattern: approximated by a mid-grey brush.
        BrushDef b;
        b.style = BS_SOLID;
        b.color = RGB(128, 128, 128);
        AddDefinition(m_doc.brushes, b, ObjKind::Brush);
        return true;
    }
    case META_CREATEFONTINDIRECT: {
        FontDef f;
        f.height = p.i16();
        f.width = p.i16();
        f.escapement = p.i16();
        p.i16(); // orientation
        f.weight = p.i16();
        f.italic = p.u8() != 0;
        f.underline = p.u8() != 0;
        f.strikeOut = p.u8() != 0;
        f.charSet = p.u8();
        p.u8(); // out precision
        p.u8(); // clip precision
        p.u8(); // quality
        p.u8(); // pitch and family
        if (!p.ok())
            return false;
        // The face name fills the rest of the record, up to 32 bytes, and may be cut short or
        // absent; that is no error. Text ends it at the first zero byte.
        f.face = Text(p.Here(), std::min<std::size_t>(p.Left(), 32));
        AddDefinition(m_doc.fonts, std::move(f), ObjKind::Font);
        return true;
    }
    case META_CREATEPALETTE: {
        p.u16(); // version
        const std::size_t n = p.u16();
        // Four bytes an entry: red, green, blue and a flags byte that is read and ignored. The
        // check precedes the allocation, so a false count reserves nothing.
        if (!p.ok() || !p.Has(n * 4))
            return false;
        std::vector<QRgb> pal(n);
        for (std::size_t i = 0; i < n; ++i) {
            const int r = p.u8(), g = p.u8(), b = p.u8();
            p.u8();
            pal[i] = qRgb(r, g, b);
        }
        AddDefinition(m_palettes, std::move(pal), ObjKind::Palette);
        return true;
    }
    default:
        return true;
    }
}

// Selecting and deleting objects by slot.
bool Parser::SelectObjectRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_SELECTOBJECT:
    case META_SELECTPALETTE:
    case META_SELECTCLIPREGION:
    case META_DELETEOBJECT: {
        const std::size_t i = p.u16();
        if (!p.ok())
            return false;
        // A copy, with kind None for a number beyond the table. All the branches below can use it
        // without a further range check.
        const Slot s = i < m_table.size() ? m_table[i] : Slot{};
        if (fn == META_DELETEOBJECT) {
            // The state keeps its own copy of what is selected, so freeing the slot is all.
            FreeSlot(i);
            return true;
        }
        if (fn == META_SELECTCLIPREGION) {
            // Carries -1 when the slot holds no region, so the command is issued either way,
            // unlike the other selections, which do nothing for an empty slot.
            Add(Op::SelectClipRegion).a[0] = s.kind == ObjKind::Region ? s.index : -1;
            return true;
        }
        switch (s.kind) {
        case ObjKind::Pen:
            Add(Op::SelectPen).a[0] = s.index;
            break;
        case ObjKind::Brush:
            Add(Op::SelectBrush).a[0] = s.index;
            break;
        case ObjKind::Font:
            Add(Op::SelectFont).a[0] = s.index;
            break;
        case ObjKind::Region:
            Add(Op::SelectClipRegion).a[0] = s.index;
            break;
        case ObjKind::Palette:
            // Adds no command: the palette matters only for decoding the bitmaps that follow,
            // which happens in this parser.
            m_selectedPalette = s.index;
            break;
        default:
            break; // empty slot: GDI fails the call and goes on
        }
        return true;
    }
    default:
        return true;
    }
}

// Regions: their definition and the records that paint them.
bool Parser::RegionRecord(std::uint16_t fn, Params& p)
{
    switch (fn) {
    case META_CREATEREGION: {
        // Region object: a header, the bounding box, then scans of left/right pairs.
        p.u16(); // next in chain
        p.u16(); // object type
        p.u32(); // object count
        p.i16(); // region size
        const int scans = p.i16();
        p.i16(); // max scan
        p.i16();
        p.i16();
        p.i16();
        p.i16(); // bounding box
        // All the header fields above, including those ignored, had to be read to reach the first
        // scan.
        if (!p.ok() || scans < 0)
            return false;
        RegionDef reg;
        for (int s = 0; s < scans; ++s) {
            // The number of x coordinates in this scan, not of pairs: a count of 4 describes two
            // spans between the same top and bottom.
            const int count = p.u16();
            const int top = p.i16();
            const int bottom = p.i16();
            // Room for the coordinates and the repeated count after them. A count of 4 needs 10
            // bytes.
            if (!p.ok() || !p.Has(std::size_t(count) * 2 + 2))
                return false;
            for (int k = 0; k + 1 < count; k += 2) {
                const int l = p.i16();
                const int r = p.i16();
                // Empty and reversed spans are left out, and so is whatever exceeds 100000
                // rectangles. The loop reads on all the same, as the next scan starts only after
                // this one's coordinates.
                if (r > l && bottom > top && std::int64_t(reg.rects.size()) < 100000)
                    reg.rects.emplace_back(QPoint(l, top), QPoint(r - 1, bottom - 1));
            }
            // An odd count leaves one coordinate without a partner. It is consumed so that the
            // repeated count is read from its proper place.
            if (count & 1)
                p.u16();
            p.u16(); // count again
            if (!p.ok())
                return false;
        }
        AddDefinition(m_doc.regions, std::move(reg), ObjKind::Region);
        return true;
    }
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_PAINTREGION:
    case META_INVERTREGION: {
        const std::size_t reg = p.u16();
        std::size_t brush = 0;
        int fw = 0, fh = 0;
        // The brush and the frame size are present only in some of these records; where absent,
        // the values set above stand.
        if (fn == META_FILLREGION) {
            brush = p.u16();
        } else if (fn == META_FRAMEREGION) {
            brush = p.u16();
            fh = p.i16();
            fw = p.i16();
        }
        if (!p.ok())
            return false;
        // The slot is resolved now, because its number may stand for another object by the time
        // the commands are played. A slot without a region makes the record a no-op, not an error.
        const Slot r = reg < m_table.size() ? m_table[reg] : Slot{};
        if (r.kind != ObjKind::Region)
            return true;
        Command c;
        c.op = fn == META_FILLREGION    ? Op::FillRegion
               : fn == META_FRAMEREGION ? Op::FrameRegion
               : fn == META_PAINTREGION ? Op::PaintRegion
                                        : Op::InvertRegion;
        c.a[0] = r.index;
        // Painting and inverting name no brush in the record, which -1 expresses. Filling and
        // framing replace it below or add no command at all.
        c.a[1] = -1;
        if (fn == META_FILLREGION || fn == META_FRAMEREGION) {
            const Slot b = brush < m_table.size() ? m_table[brush] : Slot{};
            if (b.kind != ObjKind::Brush)
                return true;
            c.a[1] = b.index;
        }
        c.a[2] = fw;
        c.a[3] = fh;
        m_doc.commands.push_back(c);
        return true;
    }
    default:
        return true;
    }
}

bool Parser::Record(std::uint16_t fn, Params& p)
{
    // A new function code has to be listed both here and in its family's method: each of them lets
    // an unlisted code pass silently as success. If it draws, IsDrawing needs it too, or the frame
    // may be taken from a later window.
    switch (fn) {
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_MOVETO:
    case META_LINETO:
    case META_OFFSETCLIPRGN:
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
        return WindowRecord(fn, p);
    case META_SETMAPMODE:
    case META_SETBKMODE:
    case META_SETTEXTALIGN:
    case META_SETPOLYFILLMODE:
    case META_SETROP2:
    case META_RESTOREDC:
    case META_SAVEDC:
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR:
        return StateRecord(fn, p);
    case META_SETPIXEL:
    case META_POLYGON:
    case META_POLYLINE:
    case META_POLYPOLYGON:
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT:
    case META_ROUNDRECT:
    case META_ARC:
    case META_CHORD:
    case META_PIE:
        return ShapeRecord(fn, p);
    case META_PATBLT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV:
        return BlitRecord(fn, p);
    case META_TEXTOUT:
    case META_EXTTEXTOUT:
        return TextRecord(fn, p);
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE:
        return CreateObjectRecord(fn, p);
    case META_SELECTOBJECT:
    case META_SELECTPALETTE:
    case META_SELECTCLIPREGION:
    case META_DELETEOBJECT:
        return SelectObjectRecord(fn, p);
    case META_CREATEREGION:
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_PAINTREGION:
    case META_INVERTREGION:
        return RegionRecord(fn, p);
    default:
        // Records we don't draw (escapes, palette animation, flood fills, ...) are
        // skipped by their size.
        return true;
    }
}

// Widens the range lo to hi so that it includes v. It works from the inverted start in
// DrawingBounds, where the first value becomes both ends.
void Note(std::int64_t& lo, std::int64_t& hi, std::int64_t v)
{
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// Bounding box of the coordinates the drawing commands use (for files that say
// nothing about their size).
QRectF DrawingBounds(const Document& doc)
{
    // Starts with the range inside out, so that the final test can tell that nothing was noted.
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), x1 = std::numeric_limits<std::int64_t>::min();
    std::int64_t y0 = x0, y1 = x1;
    // Takes coordinates as they stand in the commands, without applying any window or viewport
    // change between them. Text, single pixels, regions and clipping add nothing to the box.
    for (const Command& c : doc.commands) {
        switch (c.op) {
        case Op::Polygon:
        case Op::Polyline:
        case Op::PolyPolygon:
            for (std::uint32_t i = 0; i < c.count; ++i) {
                const QPoint& pt = doc.points[c.first + i];
                Note(x0, x1, pt.x());
                Note(y0, y1, pt.y());
            }
            break;
        case Op::Rectangle:
        case Op::Ellipse:
        case Op::RoundRect:
        case Op::Arc:
        case Op::Chord:
        case Op::Pie:
            Note(x0, x1, c.a[0]);
            Note(x0, x1, c.a[2]);
            Note(y0, y1, c.a[1]);
            Note(y0, y1, c.a[3]);
            break;
        case Op::MoveTo:
        case Op::LineTo:
            Note(x0, x1, c.a[0]);
            Note(y0, y1, c.a[1]);
            break;
        case Op::Bitmap:
        case Op::PatBlt:
            Note(x0, x1, c.a[0]);
            // The far edge is start plus size, which may be negative for a mirrored blit: x 100
            // with width -40 notes 100 and 60. Adding in 64 bits keeps the sum from overflowing.
            Note(x0, x1, std::int64_t(c.a[0]) + c.a[2]);
            Note(y0, y1, c.a[1]);
            Note(y0, y1, std::int64_t(c.a[1]) + c.a[3]);
            break;
        default:
            break;
        }
    }
    if (x0 > x1 || y0 > y1)
        return QRectF();
    return QRectF(double(x0), double(y0), double(x1 - x0), double(y1 - y0));
}

// Converts to hundredths of a millimetre, 2540 to the inch: 720 units at 1440 per inch give 1270.
// unitsPerInch must not be zero.
std::int32_t Himetric(double extent, int unitsPerInch)
{
    const double hm = std::round(std::fabs(extent) * 2540.0 / unitsPerInch);
    // Clamped while still a double, since converting a value beyond the range of the integer would
    // be undefined. The lower bound keeps a tiny picture from ending up with no size.
    return std::int32_t(std::clamp(hm, 1.0, double(kMaxHimetric)));
}

// The plain header has no signature, so three fields must all fit: the type, the header's length
// of 9 words and one of two version numbers.
bool PlainHeaderAt(const std::uint8_t* p, std::size_t n)
{
    if (n < std::size_t(kMetaHeaderSize))
        return false;
    const std::uint16_t type = U16(p), headerWords = U16(p + 2), version = U16(p + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

} // namespace

// Only a quick look at the start. The placeable key alone is enough here, so ParseWmf may still
// refuse data that this accepts.
bool LooksLikeWmf(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    const std::size_t n = std::size_t(data.size());
    if (n >= 4 && U32(p) == kPlaceableKey)
        return true;
    return PlainHeaderAt(p, n);
}

// False means there is nothing to show: too large, a bad header, or no frame to be found. Damage
// further on isn't a failure; it sets doc.truncated and keeps the commands read so far. After
// false, doc may be partly filled and shouldn't be used.
bool ParseWmf(const QByteArray& data, Document& doc, const Limits& limits)
{
    doc = Document();
    if (data.size() > limits.maxFileBytes)
        return false;
    const auto* base = reinterpret_cast<const std::uint8_t*>(data.constData());
    const std::size_t size = std::size_t(data.size());
    std::size_t pos = 0;
    QRectF bbox;
    if (size >= 4 && U32(base) == kPlaceableKey) {
        // Needed before the fixed offsets below are read, and it also keeps size - pos from
        // wrapping once pos is moved past this header.
        if (size < std::size_t(kPlaceableHeaderSize))
            return false;
        const int l = I16(base + 6), t = I16(base + 8), r = I16(base + 10), b = I16(base + 12);
        const int inch = U16(base + 14);
        // The checksum is the XOR of the ten words before it. A mismatch is only noted in the
        // document; the file is still read.
        std::uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= U16(base + 2 * i);
        doc.checksumOk = sum == U16(base + 20);
        doc.placeable = true;
        // A zero would lead to a division by zero in Himetric, so 1440 units to the inch stand in
        // for it.
        doc.unitsPerInch = inch > 0 ? inch : 1440;
        // Normalised, since the corners may come in either order. An empty box is no error: the
        // search for a frame below simply passes over it.
        bbox = QRectF(QPointF(l, t), QPointF(r, b)).normalized();
        pos = kPlaceableHeaderSize;
    }
    if (!PlainHeaderAt(base + pos, size - pos))
        return false;
    const std::size_t headerWords = U16(base + pos + 2);
    pos += headerWords * 2;

    Parser parser(doc, limits);
    std::int64_t records = 0;
    // Running out of data exactly at the end of a record ends the loop without setting truncated,
    // even if no META_EOF was seen.
    while (pos < size) {
        if (size - pos < std::size_t(kRecordHeaderSize)) {
            doc.truncated = true;
            break;
        }
        // Counted in 16-bit words, header included. It is widened to 64 bits so that doubling the
        // largest 32-bit value can't overflow.
        const std::uint64_t words = U32(base + pos);
        const std::uint16_t fn = U16(base + pos + 4);
        // Tested before the size, so an end record with a wrong size still ends the file normally.
        if (fn == META_EOF)
            break;
        // Three words are the header alone: four bytes of size and two of function. Anything less
        // would make the parameter length below wrap, and a size of zero would keep the loop on
        // the spot for ever.
        if (words < 3 || words * 2 > size - pos) {
            doc.truncated = true;
            break;
        }
        if (++records > limits.maxRecords) {
            doc.truncated = true;
            break;
        }
        // Comes before Record so that the window counts even when this first drawing record turns
        // out to be bad.
        parser.NoteWindowForFrame(fn);
        // Limited to this record's own parameters, so a false count inside it can't reach into the
        // next one. A size of 5 words leaves 4 bytes.
        Params params(base + pos + kRecordHeaderSize, std::size_t(words * 2) - kRecordHeaderSize);
        if (!parser.Record(fn, params)) {
            doc.truncated = true;
            break;
        }
        // Advances by the declared size, however much of the record was read, so unknown records
        // and trailing fields are passed over.
        pos += std::size_t(words * 2);
    }

    // The frame: the placeable header's box, else the window in force when drawing
    // began, else the first window set anywhere, else what the drawing covers.
    QRectF frame = bbox;
    // Each source is tried only if those before it gave no area, so a placeable header with an
    // empty box falls through to the window.
    if (frame.width() <= 0 || frame.height() <= 0)
        frame = parser.m_frameAtFirstDraw;
    if (frame.width() <= 0 || frame.height() <= 0)
        frame = parser.m_haveAnyWindowExt ? parser.m_firstWindow : QRectF();
    if (frame.width() <= 0 || frame.height() <= 0)
        frame = DrawingBounds(doc);
    // Also reached when all the drawing lies on one horizontal or vertical line, as its box then
    // has no area.
    if (frame.width() <= 0 || frame.height() <= 0)
        return false;
    doc.frame = frame;
    doc.hmWidth = Himetric(frame.width(), doc.unitsPerInch);
    doc.hmHeight = Himetric(frame.height(), doc.unitsPerInch);
    return true;
}

} // namespace wmf
