#pragma once
// Reading template fixtures in tests.
#include "stock/StockReader.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

struct StockFixture {
    std::vector<stock::StockEntry> entries;
    QStringList messages;
};

// The bytes read as one file, aliases resolved.
StockFixture ReadStockFixture(const QByteArray& xml);
// One template file's body wrapped in the usual root element.
QByteArray StockFile(const QByteArray& templates);
