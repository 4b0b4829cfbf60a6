#pragma once
// The stock as --list-stock prints it: one entry a line, fields separated by
// tabs: id, description, label size in mm, labels per sheet, page.
#include "stock/StockTemplate.h"

namespace stock {

// "Generic CD-117-41-A4\tCD/DVD labels...\t117 x 117 mm\t2\tA4 210 x 297 mm"
QString ListStockLine(const StockEntry& entry);
// The lines of the entries SearchStock finds for text, each ending in a line feed.
QString ListStock(const std::vector<StockEntry>& entries, QStringView text);

} // namespace stock
