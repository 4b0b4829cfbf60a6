#pragma once
// The stock the program offers: our own catalogue, the template files of the
// system and of the user, and a file the user chooses. Read on first use
// only (never at start-up): a few dozen files.
#include "stock/StockTemplate.h"

#include <QStringList>

namespace stock {

// Our own catalogue's folder: "stock" beside the program in the build tree,
// share/sleevix/stock of an installation (programs in bin/ or
// libexec/sleevix/). Empty when none is there.
QString StockDataFolder(const QString& programDir);

// Where the program looks, in order; an earlier source wins a repeated id:
// the user's own template folders, our catalogue, the system's folders.
QStringList DefaultStockSources(const QString& programDir);

class CStockCatalogue {
public:
    // Reads every source now: a file, or a folder's *.xml and *.template
    // files (its paper-sizes.xml first, for the page sizes it names). A
    // source that is missing is skipped without a message. A file the user
    // chooses goes before DefaultStockSources(), so that its ids win.
    static CStockCatalogue Load(const QStringList& sources);

    // Sorted by brand, then part.
    const std::vector<StockEntry>& Entries() const { return m_entries; }
    // What was left out, and why: file:line: text.
    const QStringList& Messages() const { return m_messages; }
    // By id ("BRAND PART", case ignored); null when there is none.
    const StockEntry* Find(QStringView id) const;

private:
    std::vector<StockEntry> m_entries;
    QStringList m_messages;
};

// The default sources beside the running program, read on the first call
// (safe from any thread); later calls return the same catalogue.
const CStockCatalogue& TheStockCatalogue();

} // namespace stock
