#include "helper_stock.h"

StockFixture ReadStockFixture(const QByteArray& xml)
{
    stock::CStockReader reader;
    reader.Read(xml, QStringLiteral("fixture.xml"));
    StockFixture f;
    f.entries = reader.Finish();
    f.messages = reader.Messages();
    return f;
}

QByteArray StockFile(const QByteArray& templates)
{
    return "<?xml version=\"1.0\"?>\n<Glabels-templates>\n" + templates + "\n</Glabels-templates>\n";
}
