// Feeds arbitrary bytes to the label-sheet template reader. Whatever it reads
// must place a bounded number of labels at finite positions, list on one line
// of five fields, and be found by a search for its own part.
#include "stock/StockList.h"
#include "stock/StockReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    stock::StockReadLimits limits;
    limits.maxMessages = 5;
    stock::CStockReader reader(limits);
    reader.Read(bytes, QStringLiteral("fuzz.xml"));
    const std::vector<stock::StockEntry> entries = reader.Finish();
    if (reader.Messages().size() > 8 * limits.maxMessages + qsizetype(size) / 8 + 8)
        std::abort();
    for (const stock::StockEntry& e : entries) {
        const std::vector<stock::StockPosition> p = stock::LabelPositions(e, 2);
        if (int(p.size()) != e.PositionCount() || p.size() > std::size_t(stock::kMaxPositions) || p.empty())
            std::abort();
        for (const stock::StockPosition& q : p)
            if (!std::isfinite(q.left) || !std::isfinite(q.top) || !(q.width > 0) || !(q.height > 0) ||
                q.free != (q.number >= 2))
                std::abort();
        if (!(e.pageWidthMm > 0) || !(e.pageHeightMm > 0))
            std::abort();
        const QString line = stock::ListStockLine(e);
        if (line.count(QLatin1Char('\t')) != 4 || line.contains(QLatin1Char('\n')))
            std::abort();
        const std::vector<const stock::StockEntry*> found = stock::SearchStock(entries, e.part);
        if (std::find(found.begin(), found.end(), &e) == found.end())
            std::abort();
        stock::FitsLabel(e, e.widthMm, e.heightMm, false);
    }
    return 0;
}
