#include "forms/IntegerValidator.h"

CIntegerValidator::CIntegerValidator(qint64 minimum, qint64 maximum, QObject* parent)
    : QValidator(parent), m_nMin(minimum), m_nMax(maximum)
{
}

QValidator::State CIntegerValidator::validate(QString& input, int&) const
{
    const bool minusAllowed = m_nMin < 0;
    qsizetype i = 0;
    if (minusAllowed && input.startsWith(QLatin1Char('-')))
        i = 1;
    if (i == input.size())
        return Intermediate; // "" or "-": still being typed
    // Eighteen digits fit a 64-bit value; anything longer is past every range here.
    if (input.size() - i > 18)
        return Invalid;
    qint64 value = 0;
    for (; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
        value = value * 10 + (c.unicode() - '0');
    }
    if (input.startsWith(QLatin1Char('-')))
        value = -value;
    return value >= m_nMin && value <= m_nMax ? Acceptable : Invalid;
}
