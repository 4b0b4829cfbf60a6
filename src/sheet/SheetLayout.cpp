#include "sheet/SheetLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sheet {

namespace {

// Sizes come from tenths of a millimetre and sums of them; this keeps a label
// that fits exactly from being pushed on by rounding.
constexpr double kEps = 1e-6;

bool Finite(double v)
{
    return std::isfinite(v);
}

// How many labels of size s fit in a length with gaps between them.
long long FitCount(double s, double length, double gap)
{
    if (s <= 0 || s > length + kEps)
        return 0;
    return static_cast<long long>(std::floor((length + gap + kEps) / (s + gap)));
}

} // namespace

PageSizeMm PaperSize(Paper paper, bool landscape)
{
    PageSizeMm p = paper == Paper::Letter ? PageSizeMm{215.9, 279.4} : PageSizeMm{210.0, 297.0};
    if (landscape)
        std::swap(p.width, p.height);
    return p;
}

bool CheckLayoutOptions(const PageSizeMm& page, const LayoutOptions& options, const char** reason)
{
    auto fail = [&](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!Finite(page.width) || !Finite(page.height) || page.width <= 0 || page.height <= 0)
        return fail("the page has no size");
    if (!Finite(options.marginMm) || options.marginMm < 0)
        return fail("the margin must be a number of millimetres, 0 or more");
    if (!Finite(options.gapMm) || options.gapMm < 0)
        return fail("the gap must be a number of millimetres, 0 or more");
    if (2 * options.marginMm >= page.width || 2 * options.marginMm >= page.height)
        return fail("the margins leave no room on the page");
    if (options.gapMm > std::max(page.width, page.height))
        return fail("the gap is larger than the page");
    return true;
}

SheetPacker::SheetPacker(const PageSizeMm& page, const LayoutOptions& options, PageSink sink)
    : m_page(page), m_options(options), m_sink(std::move(sink))
{
}

SheetPacker::SheetPacker(const StockSheet& stock, const LayoutOptions& options, PageSink sink)
    : m_page(stock.page), m_options(options), m_positions(stock.positions), m_sink(std::move(sink))
{
    m_options.cropMarks = false; // the stock is cut already
    m_nextPosition = std::size_t(std::max(stock.startAt, 1) - 1);
    if (m_nextPosition >= m_positions.size())
        m_nextPosition = 0;
}

bool SheetPacker::AddOnStock(PlacedLabel& label, double widthMm, double heightMm)
{
    const RectMm& pos = m_positions[m_nextPosition];
    const auto fits = [&](double w, double h) {
        return w <= pos.width + kStockToleranceMm + kEps && h <= pos.height + kStockToleranceMm + kEps;
    };
    if (!fits(widthMm, heightMm)) {
        if (!m_options.allowRotation || !fits(heightMm, widthMm))
            return false;
        label.rotated = true;
    }
    const double w = label.rotated ? heightMm : widthMm;
    const double h = label.rotated ? widthMm : heightMm;
    label.rect = {pos.left + (pos.width - w) / 2, pos.top + (pos.height - h) / 2, w, h};
    m_current.labels.push_back(label);
    if (++m_nextPosition == m_positions.size())
        EmitPage();
    return true;
}

bool SheetPacker::WouldRotate(double widthMm, double heightMm) const
{
    if (!m_options.allowRotation || widthMm == heightMm)
        return false;
    const double g = m_options.gapMm;
    const long long upright = FitCount(widthMm, AvailW(), g) * FitCount(heightMm, AvailH(), g);
    const long long turned = FitCount(heightMm, AvailW(), g) * FitCount(widthMm, AvailH(), g);
    return turned > upright;
}

bool SheetPacker::Add(int item, int copy, double widthMm, double heightMm, double outsetMm)
{
    PlacedLabel label;
    label.item = item;
    label.copy = copy;
    label.outsetMm = std::isfinite(outsetMm) && outsetMm > 0 ? std::min(outsetMm, 1000.0) : 0.0;
    if (!m_positions.empty())
        return AddOnStock(label, widthMm, heightMm);
    label.rotated = WouldRotate(widthMm, heightMm);
    const double w = label.rotated ? heightMm : widthMm;
    const double h = label.rotated ? widthMm : heightMm;

    if (!(w <= AvailW() + kEps) || !(h <= AvailH() + kEps)) {
        // Too large for the printable area: it gets a page of its own, centred,
        // and whatever the page cannot show is cut by the paper, not by us.
        EmitPage();
        label.oversize = true;
        label.rect = {(m_page.width - w) / 2, (m_page.height - h) / 2, w, h};
        SheetPage page;
        page.labels.push_back(label);
        if (m_options.cropMarks)
            page.cropMarks = CropMarksFor(page.labels, m_page, &page.cropMarksLeftOut);
        ++m_pagesEmitted;
        if (m_sink)
            m_sink(std::move(page));
        return false;
    }

    const double gap = m_options.gapMm;
    if (!m_current.labels.empty() && m_x + w > AvailW() + kEps) {
        // A new row below the tallest label of this one.
        m_y += m_shelfH + gap;
        m_x = 0;
        m_shelfH = 0;
    }
    if (!m_current.labels.empty() && m_y + h > AvailH() + kEps)
        EmitPage();
    label.rect = {m_x, m_y, w, h};
    m_current.labels.push_back(label);
    m_x += w + gap;
    m_shelfH = std::max(m_shelfH, h);
    return true;
}

void SheetPacker::Finish()
{
    EmitPage();
}

void SheetPacker::EmitPage()
{
    if (!m_current.labels.empty() && !m_positions.empty()) {
        ++m_pagesEmitted;
        if (m_sink)
            m_sink(std::move(m_current));
        m_nextPosition = 0;
    } else if (!m_current.labels.empty()) {
        double l = std::numeric_limits<double>::max(), t = l;
        double r = std::numeric_limits<double>::lowest(), b = r;
        for (const PlacedLabel& p : m_current.labels) {
            l = std::min(l, p.rect.left);
            t = std::min(t, p.rect.top);
            r = std::max(r, p.rect.right());
            b = std::max(b, p.rect.bottom());
        }
        // The block of labels is centred on the page.
        const double dx = (m_page.width - (r - l)) / 2 - l;
        const double dy = (m_page.height - (b - t)) / 2 - t;
        for (PlacedLabel& p : m_current.labels) {
            p.rect.left += dx;
            p.rect.top += dy;
        }
        if (m_options.cropMarks)
            m_current.cropMarks = CropMarksFor(m_current.labels, m_page, &m_current.cropMarksLeftOut);
        ++m_pagesEmitted;
        if (m_sink)
            m_sink(std::move(m_current));
    }
    m_current = SheetPage();
    m_x = m_y = m_shelfH = 0;
}

namespace {

// The labels of one page by where they reach, kept clear of by crop marks:
// each label's rectangle grown by its clearance, filed in the cells of a grid
// it meets, so that a mark looks only at the labels near it.
class ClearanceGrid {
public:
    explicit ClearanceGrid(const std::vector<PlacedLabel>& labels)
    {
        m_boxes.reserve(labels.size());
        double l = std::numeric_limits<double>::max(), t = l;
        double r = std::numeric_limits<double>::lowest(), b = r;
        for (const PlacedLabel& p : labels) {
            const double c = kCropMarkClearanceMm + p.outsetMm;
            const Box q{p.rect.left - c, p.rect.top - c, p.rect.right() + c, p.rect.bottom() + c};
            m_boxes.push_back(q);
            l = std::min(l, q.l);
            t = std::min(t, q.t);
            r = std::max(r, q.r);
            b = std::max(b, q.b);
        }
        if (labels.empty())
            return;
        m_left = l;
        m_top = t;
        // About one cell per label.
        const double area = std::max(r - l, kEps) * std::max(b - t, kEps);
        m_cell = std::max(std::sqrt(area / double(labels.size())), kEps);
        m_cols = int(std::clamp(std::ceil((r - l) / m_cell), 1.0, double(kMaxCellsPerAxis)));
        m_rows = int(std::clamp(std::ceil((b - t) / m_cell), 1.0, double(kMaxCellsPerAxis)));

        // Two passes: count each cell's labels, then fill one array (no
        // allocation per cell). A label grown over very many cells (a huge
        // frame pen) is checked by every mark instead.
        m_start.assign(std::size_t(m_cols) * m_rows + 1, 0);
        auto each = [&](auto&& visit) {
            for (int j = 0; j < int(m_boxes.size()); ++j) {
                const Box& q = m_boxes[std::size_t(j)];
                const int c0 = Col(q.l), c1 = Col(q.r), r0 = Row(q.t), r1 = Row(q.b);
                if (double(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerLabel) {
                    visit(j, -1);
                    continue;
                }
                for (int y = r0; y <= r1; ++y)
                    for (int x = c0; x <= c1; ++x)
                        visit(j, y * m_cols + x);
            }
        };
        each([&](int j, int cell) {
            if (cell < 0)
                m_wide.push_back(j);
            else
                ++m_start[std::size_t(cell) + 1];
        });
        for (std::size_t k = 1; k < m_start.size(); ++k)
            m_start[k] += m_start[k - 1];
        m_items.resize(m_start.back());
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        each([&](int j, int cell) {
            if (cell >= 0)
                m_items[std::size_t(fill[std::size_t(cell)]++)] = j;
        });
    }

    // A label's rectangle grown by its clearance: left, top, right, bottom.
    struct Box {
        double l, t, r, b;
    };
    const Box& Grown(int j) const { return m_boxes[std::size_t(j)]; }

    // Calls visit(j) for every label that may meet the segment from (x, y) of
    // length len in direction (dx, dy) (labels may repeat); visit returns the
    // length still to search, which only shrinks.
    template <typename F> void Along(double x, double y, double dx, double dy, double len, F&& visit) const
    {
        for (int j : m_wide)
            len = visit(j);
        if (m_boxes.empty())
            return;
        const bool across = dy == 0;
        const int step = (across ? dx : dy) > 0 ? 1 : -1;
        for (int k = across ? Col(x) : Row(y);; k += step) {
            const std::size_t cell = across ? std::size_t(Row(y)) * m_cols + k : std::size_t(k) * m_cols + Col(x);
            for (int n = m_start[cell]; n < m_start[cell + 1]; ++n)
                len = visit(m_items[std::size_t(n)]);
            // The segment's far end only comes nearer as it is cut.
            const int last = across ? Col(x + dx * len) : Row(y + dy * len);
            if ((last - k) * step <= 0)
                break;
        }
    }

private:
    static constexpr int kMaxCellsPerAxis = 4096;
    static constexpr double kMaxCellsPerLabel = 64;

    int Col(double x) const { return int(std::clamp(std::floor((x - m_left) / m_cell), 0.0, double(m_cols - 1))); }
    int Row(double y) const { return int(std::clamp(std::floor((y - m_top) / m_cell), 0.0, double(m_rows - 1))); }

    std::vector<Box> m_boxes;
    double m_left = 0, m_top = 0, m_cell = 1;
    int m_cols = 1, m_rows = 1;
    std::vector<int> m_start; // cell k holds m_items[m_start[k] .. m_start[k + 1])
    std::vector<int> m_items;
    std::vector<int> m_wide;
};

} // namespace

std::vector<LineMm> CropMarksFor(const std::vector<PlacedLabel>& labels, const PageSizeMm& page, int* leftOut)
{
    std::vector<LineMm> marks;
    int dropped = 0;
    const ClearanceGrid grid(labels);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const RectMm& r = labels[i].rect;
        // Each mark starts kCropMarkOffsetMm outside a corner on the line of one
        // edge and runs away from the label: (x, y) is the start, (dx, dy) the direction.
        struct Start {
            double x, y, dx, dy;
        };
        const double o = kCropMarkOffsetMm;
        const Start starts[8] = {
            {r.left - o, r.top, -1, 0},        {r.left, r.top - o, 0, -1},        // top left
            {r.right() + o, r.top, 1, 0},      {r.right(), r.top - o, 0, -1},     // top right
            {r.left - o, r.bottom(), -1, 0},   {r.left, r.bottom() + o, 0, 1},    // bottom left
            {r.right() + o, r.bottom(), 1, 0}, {r.right(), r.bottom() + o, 0, 1}, // bottom right
        };
        for (const Start& s : starts) {
            double len = kCropMarkLengthMm;
            // Stop at the paper's edge.
            if (s.dx < 0)
                len = std::min(len, s.x);
            if (s.dx > 0)
                len = std::min(len, page.width - s.x);
            if (s.dy < 0)
                len = std::min(len, s.y);
            if (s.dy > 0)
                len = std::min(len, page.height - s.y);
            if (len < kCropMarkMinLengthMm) {
                ++dropped;
                continue;
            }
            // Stop short of every other label.
            grid.Along(s.x, s.y, s.dx, s.dy, len, [&](int j) {
                if (std::size_t(j) == i || len <= 0)
                    return len;
                const auto& q = grid.Grown(j);
                const double ql = q.l, qr = q.r, qt = q.t, qb = q.b;
                double enter = -1;
                if (s.dy == 0) {
                    if (s.y < qt || s.y > qb)
                        return len;
                    if (s.dx > 0) {
                        if (qr < s.x)
                            return len;
                        enter = ql - s.x;
                    } else {
                        if (ql > s.x)
                            return len;
                        enter = s.x - qr;
                    }
                } else {
                    if (s.x < ql || s.x > qr)
                        return len;
                    if (s.dy > 0) {
                        if (qb < s.y)
                            return len;
                        enter = qt - s.y;
                    } else {
                        if (qt > s.y)
                            return len;
                        enter = s.y - qb;
                    }
                }
                len = std::min(len, std::max(0.0, enter));
                return len;
            });
            if (len < kCropMarkMinLengthMm) {
                ++dropped;
                continue;
            }
            marks.push_back({s.x, s.y, s.x + s.dx * len, s.y + s.dy * len});
        }
    }
    if (leftOut)
        *leftOut = dropped;
    return marks;
}

SheetLayout LayoutSheet(const std::vector<LayoutItem>& items, const PageSizeMm& page, const LayoutOptions& options)
{
    SheetLayout out;
    out.page = page;
    if (!CheckLayoutOptions(page, options, nullptr))
        return out;
    SheetPacker packer(page, options, [&](SheetPage&& p) {
        out.cropMarksLeftOut += p.cropMarksLeftOut;
        out.pages.push_back(std::move(p));
    });
    for (int i = 0; i < int(items.size()); ++i) {
        const LayoutItem& it = items[std::size_t(i)];
        if (!(it.widthMm > 0) || !(it.heightMm > 0) || !Finite(it.widthMm) || !Finite(it.heightMm))
            continue;
        bool oversize = false;
        for (int k = 0; k < it.copies; ++k) {
            if (!packer.Add(i, k, it.widthMm, it.heightMm, it.outsetMm))
                oversize = true;
            ++out.labelCount;
        }
        if (oversize)
            out.oversizeItems.push_back(i);
    }
    packer.Finish();
    return out;
}

SheetLayout LayoutOnStock(const std::vector<LayoutItem>& items, const StockSheet& stock, const LayoutOptions& options)
{
    SheetLayout out;
    out.page = stock.page;
    if (stock.positions.empty())
        return out;
    SheetPacker packer(stock, options, [&](SheetPage&& p) { out.pages.push_back(std::move(p)); });
    for (int i = 0; i < int(items.size()); ++i) {
        const LayoutItem& it = items[std::size_t(i)];
        if (!(it.widthMm > 0) || !(it.heightMm > 0) || !Finite(it.widthMm) || !Finite(it.heightMm))
            continue;
        for (int k = 0; k < it.copies; ++k) {
            if (!packer.Add(i, k, it.widthMm, it.heightMm, it.outsetMm)) {
                // Every copy is the same size: none of them fits.
                out.refusedItems.push_back(i);
                break;
            }
            ++out.labelCount;
        }
    }
    packer.Finish();
    return out;
}

} // namespace sheet
