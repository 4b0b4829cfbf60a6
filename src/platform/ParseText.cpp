#include "platform/ParseText.h"

#include <cmath>
#include <limits>

#include <QString>

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool ParseDecimal(QStringView text, qint64 lo, qint64 hi, qint64& value, bool* outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    qsizetype i = 0;
    const bool negative = lo < 0 && !text.isEmpty() && text[0] == QLatin1Char('-');
    if (negative)
        i = 1;
    if (i == text.size())
        return false;
    // Accumulate as a negative number so that the most negative value fits; a
    // value past 2^63 is out of range however many digits follow.
    qint64 v = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return false;
        const int d = u - u'0';
        if (!overflow && (v < (std::numeric_limits<qint64>::min() + d) / 10))
            overflow = true;
        if (!overflow)
            v = v * 10 - d;
    }
    if (!negative && !overflow) {
        if (v == std::numeric_limits<qint64>::min())
            overflow = true;
        else
            v = -v;
    }
    if (overflow || v < lo || v > hi) {
        if (outOfRange)
            *outOfRange = true;
        value = overflow ? (negative ? lo : hi) : (v < lo ? lo : hi);
        return false;
    }
    value = v;
    return true;
}

bool ParseDecimalInt(QStringView text, int lo, int hi, int& value, bool* outOfRange)
{
    qint64 v = 0;
    const bool ok = ParseDecimal(text, lo, hi, v, outOfRange);
    if (ok || (outOfRange && *outOfRange))
        value = int(v);
    return ok;
}

bool ParseReal(QStringView text, double lo, double hi, double& value)
{
    qsizetype i = (lo < 0 && !text.isEmpty() && text[0] == QLatin1Char('-')) ? 1 : 0;
    auto digitsFrom = [&](qsizetype& j) {
        const qsizetype first = j;
        while (j < text.size() && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9'))
            ++j;
        return j - first;
    };
    qsizetype digits = digitsFrom(i);
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        digits += digitsFrom(i);
    }
    if (digits == 0)
        return false;
    // An exponent as JSON writes one, so that what --info prints can be set back.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            ++i;
        if (digitsFrom(i) == 0)
            return false;
    }
    if (i != text.size())
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

bool ParseHexColor(QStringView text, COLORREF& color)
{
    if (text.size() != 7 || text[0] != QLatin1Char('#'))
        return false;
    int c[6];
    for (int i = 0; i < 6; ++i) {
        c[i] = HexDigit(text[i + 1]);
        if (c[i] < 0)
            return false;
    }
    color = RGB(c[0] * 16 + c[1], c[2] * 16 + c[3], c[4] * 16 + c[5]);
    return true;
}
