#pragma once
// Shrinking a picture that arrives a row at a time, for pictures too large to
// hold whole: only the result and two rows of sums are kept. Every result
// pixel is the average of the source area it covers, each source pixel weighed
// by the share of it inside (a box filter, as the toolkit's smooth scaling).
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

class RowShrinker {
public:
    // From source to target pixels (each side at most the source's, at least
    // 1), in format: Format_RGB32 or Format_ARGB32_Premultiplied, the rows'
    // format too. IsValid is false when a size is wrong or no memory is left.
    RowShrinker(QSize source, QSize target, QImage::Format format);
    bool IsValid() const { return !m_out.isNull(); }
    // The next of the source's rows: source.width() pixels.
    void AddRow(const std::uint32_t* row);
    // The result once every source row is in; null before.
    QImage Take();

    // Bytes a shrinker of these sizes holds.
    static std::int64_t Bytes(QSize source, QSize target);

private:
    void FinishRow();

    const std::int64_t m_sw, m_sh, m_dw, m_dh;
    QImage m_out;
    // Per source column: its first result column and the weight it gives it
    // (the rest of dw goes to the next column).
    std::vector<std::int32_t> m_col;
    std::vector<std::int32_t> m_weight;
    std::vector<std::uint64_t> m_line;    // the row being added, summed across: dw x 4
    std::vector<std::uint64_t> m_sums[2]; // result rows m_row and m_row + 1: dw x 4
    std::int64_t m_y = 0;                 // source rows added
    int m_row = 0;                        // result rows finished
};
