// Disc-database files into lines: titles continued over lines, lengths from the
// frame offsets and the disc length, compilations, and odd encodings.
#include "contents/ContentsText.h"
#include "contents/DiscFile.h"

#include <gtest/gtest.h>

namespace {

struct DiscCase {
    const char* label;
    QByteArray file;
    QStringList expected;
};

class DiscTable : public ::testing::TestWithParam<DiscCase> { };

TEST_P(DiscTable, GivesTheLines)
{
    const DiscCase& c = GetParam();
    EXPECT_TRUE(IsDiscFile(c.file));
    const Contents contents = ParseDiscFile(c.file);
    EXPECT_EQ(FormatContentsLines(contents, DefaultContentsTemplate(contents.kind)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiscTable,
    ::testing::Values(
        DiscCase{"bom_crlf_continued",
                 "\xEF\xBB\xBF# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t16950\r\n#       33000\r\n#\r\n"
                 "# Disc length: 642 seconds\r\n#\r\nDISCID=12345678\r\nDTITLE=The Band / Second\r\n"
                 "DTITLE= Album\r\nDYEAR=2003\r\nDGENRE=Rock\r\nTTITLE0=Intro\r\nTTITLE1=A Very Long Title T\r\n"
                 "TTITLE1=hat Goes On\r\nTTITLE2=\xC3\x9C\x62\x65r\r\nEXTD=\r\nPLAYORDER=\r\n",
                 {"The Band - Second Album (2003)", "1. Intro  3:44", "2. A Very Long Title That Goes On  3:34",
                  "3. \u00dcber  3:22", "Total 10:40"}},
        DiscCase{"various_latin1",
                 "# xmcd\n# Track frame offsets:\n# 150\n# 7650\n# Disc length: 202 seconds\n"
                 "DTITLE=Various / Hits\nTTITLE0=Singer / Song\nTTITLE1=Caf\xE9 Band / Tune\n",
                 {"Various - Hits", "1. Song  1:40", "2. Tune  1:40", "Total 3:20"}},
        DiscCase{"no_offsets_no_slash",
                 "# xmcd\nDTITLE=Just A Title\nTTITLE0=One\nTTITLE2=Three\nTTITLE99=Past a disc's tracks\n",
                 {"Just A Title", "1. One", "2. Track 2", "3. Three"}},
        DiscCase{"offsets_without_length",
                 "# xmcd\n# Track frame offsets:\n# 150\n# 4650\n# Disc length: soon\nDTITLE=A / B\n",
                 {"A - B", "1. Track 1  1:00", "2. Track 2"}}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(DiscFile, RecognisedByItsFirstLine)
{
    const struct {
        QByteArray bytes;
        bool disc;
    } cases[] = {{"# xmcd\n", true},
                 {"\xEF\xBB\xBF# xmcd CD database file\r\n", true},
                 {"DTITLE=x\n", false},
                 {"#xmcd\n", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDiscFile(c.bytes), c.disc) << c.bytes.toStdString();
}

TEST(DiscFile, HostileIndexesStayBounded)
{
    // A title number far past any disc, and more offsets than kept lines.
    QByteArray file = "# xmcd\n# Track frame offsets:\n";
    for (int i = 0; i < 5000; ++i)
        file += "# " + QByteArray::number(150 + i * 75) + "\n";
    file += "# Disc length: 100000 seconds\nDTITLE=A / B\nTTITLE4294967296=x\nTTITLE999999999=y\nTTITLE0=First\n";
    const Contents contents = ParseDiscFile(file);
    EXPECT_EQ(contents.entries.size(), size_t(kMaxContentsEntries));
    EXPECT_EQ(contents.omitted, 5000 - kMaxContentsEntries);
    EXPECT_EQ(contents.entries.front().title, QStringLiteral("First"));
    EXPECT_EQ(contents.entries.front().durationMs, 1000);
}

} // namespace
