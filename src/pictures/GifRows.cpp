#include "pictures/GifRows.h"

#include "pictures/RowShrink.h"

#include <QtEndian>
#include <algorithm>
#include <new>
#include <vector>

namespace {

// Codes of an image's data, read across its sub-blocks, least significant bit first.
class CodeReader {
public:
    CodeReader(const unsigned char* p, std::int64_t n, std::int64_t at) : m_p(p), m_n(n), m_at(at) { }
    // The next code of bits bits; -1 at the end of the data.
    int Next(int bits)
    {
        while (m_count < bits) {
            if (m_left == 0) {
                if (m_at >= m_n || m_p[m_at] == 0)
                    return -1;
                m_left = m_p[m_at++];
            }
            if (m_at >= m_n)
                return -1;
            m_bits |= std::uint32_t(m_p[m_at++]) << m_count;
            m_count += 8;
            --m_left;
        }
        const int code = int(m_bits & ((1u << bits) - 1));
        m_bits >>= bits;
        m_count -= bits;
        return code;
    }

private:
    const unsigned char* m_p;
    std::int64_t m_n;
    std::int64_t m_at;
    int m_left = 0; // bytes left in the current sub-block
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// The image's colour indices, row by row in display order; pixels the data
// does not reach keep fill.
bool DecodeIndices(const unsigned char* p, std::int64_t n, const GifImage& f, unsigned char fill,
                   std::vector<unsigned char>& out)
{
    const size_t w = size_t(f.width), h = size_t(f.height);
    out.assign(w * h, fill);
    // Display row of each stored row: interlaced images come in four passes.
    std::vector<std::uint32_t> rows;
    rows.reserve(h);
    if (f.interlaced) {
        for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (size_t y = size_t(start); y < h; y += size_t(step))
                rows.push_back(std::uint32_t(y));
    } else {
        for (size_t y = 0; y < h; ++y)
            rows.push_back(std::uint32_t(y));
    }
    constexpr int kMaxCodes = 4096;
    std::vector<std::uint16_t> prefix(kMaxCodes);
    std::vector<unsigned char> suffix(kMaxCodes), first(kMaxCodes), stack(kMaxCodes + 1);
    const int clear = 1 << f.minCodeSize, end = clear + 1;
    for (int c = 0; c < clear; ++c)
        suffix[size_t(c)] = first[size_t(c)] = static_cast<unsigned char>(c);
    int size = f.minCodeSize + 1, next = clear + 2, prev = -1;
    const size_t total = w * h;
    size_t written = 0;
    const auto put = [&](unsigned char index) {
        if (written < total) {
            out[size_t(rows[written / w]) * w + written % w] = index;
            ++written;
        }
    };
    CodeReader reader(p, n, f.data);
    while (written < total) {
        const int code = reader.Next(size);
        if (code < 0 || code == end)
            break; // what is missing keeps fill, as a cut-off picture shows
        if (code == clear) {
            size = f.minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code >= clear)
                return false;
            put(static_cast<unsigned char>(code));
            prev = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes))
            return false;
        // The string of code, written backwards; for the code being defined
        // now it is the previous string and that string's first index.
        int depth = 0;
        int c = code;
        if (code == next) {
            stack[size_t(depth++)] = first[size_t(prev)];
            c = prev;
        }
        while (c >= clear) {
            stack[size_t(depth++)] = suffix[size_t(c)];
            c = prefix[size_t(c)];
        }
        stack[size_t(depth++)] = static_cast<unsigned char>(c);
        const unsigned char head = static_cast<unsigned char>(c);
        while (depth > 0)
            put(stack[size_t(--depth)]);
        if (next < kMaxCodes) {
            prefix[size_t(next)] = std::uint16_t(prev);
            suffix[size_t(next)] = head;
            first[size_t(next)] = first[size_t(prev)];
            ++next;
            if (next == (1 << size) && size < 12)
                ++size;
        }
        prev = code;
    }
    return written > 0;
}

} // namespace

bool FindGifImage(const QByteArray& data, GifImage& f)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const std::int64_t n = data.size();
    f = GifImage();
    if (n < 13)
        return false;
    std::int64_t i = 13;
    if (p[10] & 0x80) {
        f.colours = 2 << (p[10] & 7);
        if (i + 3ll * f.colours > n)
            return false;
        f.palette = p + i;
        i += 3ll * f.colours;
    }
    const auto skipBlocks = [&] {
        while (i < n) {
            const int len = p[i++];
            if (len == 0)
                return true;
            i += len;
        }
        return false;
    };
    while (i < n) {
        const unsigned char b = p[i++];
        if (b == 0x21) {
            if (i >= n)
                return false;
            const unsigned char label = p[i++];
            // A graphic control block: the transparent colour of the image after it.
            if (label == 0xF9 && i + 5 <= n && p[i] >= 4)
                f.transparent = (p[i + 1] & 1) ? p[i + 4] : -1;
            if (!skipBlocks())
                return false;
        } else if (b == 0x2C) {
            if (i + 9 > n)
                return false;
            f.left = qFromLittleEndian<quint16>(p + i);
            f.top = qFromLittleEndian<quint16>(p + i + 2);
            f.width = qFromLittleEndian<quint16>(p + i + 4);
            f.height = qFromLittleEndian<quint16>(p + i + 6);
            const unsigned char flags = p[i + 8];
            i += 9;
            f.interlaced = (flags & 0x40) != 0;
            if (flags & 0x80) {
                f.colours = 2 << (flags & 7);
                if (i + 3ll * f.colours > n)
                    return false;
                f.palette = p + i;
                i += 3ll * f.colours;
            }
            if (i + 1 >= n)
                return false;
            f.minCodeSize = p[i++];
            f.data = i;
            return true;
        } else {
            return false;
        }
    }
    return false;
}

std::int64_t GifShrunkBytes(QSize canvas, QSize frame, QSize target)
{
    return std::int64_t(frame.width()) * frame.height() + std::int64_t(canvas.width()) * 4 +
           RowShrinker::Bytes(canvas, target) + 64 * 1024;
}

bool DecodeGifShrunk(const QByteArray& data, QSize canvas, QSize target, QImage& out)
{
    out = QImage();
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const std::int64_t n = data.size();
    GifImage f;
    if (!FindGifImage(data, f) || f.minCodeSize < 1 || f.minCodeSize > 8 || f.width <= 0 || f.height <= 0 ||
        f.left + f.width > canvas.width() || f.top + f.height > canvas.height())
        return false;
    try {
        std::vector<unsigned char> indices;
        const unsigned char fill = f.transparent >= 0 ? static_cast<unsigned char>(f.transparent) : 0;
        if (!DecodeIndices(p, n, f, fill, indices))
            return false;
        std::uint32_t colours[256];
        for (int c = 0; c < 256; ++c)
            colours[c] =
                c < f.colours ? qRgb(f.palette[3 * c], f.palette[3 * c + 1], f.palette[3 * c + 2]) : qRgb(0, 0, 0);
        bool transparent =
            f.left > 0 || f.top > 0 || f.left + f.width < canvas.width() || f.top + f.height < canvas.height();
        if (f.transparent >= 0) {
            colours[f.transparent] = 0;
            transparent = transparent || std::find(indices.begin(), indices.end(), fill) != indices.end();
        }
        RowShrinker shrinker(canvas, target, QImage::Format_ARGB32_Premultiplied);
        if (!shrinker.IsValid())
            return false;
        std::vector<std::uint32_t> row(size_t(canvas.width()));
        for (int y = 0; y < canvas.height(); ++y) {
            std::fill(row.begin(), row.end(), 0u);
            if (y >= f.top && y < f.top + f.height) {
                const unsigned char* src = indices.data() + size_t(y - f.top) * size_t(f.width);
                for (int x = 0; x < f.width; ++x)
                    row[size_t(f.left + x)] = colours[src[x]];
            }
            shrinker.AddRow(row.data());
        }
        out = shrinker.Take();
        if (!out.isNull() && !transparent)
            out.reinterpretAsFormat(QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        out = QImage();
    }
    return !out.isNull();
}
