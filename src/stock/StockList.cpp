#include "stock/StockList.h"

#include <QStringList>

namespace stock {

namespace {

// Millimetres to a tenth, without a trailing ".0".
QString Mm(double v)
{
    QString s = QString::number(v, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// A text from a file on one line of its own field.
QString OneField(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return s;
}

} // namespace

QString ListStockLine(const StockEntry& e)
{
    const bool named = !e.paperId.isEmpty() && e.paperId.compare(QLatin1String("Other"), Qt::CaseInsensitive) != 0;
    const QString page = (named ? OneField(e.paperId) + QLatin1Char(' ') : QString()) + Mm(e.pageWidthMm) +
                         QLatin1String(" x ") + Mm(e.pageHeightMm) + QLatin1String(" mm");
    const QString size = Mm(e.widthMm) + QLatin1String(" x ") + Mm(e.heightMm) + QLatin1String(" mm");
    return QStringList{OneField(e.Id()), OneField(e.description), size, QString::number(e.PositionCount()), page}.join(
        QLatin1Char('\t'));
}

QString ListStock(const std::vector<StockEntry>& entries, QStringView text)
{
    QString out;
    for (const StockEntry* e : SearchStock(entries, text))
        out += ListStockLine(*e) + QLatin1Char('\n');
    return out;
}

} // namespace stock
