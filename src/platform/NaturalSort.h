#pragma once
// Natural order of file names, as people number their pictures: letters
// compared without regard to case, runs of digits by their value ("img2" before
// "img10"). Names equal that way ("IMG1" and "img1", "a01" and "a1") keep one
// fixed order by their plain characters.
#include <QString>
#include <QStringView>

#include <vector>

bool NaturalLess(QStringView a, QStringView b);
// A key whose plain ordering is the natural order (without the tie-break).
// Runs of digits become the character '0', their length without leading zeros
// and their significant digits; no other '0' is left in the key.
QString NaturalSortKey(QStringView name);
void SortNatural(std::vector<QString>& names);
