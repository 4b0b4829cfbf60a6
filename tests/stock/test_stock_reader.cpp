// Reading label-sheet template files: units, each label shape, grids and
// aliases, and files made to hurt.
#include "helper_stock.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <string>

using namespace stock;

namespace {

struct LengthCase {
    std::string name;
    QString text;
    bool ok;
    double mm;
};

class Length : public ::testing::TestWithParam<LengthCase> { };

TEST_P(Length, Parses)
{
    double mm = -12345;
    EXPECT_EQ(ParseLength(GetParam().text, &mm), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_NEAR(mm, GetParam().mm, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Length,
    ::testing::Values(LengthCase{"points by default", "72", true, 25.4}, LengthCase{"points", "36pt", true, 12.7},
                      LengthCase{"inches", "1.5in", true, 38.1}, LengthCase{"millimetres", "117mm", true, 117},
                      LengthCase{"centimetres", "2.5cm", true, 25}, LengthCase{"picas", "6pc", true, 25.4},
                      LengthCase{"spaces and case", " 3 MM ", true, 3}, LengthCase{"exponent", "1e3mm", true, 1000},
                      LengthCase{"negative", "-5mm", true, -5}, LengthCase{"unknown unit", "3ft", false, 0},
                      LengthCase{"unit alone", "mm", false, 0}, LengthCase{"empty", "", false, 0},
                      LengthCase{"beyond ten metres", "10001mm", false, 0}, LengthCase{"huge", "1e308in", false, 0},
                      LengthCase{"overflow", "1e999", false, 0}, LengthCase{"not a number", "nan", false, 0},
                      LengthCase{"infinite", "infmm", false, 0}),
    NameMember());

struct At {
    int number;
    double left, top;
};

struct ShapeCase {
    std::string name;
    QByteArray xml;
    QString id;
    LabelShape shape;
    double width, height; // the label's box
    double pageW, pageH;
    int count;
    std::vector<At> positions; // some of them, by number
    double radius = 0, hole = 0, corner = 0, wasteX = 0, wasteY = 0;
};

class Shapes : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(Shapes, ReadAndPlace)
{
    const ShapeCase& c = GetParam();
    const StockFixture f = ReadStockFixture(c.xml);
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join(QLatin1Char('\n')).toStdString();
    const StockEntry* e = nullptr;
    for (const StockEntry& x : f.entries)
        if (x.Id() == c.id)
            e = &x;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->shape, c.shape);
    EXPECT_NEAR(e->widthMm, c.width, 0.01);
    EXPECT_NEAR(e->heightMm, c.height, 0.01);
    EXPECT_NEAR(e->pageWidthMm, c.pageW, 0.01);
    EXPECT_NEAR(e->pageHeightMm, c.pageH, 0.01);
    EXPECT_NEAR(e->radiusMm, c.radius, 0.01);
    EXPECT_NEAR(e->holeRadiusMm, c.hole, 0.01);
    EXPECT_NEAR(e->cornerRadiusMm, c.corner, 0.01);
    EXPECT_NEAR(e->wasteXMm, c.wasteX, 0.01);
    EXPECT_NEAR(e->wasteYMm, c.wasteY, 0.01);
    const std::vector<StockPosition> p = LabelPositions(*e);
    ASSERT_EQ(int(p.size()), c.count);
    EXPECT_EQ(e->PositionCount(), c.count);
    for (const At& at : c.positions) {
        ASSERT_LE(at.number, int(p.size()));
        const StockPosition& q = p[at.number - 1];
        EXPECT_EQ(q.number, at.number);
        EXPECT_NEAR(q.left, at.left, 0.1) << "position " << at.number;
        EXPECT_NEAR(q.top, at.top, 0.1) << "position " << at.number;
        EXPECT_NEAR(q.width, c.width, 0.1);
        EXPECT_NEAR(q.height, c.height, 0.1);
        EXPECT_TRUE(q.free);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    ::testing::Values(
        // 3 x 2 in points on Letter: row by row, left to right.
        ShapeCase{"rectangle grid in points",
                  StockFile(R"(<Template brand="Acme" part="R32" size="US-Letter" _description="Cards">
                    <Meta category="label"/>
                    <Label-rectangle id="0" width="144pt" height="72pt" round="9pt" x_waste="3pt" y_waste="6pt">
                      <Markup-margin size="9pt"/>
                      <Layout nx="3" ny="2" x0="36pt" y0="72pt" dx="180pt" dy="90pt"/>
                    </Label-rectangle></Template>)"),
                  "Acme R32",
                  LabelShape::Rectangle,
                  50.8,
                  25.4,
                  215.9,
                  279.4,
                  6,
                  {{1, 12.7, 25.4}, {2, 76.2, 25.4}, {3, 139.7, 25.4}, {4, 12.7, 57.15}, {6, 139.7, 57.15}},
                  0,
                  0,
                  3.175,
                  1.0583,
                  2.1167},
        // Two grids: the first one's positions, then the second's.
        ShapeCase{"round labels in two grids",
                  StockFile(R"(<Template brand="Acme" part="O2" size="A4" description="Dots">
                    <Label-round id="0" radius="0.5in" waste="1mm">
                      <Layout nx="2" ny="1" x0="10mm" y0="10mm" dx="30mm" dy=""/>
                      <Layout nx="1" ny="3" x0="100mm" y0="5mm" dx="0" dy="1in"/>
                    </Label-round></Template>)"),
                  "Acme O2",
                  LabelShape::Round,
                  25.4,
                  25.4,
                  210,
                  297,
                  5,
                  {{1, 10, 10}, {2, 40, 10}, {3, 100, 5}, {4, 100, 30.4}, {5, 100, 55.8}},
                  12.7,
                  0,
                  0,
                  1,
                  1},
        // A disc clipped to a business card's height, on a page given by size.
        ShapeCase{
            "clipped disc on an own page",
            StockFile(R"(<Template brand="Acme" part="BC" size="Other" width="100mm" height="20cm" description="x">
                    <Label-cd id="0" radius="39mm" hole="11mm" height="58mm" waste="1mm">
                      <Markup-circle x0="39mm" y0="29mm" radius="11mm"/>
                      <Layout nx="1" ny="3" x0="11mm" y0="5mm" dx="0" dy="63mm"/>
                    </Label-cd></Template>)"),
            "Acme BC",
            LabelShape::Disc,
            78,
            58,
            100,
            200,
            3,
            {{1, 11, 5}, {3, 11, 131}},
            39,
            11,
            0,
            1,
            1},
        // An alias takes its part's label and grid, with its own description.
        ShapeCase{"alias of a disc",
                  StockFile(R"(<Template brand="Acme" part="CD2" size="A4" description="Discs">
                    <Label-cd id="0" radius="58.5mm" hole="20.5mm" waste="1.5mm">
                      <Layout nx="1" ny="2" x0="46.5mm" y0="26.5mm" dx="0" dy="127mm"/>
                    </Label-cd></Template>
                    <Template brand="Acme" part="CD2-G" equiv="CD2" description="Glossy discs"/>)"),
                  "Acme CD2-G",
                  LabelShape::Disc,
                  117,
                  117,
                  210,
                  297,
                  2,
                  {{1, 46.5, 26.5}, {2, 46.5, 153.5}},
                  58.5,
                  20.5,
                  0,
                  1.5,
                  1.5},
        // Ellipses in centimetres and picas, a page size defined by the file.
        ShapeCase{"ellipse on a paper the file names",
                  StockFile(R"(<Paper-size id="Card-6x4" _name="6 x 4" width="6in" height="4in"/>
                    <Template brand="Acme" part="E1" size="Card-6x4" description="Ovals">
                    <Label-ellipse id="0" width="5cm" height="6pc" waste="0.1cm">
                      <Layout nx="2" ny="2" x0="1cm" y0="1cm" dx="7cm" dy="4cm"/>
                    </Label-ellipse></Template>)"),
                  "Acme E1",
                  LabelShape::Ellipse,
                  50,
                  25.4,
                  152.4,
                  101.6,
                  4,
                  {{2, 80, 10}, {3, 10, 50}},
                  0,
                  0,
                  0,
                  1,
                  1},
        // A default namespace on the root, an alias listed before its part.
        ShapeCase{"namespace and alias before its part",
                  R"(<?xml version="1.0"?><Glabels-templates xmlns="http://example.org/templates/">
                    <Template brand="Acme" part="S1" equiv="S0"/>
                    <Template brand="Acme" part="S0" size="A4" description="Strips">
                    <Label-rectangle id="0" width="114.3mm" height="5.5mm">
                      <Layout nx="1" ny="24" x0="47.85mm" y0="19.25mm" dx="0" dy="11mm"/>
                    </Label-rectangle></Template></Glabels-templates>)",
                  "Acme S1",
                  LabelShape::Rectangle,
                  114.3,
                  5.5,
                  210,
                  297,
                  24,
                  {{1, 47.85, 19.25}, {24, 47.85, 272.25}},
                  0,
                  0,
                  0,
                  0,
                  0}),
    NameMember());

TEST(StockPositions, StartPositionLeavesTheEarlierOnesTaken)
{
    const StockFixture f = ReadStockFixture(StockFile(R"(<Template brand="A" part="G" size="A4" description="x">
        <Label-rectangle id="0" width="50mm" height="20mm">
        <Layout nx="2" ny="3" x0="10mm" y0="10mm" dx="60mm" dy="30mm"/></Label-rectangle></Template>)"));
    ASSERT_EQ(f.entries.size(), 1u);
    struct Case {
        int start;
        int firstFree; // 0: none
    };
    for (const Case c : {Case{-3, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{6, 6}, Case{7, 0}, Case{1000, 0}}) {
        const std::vector<StockPosition> p = LabelPositions(f.entries[0], c.start);
        ASSERT_EQ(p.size(), 6u) << "start " << c.start;
        for (const StockPosition& q : p)
            EXPECT_EQ(q.free, c.firstFree != 0 && q.number >= c.firstFree) << "start " << c.start << " at " << q.number;
    }
}

struct HostileCase {
    std::string name;
    QByteArray xml;
    QString message; // a part of one message
    int entries;     // what is still read
};

class Hostile : public ::testing::TestWithParam<HostileCase> { };

TEST_P(Hostile, GivesAMessageAndABoundedResult)
{
    const StockFixture f = ReadStockFixture(GetParam().xml);
    EXPECT_EQ(int(f.entries.size()), GetParam().entries);
    const QString all = f.messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(GetParam().message)) << all.toStdString();
    for (const StockEntry& e : f.entries)
        EXPECT_LE(LabelPositions(e).size(), std::size_t(kMaxPositions));
}

QByteArray Good(const QByteArray& part)
{
    return R"(<Template brand="A" part=")" + part + R"(" size="A4" description="ok">
        <Label-rectangle id="0" width="50mm" height="20mm">
        <Layout nx="2" ny="3" x0="10mm" y0="10mm" dx="60mm" dy="30mm"/></Label-rectangle></Template>)";
}

QByteArray WithLayout(const QByteArray& layout, const QByteArray& label = "width=\"5mm\" height=\"5mm\"")
{
    return StockFile(Good("OK") + R"(<Template brand="A" part="BAD" size="A4" description="x">
        <Label-rectangle id="0" )" +
                     label + ">" + layout + "</Label-rectangle></Template>");
}

QByteArray Nested(int depth)
{
    return StockFile(Good("OK") + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
}

QByteArray Laughs()
{
    QByteArray dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE Glabels-templates [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        dtd += "<!ENTITY l" + QByteArray::number(i) + " \"" + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) +
               "\">\n";
    return dtd + "]>\n<Glabels-templates><Template brand=\"&l9;\" part=\"x\"/></Glabels-templates>";
}

QByteArray Chain(int length)
{
    QByteArray xml = Good("P0");
    for (int i = 1; i <= length; ++i)
        xml += R"(<Template brand="A" part="P)" + QByteArray::number(i) + R"(" equiv="P)" + QByteArray::number(i - 1) +
               R"("/>)";
    return StockFile(xml);
}

// Cut inside the second template: the first is still read.
QByteArray CutShort()
{
    const QByteArray whole = StockFile(Good("OK") + Good("NO"));
    return whole.left(whole.indexOf("part=\"NO\"") + 40);
}

QByteArray ManyTemplates(int count)
{
    QByteArray xml;
    for (int i = 0; i < count; ++i)
        xml += R"(<Template brand="A" part="T)" + QByteArray::number(i) + R"(" equiv="T0"/>)";
    return StockFile(xml);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hostile,
    ::testing::Values(
        HostileCase{"a million positions", WithLayout(R"(<Layout nx="1000" ny="1000" dx="1" dy="1"/>)"),
                    "more than 10000 labels on a page", 1},
        HostileCase{"many grids adding up",
                    WithLayout(QByteArray(R"(<Layout nx="100" ny="20" dx="1" dy="1"/>)").repeated(6)),
                    "more than 10000 labels on a page", 1},
        HostileCase{"count beyond int", WithLayout(R"(<Layout nx="99999999999" ny="1"/>)"), "is not a count", 1},
        HostileCase{"zero columns", WithLayout(R"(<Layout nx="0" ny="1"/>)"), "is not a count", 1},
        HostileCase{"huge number", WithLayout(R"(<Layout nx="1" ny="1" x0="1e300mm"/>)"), "is not a length", 1},
        HostileCase{"grid running off to infinity", WithLayout(R"(<Layout nx="10000" ny="1" dx="9999mm"/>)"),
                    "a layout reaches beyond 10 m", 1},
        HostileCase{"negative width", WithLayout("<Layout/>", R"(width="-5mm" height="5mm")"),
                    "width must be more than 0", 1},
        HostileCase{"no layout", WithLayout(""), "it has no layout", 1},
        HostileCase{"hole larger than the disc",
                    StockFile(Good("OK") + R"(<Template brand="A" part="D" size="A4"><Label-cd id="0" radius="10mm"
                        hole="12mm"><Layout/></Label-cd></Template>)"),
                    "the hole is not smaller than the disc", 1},
        HostileCase{"unknown paper", StockFile(Good("OK") + R"(<Template brand="A" part="P" size="Napkin"><Label-round
                        radius="5mm"><Layout/></Label-round></Template>)"),
                    "page size \"Napkin\" is unknown", 1},
        HostileCase{"continuous roll",
                    StockFile(Good("OK") + R"(<Template brand="A" part="P" size="A4"><Label-continuous
                        width="5mm"><Layout/></Label-continuous></Template>)"),
                    "Label-continuous is not a label shape of sheets", 1},
        HostileCase{"deep nesting", Nested(100000), "nested more than 32 deep", 1},
        HostileCase{"entity expansion", Laughs(), "document type declaration", 0},
        HostileCase{"undeclared entity", StockFile(Good("OK") + R"(<Template brand="&x;" part="y"/>)"),
                    "stopped reading", 1},
        HostileCase{"template inside a template",
                    StockFile(Good("OK") + R"(<Template brand="A" part="Q">)" + Good("IN") + "</Template>"),
                    "a template inside a template", 1},
        HostileCase{"itself through equiv", StockFile(Good("OK") + R"(<Template brand="A" part="X" equiv="X"/>)"),
                    "the same as itself through equiv", 1},
        HostileCase{"a loop of aliases", StockFile(Good("OK") + R"(<Template brand="A" part="X" equiv="Y"/>
                        <Template brand="A" part="Y" equiv="Z"/><Template brand="A" part="Z" equiv="X"/>)"),
                    "the same as itself through equiv", 1},
        HostileCase{"alias of nothing", StockFile(Good("OK") + R"(<Template brand="A" part="X" equiv="NONE"/>)"),
                    "\"A NONE\", which no file defines", 1},
        HostileCase{"alias with a label of its own and no page",
                    StockFile(Good("OK") + R"(<Template brand="A" part="L" equiv="OK"><Label-round
                        radius="5mm"><Layout/></Label-round></Template>)"),
                    "it names no page size", 1},
        HostileCase{"a long chain of aliases", Chain(5000), "more than 8 steps of equiv", 9},
        HostileCase{"more templates than a file holds", ManyTemplates(20001), "more than 20000 templates", 0},
        HostileCase{"file cut short", CutShort(), "the file ends early", 1},
        HostileCase{"not XML", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "stopped reading", 0},
        HostileCase{"larger than a template file", StockFile(Good("OK") + QByteArray(17 << 20, ' ')),
                    "is larger than 16 MB", 0}),
    NameMember());

TEST(StockReader, ManyBadTemplatesGiveABoundedNumberOfMessages)
{
    QByteArray xml;
    for (int i = 0; i < 500; ++i)
        xml += R"(<Template brand="A" part="B)" + QByteArray::number(i) + R"(" size="A4"/>)";
    const StockFixture f = ReadStockFixture(StockFile(xml));
    EXPECT_TRUE(f.entries.empty());
    ASSERT_EQ(f.messages.size(), 51);
    EXPECT_TRUE(f.messages.last().endsWith(QLatin1String("450 more messages"))) << f.messages.last().toStdString();
}

} // namespace
