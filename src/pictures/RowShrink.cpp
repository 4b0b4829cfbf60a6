#include "pictures/RowShrink.h"

#include <algorithm>
#include <new>

// Coordinates are kept in whole units: a source pixel is dw units wide and a
// result pixel sw units, so that every overlap is an integer. A source pixel
// is never wider than a result pixel, so it touches at most two of them.
RowShrinker::RowShrinker(QSize source, QSize target, QImage::Format format)
    : m_sw(source.width()), m_sh(source.height()), m_dw(target.width()), m_dh(target.height())
{
    if (m_dw < 1 || m_dh < 1 || m_dw > m_sw || m_dh > m_sh ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return;
    try {
        m_col.resize(size_t(m_sw));
        m_weight.resize(size_t(m_sw));
        for (std::int64_t x = 0; x < m_sw; ++x) {
            const std::int64_t start = x * m_dw, d = start / m_sw;
            m_col[size_t(x)] = std::int32_t(d);
            m_weight[size_t(x)] = std::int32_t(std::min(start + m_dw, (d + 1) * m_sw) - start);
        }
        m_line.assign(size_t(m_dw + 1) * 4, 0);
        m_sums[0].assign(size_t(m_dw + 1) * 4, 0);
        m_sums[1].assign(size_t(m_dw + 1) * 4, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_out = QImage(target, format);
}

std::int64_t RowShrinker::Bytes(QSize source, QSize target)
{
    return std::int64_t(target.width()) * target.height() * 4 + std::int64_t(source.width()) * 8 +
           (std::int64_t(target.width()) + 1) * 3 * 32;
}

void RowShrinker::AddRow(const std::uint32_t* row)
{
    if (m_out.isNull() || m_y >= m_sh)
        return;
    std::fill(m_line.begin(), m_line.end(), 0);
    for (std::int64_t x = 0; x < m_sw; ++x) {
        const std::uint32_t p = row[x];
        const std::uint64_t w0 = std::uint64_t(m_weight[size_t(x)]), w1 = std::uint64_t(m_dw) - w0;
        std::uint64_t* s = &m_line[size_t(m_col[size_t(x)]) * 4];
        for (int c = 0; c < 4; ++c) {
            const std::uint64_t v = (p >> (8 * c)) & 0xFF;
            s[c] += v * w0;
            s[c + 4] += v * w1; // the spare column past the end takes nothing that counts
        }
    }
    const std::int64_t start = m_y * m_dh, d = start / m_sh;
    const std::uint64_t w0 = std::uint64_t(std::min(start + m_dh, (d + 1) * m_sh) - start);
    const std::uint64_t w1 = std::uint64_t(m_dh) - w0;
    for (size_t k = 0; k < m_line.size(); ++k) {
        m_sums[0][k] += m_line[k] * w0;
        m_sums[1][k] += m_line[k] * w1;
    }
    ++m_y;
    if (m_y * m_dh >= (d + 1) * m_sh)
        FinishRow();
}

void RowShrinker::FinishRow()
{
    if (m_row < m_dh) {
        // Each result pixel's weights add up to sw x sh units.
        const std::uint64_t area = std::uint64_t(m_sw) * std::uint64_t(m_sh);
        auto* out = reinterpret_cast<std::uint32_t*>(m_out.scanLine(m_row));
        for (std::int64_t x = 0; x < m_dw; ++x) {
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= std::uint32_t((m_sums[0][size_t(x) * 4 + size_t(c)] + area / 2) / area) << (8 * c);
            out[x] = p;
        }
        ++m_row;
    }
    m_sums[0].swap(m_sums[1]);
    std::fill(m_sums[1].begin(), m_sums[1].end(), 0);
}

QImage RowShrinker::Take()
{
    if (m_y < m_sh || m_row < m_dh)
        return QImage();
    return std::move(m_out);
}
