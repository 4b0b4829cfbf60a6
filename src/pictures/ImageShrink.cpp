#include "pictures/ImageShrink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Weights are fixed-point with this many bits, those of one result pixel
// adding up to exactly one, so that a plain colour stays exactly itself. The
// first pass makes 8 + 8 bits a channel and keeps the top 15, which the second
// multiplies as signed 16-bit numbers.
constexpr int kWeightBits = 8;
constexpr int kWeightOne = 1 << kWeightBits;

// A result pixel spans less than two source pixels, so it touches at most
// three: their indices (the last ones repeated, with no weight, where there
// are fewer) and weights.
struct Taps {
    int index[3];
    int weight[3];
    // The weights as the second pass multiplies them: the first two side by
    // side in every channel, then the third beside a zero.
    alignas(16) std::int16_t pair[8];
    alignas(16) std::int16_t third[8];
};

std::vector<Taps> MakeTaps(int from, int to)
{
    std::vector<Taps> taps(static_cast<size_t>(to));
    const std::int64_t S = from, D = to;
    for (int d = 0; d < to; ++d) {
        // In units of 1/D source pixel: result pixel d covers [d * S, (d + 1) * S).
        const std::int64_t lo = d * S, hi = (d + 1) * S;
        const int s0 = int(lo / D), s1 = int((hi - 1) / D);
        Taps& t = taps[size_t(d)];
        int sum = 0, largest = 0;
        std::int64_t largestOverlap = -1;
        for (int k = 0; k < 3; ++k) {
            const int s = s0 + k;
            t.index[k] = std::min(s, s1);
            t.weight[k] = 0;
            if (s > s1)
                continue;
            const std::int64_t overlap = std::min((s + 1) * D, hi) - std::max(s * D, lo);
            t.weight[k] = int((overlap * kWeightOne + S / 2) / S);
            sum += t.weight[k];
            if (overlap > largestOverlap) {
                largestOverlap = overlap;
                largest = k;
            }
        }
        t.weight[largest] += kWeightOne - sum; // what rounding left over, either way
        for (int c = 0; c < 4; ++c) {
            t.pair[2 * c] = std::int16_t(t.weight[0]);
            t.pair[2 * c + 1] = std::int16_t(t.weight[1]);
            t.third[2 * c] = std::int16_t(t.weight[2]);
            t.third[2 * c + 1] = 0;
        }
    }
    return taps;
}

// A folder's thumbnails mostly come in a few sizes: the taps of the last one
// made on this thread are kept for the next.
const std::vector<Taps>& TapsFor(int from, int to, bool across)
{
    struct Kept {
        int from = -1;
        int to = -1;
        std::vector<Taps> taps;
    };
    thread_local Kept kept[2];
    Kept& k = kept[across ? 0 : 1];
    if (k.from != from || k.to != to) {
        k.taps = MakeTaps(from, to);
        k.from = from;
        k.to = to;
    }
    return k.taps;
}

// The first pass: one result row's three source rows, weighed and added, for
// every byte of the row.
void AddRows(const uchar* r0, const uchar* r1, const uchar* r2, const int* w, size_t bytes, std::uint16_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(std::int16_t(w[0]));
    const __m128i w1 = _mm_set1_epi16(std::int16_t(w[1]));
    const __m128i w2 = _mm_set1_epi16(std::int16_t(w[2]));
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + i));
        // At most 255 * 256 in all: unsigned 16-bit sums, halved.
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w0),
                                                       _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w1)),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), w2));
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w0),
                                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w1)),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), w2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_srli_epi16(lo, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_srli_epi16(hi, 1));
    }
#endif
    for (; i < bytes; ++i)
        out[i] = std::uint16_t((r0[i] * w[0] + r1[i] * w[1] + r2[i] * w[2]) >> 1);
}

// The second pass: one result pixel from its three weighed pixels of the first.
inline QRgb AddPixels(const std::uint16_t* row, const Taps& t)
{
    constexpr int kShift = 2 * kWeightBits - 1; // the first pass kept one bit less
#if defined(__SSE2__)
    const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(t.index[0]) * 4));
    const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(t.index[1]) * 4));
    const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(t.index[2]) * 4));
    const __m128i pair = _mm_load_si128(reinterpret_cast<const __m128i*>(t.pair));
    const __m128i third = _mm_load_si128(reinterpret_cast<const __m128i*>(t.third));
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(p0, p1), pair),
                                _mm_madd_epi16(_mm_unpacklo_epi16(p2, _mm_setzero_si128()), third));
    sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kShift - 1))), kShift);
    const __m128i words = _mm_packs_epi32(sum, sum);
    sum = _mm_packus_epi16(words, words);
    const std::uint32_t bytes = std::uint32_t(_mm_cvtsi128_si32(sum));
#else
    uchar channels[4];
    for (int c = 0; c < 4; ++c) {
        const int sum = row[size_t(t.index[0]) * 4 + size_t(c)] * t.weight[0] +
                        row[size_t(t.index[1]) * 4 + size_t(c)] * t.weight[1] +
                        row[size_t(t.index[2]) * 4 + size_t(c)] * t.weight[2];
        channels[c] = uchar((sum + (1 << (kShift - 1))) >> kShift);
    }
    std::uint32_t bytes;
    std::memcpy(&bytes, channels, sizeof bytes);
#endif
    // The bytes are in memory order whatever the machine's; the pixel word
    // they make gets its opaque alpha back.
    QRgb pixel;
    std::memcpy(&pixel, &bytes, sizeof pixel);
    return pixel | 0xff000000u;
}

} // namespace

bool CanShrinkOpaque(const QImage& src, QSize size)
{
    return src.format() == QImage::Format_RGB32 && !size.isEmpty() && size.width() <= src.width() &&
           size.height() <= src.height() && 2 * size.width() > src.width() && 2 * size.height() > src.height();
}

QImage ShrinkOpaque(const QImage& src, QSize size)
{
    if (!CanShrinkOpaque(src, size))
        return QImage();
    QImage out(size, QImage::Format_RGB32);
    if (!out.isNull())
        ShrinkOpaqueInto(src, out);
    return out;
}

bool ShrinkOpaqueInto(const QImage& src, QImage& out)
{
    const QSize size = out.size();
    if (out.format() != QImage::Format_RGB32 || !CanShrinkOpaque(src, size))
        return false;
    const std::vector<Taps>& across = TapsFor(src.width(), size.width(), true);
    const std::vector<Taps>& down = TapsFor(src.height(), size.height(), false);
    const size_t bytes = size_t(src.width()) * 4;
    std::vector<std::uint16_t> rowSum(bytes);
    const uchar* const from = src.constBits();
    const qsizetype fromLine = src.bytesPerLine();
    uchar* const to = out.bits();
    const qsizetype toLine = out.bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const Taps& t = down[size_t(y)];
        AddRows(from + fromLine * t.index[0], from + fromLine * t.index[1], from + fromLine * t.index[2], t.weight,
                bytes, rowSum.data());
        QRgb* dst = reinterpret_cast<QRgb*>(to + toLine * y);
        for (int x = 0; x < size.width(); ++x)
            dst[x] = AddPixels(rowSum.data(), across[size_t(x)]);
    }
    return true;
}
