// Reading comma-separated tables: quoting, line ends, byte order mark, UTF-8 and limits.
#include "sheet/CsvReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <string>
#include <vector>

namespace {

using Records = std::vector<QStringList>;

struct Result {
    Records records;
    QString error;
};

Result ReadAll(const QByteArray& bytes, CsvLimits limits = CsvLimits())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, limits);
    Result r;
    QStringList fields;
    for (int guard = 0; guard < 100000; ++guard) {
        const CsvReader::Status s = reader.Next(fields);
        if (s == CsvReader::Status::Record) {
            r.records.push_back(fields);
            continue;
        }
        if (s == CsvReader::Status::Error)
            r.error = reader.ErrorString();
        // Once finished, it stays finished.
        EXPECT_EQ(reader.Next(fields), s);
        break;
    }
    return r;
}

struct CsvCase {
    std::string name;
    QByteArray input;
    Records expected;
};

class CsvGood : public ::testing::TestWithParam<CsvCase> { };

TEST_P(CsvGood, Reads)
{
    const Result r = ReadAll(GetParam().input);
    EXPECT_EQ(r.error, QString());
    EXPECT_EQ(r.records, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvGood,
    ::testing::Values(
        CsvCase{"Plain", "text,fillColor\nA,#FF0000\n", {{"text", "fillColor"}, {"A", "#FF0000"}}},
        // Not UTF-8: Windows-1252, the whole table (the first row too).
        CsvCase{"Windows1252",
                "a\n\xC3\xA9\n\x80\x93\xFF\xFE\n",
                {{"a"}, {u"\u00C3\u00A9"_qs}, {u"\u20AC\u201C\u00FF\u00FE"_qs}}},
        CsvCase{"Utf16SurrogateIsNotUtf8", "a\n\xED\xA0\x80\n", {{"a"}, {u"\u00ED\u00A0\u20AC"_qs}}},
        CsvCase{"Semicolons", "text;fillColor\nA,B;#FF0000\n", {{"text", "fillColor"}, {"A,B", "#FF0000"}}},
        CsvCase{"Tabs", "text\tfile\nA;B,C\tx\n", {{"text", "file"}, {"A;B,C", "x"}}},
        CsvCase{"SeparatorsInQuotesDontCount", "\"a;b;c\",d\n1;2,3\n", {{"a;b;c", "d"}, {"1;2", "3"}}},
        CsvCase{"MostOfTheHeaderWins", "a;b;c,d\n1;2;3,4\n", {{"a", "b", "c,d"}, {"1", "2", "3,4"}}},
        CsvCase{"OneColumnIsCommas", "text\nA;B\tC\n", {{"text"}, {"A;B\tC"}}},
        CsvCase{"FoundAfterEmptyLinesAndBom", "\xEF\xBB\xBF\n\na;b\n1;2\n", {{"a", "b"}, {"1", "2"}}},
        CsvCase{"CrLfAndNoFinalLineEnd", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        CsvCase{"QuotedComma", "a\n\"x, y\"\n", {{"a"}, {"x, y"}}},
        CsvCase{"DoubledQuote", "a\n\"say \"\"hi\"\"\"\n", {{"a"}, {"say \"hi\""}}},
        CsvCase{"EmbeddedLineBreaks", "a,b\n\"one\r\ntwo\nthree\",z\n", {{"a", "b"}, {"one\r\ntwo\nthree", "z"}}},
        CsvCase{"ByteOrderMark", "\xEF\xBB\xBFtext\nx\n", {{"text"}, {"x"}}},
        CsvCase{"EmptyFields", ",,\n\"\",a,\n", {{"", "", ""}, {"", "a", ""}}},
        CsvCase{"BlankLinesSkipped", "a\n\n\r\nb\n\n", {{"a"}, {"b"}}},
        CsvCase{"Utf8Text",
                "t\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBF\n",
                {{"t"}, {QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBF")}}},
        CsvCase{"OnlyABom", "\xEF\xBB\xBF", {}},
        CsvCase{"ZeroWidthNoBreakSpaceInFieldsIsKept",
                "\xEF\xBB\xBF\xEF\xBB\xBF"
                "a,\xEF\xBB\xBF"
                "b\n",
                {{QString(QChar(0xFEFF)) + QLatin1Char('a'), QString(QChar(0xFEFF)) + QLatin1Char('b')}}},
        CsvCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<CsvCase>& test) { return test.param.name; });

struct BadCase {
    std::string name;
    QByteArray input;
    const char* message;
    int line;
};

class CsvBad : public ::testing::TestWithParam<BadCase> { };

TEST_P(CsvBad, StopsWithAMessageNamingTheLine)
{
    CsvLimits limits;
    limits.maxFields = 8;
    limits.maxFieldBytes = 16;
    limits.maxRecordBytes = 64;
    const Result r = ReadAll(GetParam().input, limits);
    EXPECT_TRUE(r.error.contains(QLatin1String(GetParam().message))) << r.error.toStdString();
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("line %1:").arg(GetParam().line))) << r.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvBad,
    ::testing::Values(BadCase{"UnterminatedQuote", "a\n\"open\nstill open", "closing quote", 2},
                      BadCase{"AfterAQuotedLineBreak", "a,b\n\"two\nlines\"y,x\n", "after the closing quote", 2},
                      BadCase{"UnterminatedQuoteBeyondTheRecordLimit", "a\n\"" + QByteArray(100, 'x'), "closing quote",
                              2},
                      BadCase{"TextAfterClosingQuote", "a,b\n\"x\"y,z\n", "after the closing quote", 2},
                      BadCase{"QuoteInsideUnquotedField", "a\nab\"c\n", "quote inside unquoted field", 2},
                      BadCase{"TooManyFields", "a,b,c,d,e,f,g,h,i\n", "more than 8 fields", 1},
                      BadCase{"FieldTooLong", "a\n" + QByteArray(17, 'x') + "\n", "longer than 16 bytes", 2},
                      BadCase{"ManyEmptyFields", "a\n" + QByteArray(60, ',') + "\n", "more than 8 fields", 2},
                      BadCase{"RecordTooLong",
                              "a\n" + QByteArray(15, 'x') + "," + QByteArray(15, 'x') + "," + QByteArray(15, 'x') +
                                  "," + QByteArray(15, 'x') + "," + QByteArray(15, 'x') + "\n",
                              "a record longer than 64 bytes", 2}),
    [](const ::testing::TestParamInfo<BadCase>& test) { return test.param.name; });

TEST(CsvReader, FieldsSpanningReadBlocksAreWhole)
{
    // Larger than the reader's 64 KiB blocks, with quotes and line breaks on both sides of a block edge.
    QByteArray big;
    for (int i = 0; i < 30000; ++i)
        big += "ab\"\"\n";
    CsvLimits limits;
    limits.maxFieldBytes = 1 << 20;
    limits.maxRecordBytes = 1 << 21;
    const Result r = ReadAll("h\n\"" + big + "\",x\n", limits);
    ASSERT_EQ(r.error, QString());
    ASSERT_EQ(r.records.size(), 2u);
    ASSERT_EQ(r.records[1].size(), 2);
    EXPECT_EQ(r.records[1][0].size(), 30000 * 4);
    EXPECT_TRUE(r.records[1][0].startsWith(QLatin1String("ab\"\nab\"\n")));
    EXPECT_EQ(r.records[1][1], QStringLiteral("x"));
}

TEST(CsvReader, ErrorLineCountsLineBreaksInsideQuotedFields)
{
    const Result r = ReadAll("a,b\n\"1\n2\n3\",x\n\"z\"q,y\n");
    EXPECT_TRUE(r.error.startsWith(QLatin1String("line 5:"))) << r.error.toStdString();
    EXPECT_EQ(r.records.size(), 2u);
}

TEST(Utf8, Validation)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    for (const Case& c :
         {Case{"", true}, Case{"plain", true}, Case{"\xE2\x82\xAC", true}, Case{"\xF0\x9F\x98\x80", true},
          Case{"\xF4\x8F\xBF\xBF", true}, Case{"\xC0\x80", false}, Case{"\xE0\x80\xAF", false},
          Case{"\xF0\x80\x80\xAF", false}, Case{"\xED\xBF\xBF", false}, Case{"\xF4\x90\x80\x80", false},
          Case{"\xE2\x82", false}, Case{"\x80", false}, Case{"a\xC3", false}, Case{"\xF8\x88\x80\x80\x80", false}})
        EXPECT_EQ(IsValidUtf8(c.bytes.constData(), c.bytes.size()), c.valid) << c.bytes.toHex().toStdString();
}

} // namespace
