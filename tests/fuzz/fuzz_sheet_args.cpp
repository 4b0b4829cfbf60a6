// Feeds arbitrary command lines (one argument per line) to the sheet command
// line's reader, and what it accepts to the label list and the sheet layout.
// Whatever the input: a refusal says why, an accepted line is one of the three
// forms, and every copy of every label is placed once, on its page, without
// overlapping another.
#include "app/SheetCommandLine.h"
#include "platform/NativePath.h"
#include "sheet/SheetDocuments.h"
#include "sheet/SheetLayout.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Enough labels to fill pages; more only costs time.
constexpr int kMaxFuzzLabels = 3000;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool Overlap(const sheet::RectMm& a, const sheet::RectMm& b)
{
    constexpr double eps = 1e-6;
    return a.left + eps < b.right() && b.left + eps < a.right() && a.top + eps < b.bottom() && b.top + eps < a.bottom();
}

void CheckLayout(const SheetArgs& a, const std::vector<sheet::LayoutItem>& items, int total)
{
    const sheet::PageSizeMm page = a.paper.Size();
    const sheet::SheetLayout layout = sheet::LayoutSheet(items, page, a.layout);
    Check(layout.labelCount == total);
    std::vector<int> placed(items.size(), 0);
    int count = 0;
    constexpr double eps = 1e-6;
    const double margin = a.layout.marginMm;
    for (const sheet::SheetPage& p : layout.pages) {
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            const sheet::PlacedLabel& l = p.labels[i];
            Check(l.item >= 0 && std::size_t(l.item) < items.size());
            ++placed[std::size_t(l.item)];
            ++count;
            Check(std::isfinite(l.rect.left) && std::isfinite(l.rect.top));
            if (l.oversize) {
                Check(p.labels.size() == 1);
                continue;
            }
            Check(l.rect.left >= margin - eps && l.rect.top >= margin - eps);
            Check(l.rect.right() <= page.width - margin + eps && l.rect.bottom() <= page.height - margin + eps);
            for (std::size_t j = 0; j < i; ++j)
                Check(!Overlap(l.rect, p.labels[j].rect));
        }
        for (const sheet::LineMm& m : p.cropMarks)
            Check(std::isfinite(m.x1) && std::isfinite(m.y1) && std::isfinite(m.x2) && std::isfinite(m.y2));
    }
    Check(count == total);
    for (std::size_t i = 0; i < items.size(); ++i)
        Check(placed[i] == items[i].copies);
}

// The labels on a sheet of six 50 x 40 mm positions (as --stock places them):
// each copy of a label that fits lies centred in a position of its own, never
// before the start position on the first page; every copy of one that does
// not fit is left out.
void CheckStockLayout(const SheetArgs& a, const std::vector<sheet::LayoutItem>& items)
{
    sheet::StockSheet stock;
    stock.page = {210, 297};
    for (int k = 0; k < 6; ++k)
        stock.positions.push_back({20.0 + k % 2 * 90, 20.0 + k / 2 * 90, 50, 40});
    stock.startAt = std::min(a.startAt, 6);
    const sheet::SheetLayout layout = sheet::LayoutOnStock(items, stock, a.layout);
    constexpr double eps = 1e-6;
    std::vector<int> placed(items.size(), 0);
    for (std::size_t n = 0; n < layout.pages.size(); ++n) {
        const sheet::SheetPage& p = layout.pages[n];
        Check(!p.labels.empty() && p.cropMarks.empty());
        std::vector<bool> taken(stock.positions.size(), false);
        for (const sheet::PlacedLabel& l : p.labels) {
            Check(l.item >= 0 && std::size_t(l.item) < items.size());
            ++placed[std::size_t(l.item)];
            int at = -1;
            for (std::size_t k = 0; k < stock.positions.size(); ++k) {
                const sheet::RectMm& q = stock.positions[k];
                if (std::abs(q.left + q.width / 2 - (l.rect.left + l.rect.width / 2)) < eps &&
                    std::abs(q.top + q.height / 2 - (l.rect.top + l.rect.height / 2)) < eps)
                    at = int(k);
            }
            Check(at >= 0 && !taken[std::size_t(at)]);
            Check(n > 0 || at + 1 >= stock.startAt);
            taken[std::size_t(at)] = true;
            Check(l.rect.width <= 50 + sheet::kStockToleranceMm + eps &&
                  l.rect.height <= 40 + sheet::kStockToleranceMm + eps);
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool refused =
            std::find(layout.refusedItems.begin(), layout.refusedItems.end(), int(i)) != layout.refusedItems.end();
        Check(placed[i] == (refused ? 0 : items[i].copies));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList args;
    for (const QByteArray& line : bytes.split('\n'))
        args << PathFromNative(line);
    if (args.size() > 256)
        return 0;

    SheetArgs a;
    QString error;
    if (!ParseSheetArgs(args, a, &error)) {
        Check(!error.isEmpty());
        return 0;
    }
    // One of the three forms.
    if (a.merge) {
        Check(a.from.has_value() && a.labels.isEmpty() && !a.printSheet && !a.printer);
        Check(a.sheetOut.has_value() != a.saveEach.has_value());
        return 0;
    }
    Check(!a.from && !a.saveEach && !a.labels.isEmpty());
    Check(a.sheetOut.has_value() != a.printSheet);
    Check(!a.printer || a.printSheet);

    // The label list, each label given a size from its name.
    std::vector<sheet::LayoutItem> items;
    int total = 0;
    for (const QString& label : a.labels) {
        QString path;
        int copies = -1;
        if (!sheet::ParseLabelArgument(label, &path, &copies, &error)) {
            Check(!error.isEmpty());
            return 0;
        }
        Check(copies >= 0 && copies <= sheet::kMaxCopies);
        Check(label == path || label.startsWith(path + QLatin1Char(':')));
        total += copies;
        if (total > kMaxFuzzLabels)
            return 0;
        const std::size_t h = qHash(path);
        items.push_back(
            {1 + double(h % 4000) / 10, 1 + double((h >> 12) % 4000) / 10, copies, double((h >> 24) % 40) / 10});
    }
    Check(a.startAt >= 1 && (a.stockId || a.startAt == 1));
    if (a.stockId) {
        CheckStockLayout(a, items);
        return 0;
    }
    const char* reason = nullptr;
    if (!sheet::CheckLayoutOptions(a.paper.Size(), a.layout, &reason)) {
        Check(reason != nullptr);
        return 0;
    }
    CheckLayout(a, items, total);
    return 0;
}
