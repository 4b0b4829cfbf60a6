#pragma once
// Reads label-sheet template files: XML with Template elements holding one
// Label-rectangle, Label-round, Label-ellipse or Label-cd, its Layout grids
// and Markup guides; aliases (equiv) that take another part's geometry; page
// sizes by name, from the sizes the program knows or Paper-size elements.
//
// Files come from outside, so reading is bounded: no document type
// declarations (hence no entity expansion), limited nesting, size and counts
// (StockTemplate.h). A damaged template is reported and left out; the
// templates before it in the file are kept.
#include "stock/StockTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

namespace stock {

struct StockReadLimits {
    qint64 maxFileBytes = 16 << 20;
    int maxDepth = 32;
    int maxTemplates = 20000; // in one file
    int maxEntries = 200000;  // all files together
    int maxMessages = 50;     // per file; one more line says how many were left out
};

class CStockReader {
public:
    explicit CStockReader(StockReadLimits limits = StockReadLimits()) : m_limits(limits) { }

    // One file's bytes; source names it in messages.
    void Read(const QByteArray& data, const QString& source);
    // A file from disk; false (with a message) when it cannot be read whole.
    bool ReadFile(const QString& path);

    // Every template read so far, aliases given their part's geometry (or
    // left out, with a message, when that part is missing or the alias
    // leads back to itself). A repeated id keeps the one read first.
    std::vector<StockEntry> Finish();

    const QStringList& Messages() const { return m_messages; }

private:
    void Message(const QString& source, qint64 line, const QString& text, int* count);

    StockReadLimits m_limits;
    QHash<QString, PaperSizeMm> m_papers; // from Paper-size elements, by lower-case id
    std::vector<StockEntry> m_entries;
    std::vector<bool> m_alias; // per entry: still waiting for its equiv's geometry
    QStringList m_messages;
};

} // namespace stock
