#include "stock/StockTemplate.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace stock {

int StockEntry::PositionCount() const
{
    long long n = 0;
    for (const StockGrid& g : grids)
        n += static_cast<long long>(std::max(g.columns, 0)) * std::max(g.rows, 0);
    return static_cast<int>(std::min<long long>(n, kMaxPositions));
}

std::vector<StockPosition> LabelPositions(const StockEntry& entry, int startAt)
{
    std::vector<StockPosition> out;
    out.reserve(entry.PositionCount());
    const int start = std::max(startAt, 1);
    for (const StockGrid& g : entry.grids) {
        for (int row = 0; row < g.rows; ++row) {
            for (int col = 0; col < g.columns; ++col) {
                if (out.size() >= std::size_t(kMaxPositions))
                    return out;
                StockPosition p;
                p.number = int(out.size()) + 1;
                p.left = g.x0 + col * g.dx;
                p.top = g.y0 + row * g.dy;
                p.width = entry.widthMm;
                p.height = entry.heightMm;
                p.free = p.number >= start;
                out.push_back(p);
            }
        }
    }
    return out;
}

StockFit FitsLabel(const StockEntry& entry, double widthMm, double heightMm, bool discLabel)
{
    if (discLabel)
        return entry.shape == LabelShape::Disc ? StockFit::Upright : StockFit::No;
    if (entry.shape == LabelShape::Disc)
        return StockFit::No;
    const auto near = [](double a, double b) { return std::abs(a - b) <= kFitToleranceMm; };
    if (near(entry.widthMm, widthMm) && near(entry.heightMm, heightMm))
        return StockFit::Upright;
    if (near(entry.widthMm, heightMm) && near(entry.heightMm, widthMm))
        return StockFit::Turned;
    return StockFit::No;
}

std::vector<const StockEntry*> SearchStock(const std::vector<StockEntry>& entries, QStringView text)
{
    const QStringList words = text.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<const StockEntry*> out;
    for (const StockEntry& e : entries) {
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) {
            return e.brand.contains(w, Qt::CaseInsensitive) || e.part.contains(w, Qt::CaseInsensitive) ||
                   e.description.contains(w, Qt::CaseInsensitive);
        });
        if (all)
            out.push_back(&e);
    }
    return out;
}

namespace {

// Edit distance, case ignored; both texts are short ids.
int Distance(const QString& a, const QString& b)
{
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

std::vector<const StockEntry*> NearestStock(const std::vector<StockEntry>& entries, QStringView id, int count)
{
    // Ids are short; a long typed one is cut so that the search stays cheap.
    const QString wanted = id.left(200).toString().toLower();
    std::vector<std::pair<int, const StockEntry*>> scored;
    scored.reserve(entries.size());
    for (const StockEntry& e : entries)
        scored.emplace_back(Distance(wanted, e.Id().left(200).toLower()), &e);
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const StockEntry*> out;
    for (std::size_t i = 0; i < scored.size() && int(i) < count; ++i)
        out.push_back(scored[i].second);
    return out;
}

bool KnownPaperSize(QStringView id, PaperSizeMm* size)
{
    struct Named {
        const char* id;
        double width, height;
    };
    static const Named kSizes[] = {
        {"A4", 210, 297},           {"US-Letter", 215.9, 279.4},
        {"US-Legal", 215.9, 355.6}, {"US-Executive", 184.15, 266.7},
        {"A3", 297, 420},           {"A5", 148, 210},
        {"A6", 105, 148},           {"B4", 250, 353},
        {"B5", 176, 250},           {"SRA3", 320, 450},
    };
    for (const Named& n : kSizes) {
        if (id.compare(QLatin1String(n.id), Qt::CaseInsensitive) == 0) {
            *size = {n.width, n.height};
            return true;
        }
    }
    return false;
}

bool ParseLength(QStringView text, double* mm)
{
    QStringView t = text.trimmed();
    double scale = 25.4 / 72; // points, when no unit is given
    const auto unit = [&](const char* suffix, double factor) {
        if (!t.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return false;
        t.chop(2);
        scale = factor;
        return true;
    };
    if (t.size() > 2 && t.back().isLetter()) {
        if (!(unit("pt", 25.4 / 72) || unit("in", 25.4) || unit("mm", 1) || unit("cm", 10) || unit("pc", 25.4 / 6)))
            return false;
        t = t.trimmed();
    }
    bool ok = false;
    const double v = t.toDouble(&ok) * scale;
    if (!ok || !std::isfinite(v) || std::abs(v) > kMaxLengthMm)
        return false;
    *mm = v;
    return true;
}

} // namespace stock
