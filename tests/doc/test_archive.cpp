#include "doc/Archive.h"

#include "test_names.h"
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>

namespace {

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Written(const QString& s)
{
    QByteArray out;
    CArchiveWriter(out).WriteString(s);
    return out;
}

struct PrefixCase {
    std::uint32_t n;
    const char* prefix;
};

class StringPrefix : public ::testing::TestWithParam<PrefixCase> { };

TEST_P(StringPrefix, LengthPrefixFollowsTheSizeClass)
{
    const auto& c = GetParam();
    const QString s(qsizetype(c.n), QLatin1Char('x'));
    const QByteArray bytes = Written(s);
    const QByteArray prefix = Hex(c.prefix);
    ASSERT_EQ(bytes.size(), prefix.size() + qsizetype(c.n));
    EXPECT_EQ(bytes.left(prefix.size()).toHex(' '), prefix.toHex(' '));

    QString back;
    CArchiveReader ar(bytes);
    ASSERT_TRUE(ar.ReadString(back));
    EXPECT_EQ(back, s);
    EXPECT_EQ(ar.Remaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StringPrefix,
                         ::testing::Values(PrefixCase{0, "00"}, PrefixCase{1, "01"}, PrefixCase{254, "fe"},
                                           PrefixCase{255, "ffff00"}, PrefixCase{300, "ff2c01"},
                                           PrefixCase{65533, "fffdff"}, PrefixCase{65534, "fffffffeff0000"},
                                           PrefixCase{70000, "ffffff70110100"}),
                         [](const auto& test) { return "Length" + std::to_string(test.param.n); });

TEST(Archive, Windows1252BytesBothWays)
{
    // Euro, curly quotes and e-acute all have single Windows-1252 bytes.
    const QString s = QStringLiteral("\u20AC \u201Cx\u201D \u00E9");
    const QByteArray bytes = Written(s);
    EXPECT_EQ(bytes.toHex(' '), Hex("07 80 20 93 78 94 20 e9").toHex(' '));
    QString back;
    CArchiveReader ar(bytes);
    ASSERT_TRUE(ar.ReadString(back));
    EXPECT_EQ(back, s);
}

TEST(Archive, TextOutsideWindows1252IsWrittenAsUtf16)
{
    // Japanese, Greek, an emoji (surrogate pair) and U+0080, which has no byte.
    const QString s = QStringLiteral("A\u65E5\u672C \u03A9 \U0001F600\u0080");
    const QByteArray bytes = Written(s);
    ASSERT_EQ(bytes.left(4).toHex(' '), Hex("ff feff").append(char(s.size())).toHex(' '));
    EXPECT_EQ(bytes.size(), 4 + 2 * s.size());
    EXPECT_EQ(bytes.mid(4, 2).toHex(), QByteArray("4100"));
    QString back;
    CArchiveReader ar(bytes);
    ASSERT_TRUE(ar.ReadString(back));
    EXPECT_EQ(back, s);
}

struct Utf16Case {
    const char* name;
    QByteArray bytes;
    QString expected;
};

TEST(Archive, ReadsUtf16Form)
{
    QByteArray longForm = Hex("fffeff ff2c01");
    QString longText;
    for (int i = 0; i < 300; ++i) {
        longForm += Hex("3a04"); // CYRILLIC SMALL LETTER KA
        longText += QChar(0x043A);
    }
    const Utf16Case cases[] = {
        {"empty", Hex("fffeff00"), QString()},
        {"ascii", Hex("fffeff02 6800 6900"), QStringLiteral("hi")},
        {"cjk", Hex("fffeff01 e565"), QStringLiteral("\u65E5")},
        {"long prefix", longForm, longText},
        // A lone surrogate is kept as it is rather than dropped.
        {"lone surrogate", Hex("fffeff01 00d8"), QString(QChar(0xD800))},
    };
    for (const auto& c : cases) {
        QString s = QStringLiteral("unchanged");
        CArchiveReader ar(c.bytes);
        EXPECT_TRUE(ar.ReadString(s)) << c.name;
        EXPECT_EQ(s, c.expected) << c.name;
        EXPECT_EQ(ar.Remaining(), 0) << c.name;
    }
}

TEST(Archive, LyingOrTruncatedLengthsFail)
{
    const char* cases[] = {
        "",                         // nothing at all
        "05 616263",                // 5 announced, 3 present
        "ff",                       // prefix cut after the marker byte
        "ff 2c",                    // 16-bit length cut
        "ff 2c01 41",               // 300 announced
        "ff ffff ffffff7f 4142",    // about 2 GB announced
        "ff ffff ffffffff",         // 4 GB announced, nothing present
        "ff feff",                  // UTF-16 marker without its length
        "ff feff 03 4100 4200",     // 3 units announced, 2 present
        "ff feff 01 41",            // half a code unit
        "ff feff ff ffff ffffffff", // 4 G units announced
    };
    for (const char* hex : cases) {
        const QByteArray bytes = Hex(hex);
        QString s = QStringLiteral("unchanged");
        CArchiveReader ar(bytes);
        EXPECT_FALSE(ar.ReadString(s)) << hex;
        EXPECT_FALSE(ar.Ok()) << hex;
        EXPECT_EQ(s, QStringLiteral("unchanged")) << hex;
    }
}

TEST(Archive, IntegersAndDoublesAreLittleEndian)
{
    QByteArray out;
    CArchiveWriter w(out);
    w.WriteInt32(-2);
    w.WriteUInt32(0x00FFFFFF);
    w.WriteDouble(1.0);
    w.WriteDouble(-0.25);
    EXPECT_EQ(out.toHex(' '), Hex("feffffff ffffff00 000000000000f03f 000000000000d0bf").toHex(' '));

    CArchiveReader ar(out);
    std::int32_t i = 0;
    std::uint32_t u = 0;
    double a = 0, b = 0;
    EXPECT_TRUE(ar.ReadInt32(i) && ar.ReadUInt32(u) && ar.ReadDouble(a) && ar.ReadDouble(b));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x00FFFFFFu);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, -0.25);
}

TEST(Archive, NonFiniteDoublesSurvive)
{
    QByteArray out;
    CArchiveWriter w(out);
    w.WriteDouble(std::numeric_limits<double>::infinity());
    w.WriteDouble(std::numeric_limits<double>::quiet_NaN());
    CArchiveReader ar(out);
    double inf = 0, nan = 0;
    ASSERT_TRUE(ar.ReadDouble(inf) && ar.ReadDouble(nan));
    EXPECT_TRUE(std::isinf(inf));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(Archive, AFailedReadStaysFailed)
{
    const QByteArray bytes = Hex("010203");
    CArchiveReader ar(bytes);
    std::int32_t v = 7;
    EXPECT_FALSE(ar.ReadInt32(v));
    EXPECT_EQ(v, 7);
    std::uint8_t b = 0;
    // The byte is there, but the record is already broken.
    EXPECT_FALSE(ar.ReadByte(b));
    EXPECT_EQ(ar.Remaining(), 0);
}

} // namespace
