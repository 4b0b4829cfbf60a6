#include "platform/NaturalSort.h"

#include <algorithm>
#include <utility>

QString NaturalSortKey(QStringView name)
{
    // Runs of digits become a marker, their length without leading zeros and
    // their significant digits, so a longer number sorts after a shorter one.
    // The marker is the character '0': no other '0' is left in the key, and it
    // compares with the characters around it as any digit does.
    const QString folded = name.toString().toCaseFolded();
    QString key;
    key.reserve(folded.size() + 4);
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = folded[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            key += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && folded[end] >= QLatin1Char('0') && folded[end] <= QLatin1Char('9'))
            ++end;
        qsizetype first = i;
        while (first < end && folded[first] == QLatin1Char('0'))
            ++first;
        key += QLatin1Char('0');
        key += QChar(char16_t(std::min<qsizetype>(end - first, 0xFFFF)));
        key += QStringView(folded).mid(first, end - first);
        i = end;
    }
    return key;
}

bool NaturalLess(QStringView a, QStringView b)
{
    const QString ka = NaturalSortKey(a), kb = NaturalSortKey(b);
    if (ka != kb)
        return ka < kb;
    return a < b; // "IMG1" and "img1", "a01" and "a1": still one fixed order
}

void SortNatural(std::vector<QString>& names)
{
    // One key per name, then plain comparisons: much cheaper than comparing
    // digit runs again in every comparison of the sort.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString& name : names) {
        QString key = NaturalSortKey(name);
        keyed.emplace_back(std::move(key), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}
