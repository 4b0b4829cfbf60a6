// The natural order of file names, from worked pairs.
#include "platform/NaturalSort.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(NaturalSort, OrderOfNames)
{
    // Each pair in order: a before b.
    const std::pair<const char*, const char*> before[] = {
        {"img2.jpg", "img10.jpg"},
        {"img9", "img10"},
        {"IMG2.jpg", "img10.jpg"},
        {"img2.jpg", "IMG10.jpg"},
        {"a.jpg", "B.jpg"},
        {"A.jpg", "b.jpg"},
        {"img.jpg", "img1.jpg"},
        {"img1.jpg", "img1a.jpg"},
        {"img1.jpg", "img01a.jpg"},
        {"x2y3", "x2y10"},
        {"x2y10", "x10y2"},
        {"a1", "a_"},
        {"a.jpg", "a1.jpg"},
        {"a 9", "a 10"},
        {"99999999999999999999", "100000000000000000000"},
        {"photo007", "photo8"},
        {"IMG1.jpg", "img1.jpg"},
        {"a01", "a1"},
        {"", "a"},
        {"\u00e9t\u00e92", "\u00c9T\u00c910"},
    };
    for (const auto& [a, b] : before) {
        const QString qa = QString::fromUtf8(a), qb = QString::fromUtf8(b);
        EXPECT_TRUE(NaturalLess(qa, qb)) << a << " < " << b;
        EXPECT_FALSE(NaturalLess(qb, qa)) << b << " !< " << a;
    }
    for (const char* same : {"img1.jpg", "", "007"})
        EXPECT_FALSE(NaturalLess(QString::fromUtf8(same), QString::fromUtf8(same))) << same;

    // Sorting agrees with the comparison, keeps every name and orders ties by their characters.
    std::vector<QString> names = {"img10.jpg", "img1.jpg", "IMG2.jpg", "img02.jpg", "img2.jpg", "b.jpg", "A.jpg"};
    SortNatural(names);
    const std::vector<QString> expected = {"A.jpg",     "b.jpg",    "img1.jpg", "IMG2.jpg",
                                           "img02.jpg", "img2.jpg", "img10.jpg"};
    EXPECT_EQ(names, expected);
}
