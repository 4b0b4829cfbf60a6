// Sheets onto pre-cut stock from the command line: --stock, --start and
// --list-stock, with a catalogue of fixtures.
#include "app/DocCommands.h"
#include "app/SheetCommandLine.h"
#include "cli_run.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "stock/StockCatalogue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <optional>
#include <string>

namespace {

// Four 72 x 52 mm positions, two by two, on a page of 200 x 150 mm (no
// standard size), and a sheet of two 70 x 50 mm positions.
const char* const kFixture = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="RECT-4" size="Other" width="200mm" height="150mm" description="Four test labels 72 x 52 mm">
    <Label-rectangle id="0" width="72mm" height="52mm" round="0">
      <Layout nx="2" ny="2" x0="20mm" y0="15mm" dx="90mm" dy="60mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="SMALL-2" size="A4" description="Two small test labels 70 x 50 mm">
    <Label-rectangle id="0" width="70mm" height="50mm" round="0">
      <Layout nx="1" ny="2" x0="20mm" y0="20mm" dx="0" dy="100mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

struct StockRun {
    int code = -1;
    QString out, err;
};

class StockCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(File("test.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFixture);
        f.close();
        m_catalogue = stock::CStockCatalogue::Load({File("test.xml")});
        ASSERT_EQ(m_catalogue.Entries().size(), 2u) << m_catalogue.Messages().join('\n').toStdString();
        CSleevixDoc floppy; // "Floppy Disk": 70 x 50 mm
        floppy.OnNewDocument();
        SetUpFields(floppy)->m_strText = QStringLiteral("floppy");
        QString error;
        ASSERT_TRUE(floppy.WriteFile(File("floppy.slx"), &error)) << error.toStdString();
        ASSERT_EQ(floppy.Data().m_nLabelWidth, 700);
        ASSERT_EQ(floppy.Data().m_nLabelHeight, 500);
        CSleevixDoc front;
        front.OnNewDocument();
        SetUpFields(front)->m_nLabelType = 2; // "CD Front Cover": 120 x 120 mm
        ASSERT_TRUE(front.WriteFile(File("front.slx"), &error)) << error.toStdString();
    }
    StockRun Sheet(const QStringList& args, const SheetPrinter& print = {})
    {
        StockRun r;
        QTextStream out(&r.out), err(&r.err);
        r.code = RunSheetCommandLine(args, out, err, print, &m_catalogue);
        return r;
    }
    QString File(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
    stock::CStockCatalogue m_catalogue;
};

// The middle of the dark run of pixels met going from `from` in steps of
// `step`, over at most limit pixels; nullopt when there is none.
std::optional<double> DarkRunMiddle(const QImage& img, QPoint from, QPoint step, int limit)
{
    int first = -1, last = -1;
    for (int k = 0; k < limit; ++k) {
        const QPoint p = from + step * k;
        if (!img.rect().contains(p))
            break;
        if (qGray(img.pixel(p)) < 160) {
            if (first < 0)
                first = k;
            last = k;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0)
        return std::nullopt;
    return (first + last) / 2.0;
}

QImage RenderPage(const QString& pdf, int page, const QString& prefix)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace

// At 254 dpi a pixel is 0.1 mm: each outline lies where the template puts
// its position's centre, to within a pixel, and taken positions stay empty.
TEST_F(StockCommandLine, LabelsLandInTheTemplatesPositionsFromTheStart)
{
    const QString pdf = File("s.pdf");
    const StockRun r = Sheet({"--sheet", pdf, "--stock", "test rect-4", "--start", "2", File("floppy.slx") + ":4"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // 200 x 150 mm in points (the PDF writer gives the page in whole points).
    const QByteArray bytes = ReadAll(pdf);
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 200 / 25.4 * 72, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 150 / 25.4 * 72, 0.5);

    struct Expect {
        int page;
        double left, top; // the position's top-left corner, mm
        bool label;
    };
    const Expect cases[] = {
        {1, 20, 15, false}, {1, 110, 15, true},  {1, 20, 75, true},  {1, 110, 75, true},
        {2, 20, 15, true},  {2, 110, 15, false}, {2, 20, 75, false}, {2, 110, 75, false},
    };
    QImage pages[2] = {RenderPage(pdf, 1, File("p1")), RenderPage(pdf, 2, File("p2"))};
    // pdftoppm rounds the page's 2000.03 pixels across up.
    for (const QImage& img : pages)
        ASSERT_EQ(img.size(), QSize(2001, 1500));
    for (const Expect& c : cases) {
        const QImage& img = pages[c.page - 1];
        // The label's outline, 70 x 50 mm centred in the 72 x 52 mm position:
        // found scanning in from 0.5 mm inside the position's edges.
        const int l = int(c.left * 10), t = int(c.top * 10), midY = t + 260, midX = l + 360;
        const auto left = DarkRunMiddle(img, {l + 5, midY}, {1, 0}, 30);
        const auto right = DarkRunMiddle(img, {l + 715, midY}, {-1, 0}, 30);
        const auto top = DarkRunMiddle(img, {midX, t + 5}, {0, 1}, 30);
        const auto bottom = DarkRunMiddle(img, {midX, t + 515}, {0, -1}, 30);
        const std::string where =
            "page " + std::to_string(c.page) + " at " + std::to_string(c.left) + ", " + std::to_string(c.top);
        if (!c.label) {
            EXPECT_FALSE(left || right || top || bottom) << where;
            continue;
        }
        ASSERT_TRUE(left && right && top && bottom) << where;
        // The outline's pixel runs from 10.0 to 11.0 px in: its middle is 10.5 (+-1 pixel = 0.1 mm).
        EXPECT_NEAR(5 + *left, 10, 1) << where;
        EXPECT_NEAR(5 + *right, 10, 1) << where;
        EXPECT_NEAR(5 + *top, 10, 1) << where;
        EXPECT_NEAR(5 + *bottom, 10, 1) << where;
    }
}

TEST_F(StockCommandLine, PrintSheetAndMergeUseTheStockToo)
{
    std::optional<sheet::PaperChoice> printed;
    int printedLabels = 0;
    const SheetPrinter print = [&](const sheet::SheetLayout& layout, sheet::PaperChoice paper, const sheet::DocForItem&,
                                   const std::optional<QString>&, const CInputFiles&, QString*) {
        printed = paper;
        for (const sheet::SheetPage& p : layout.pages)
            printedLabels += int(p.labels.size());
        return true;
    };
    StockRun r = Sheet({"--print-sheet", "--stock", "Test SMALL-2", "--start", "2", File("floppy.slx") + ":3"}, print);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(printed && printed->stock);
    EXPECT_EQ(printed->stock->startAt, 2);
    EXPECT_EQ(printed->Size().width, 210);
    EXPECT_EQ(printed->Size().height, 297);
    EXPECT_EQ(printedLabels, 3);

    QFile table(File("t.csv"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("text\na\nb\nc\n");
    table.close();
    const QString pdf = File("m.pdf");
    r = Sheet({"--merge", File("t.csv"), "--from", File("floppy.slx"), "--sheet", pdf, "--stock", "Test SMALL-2",
               "--start", "2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Position 2, then both of a second sheet.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(QString::fromLatin1(ReadAll(pdf)).count(page), 2);

    // A template too large for the positions: every row is left out, and named.
    r = Sheet(
        {"--merge", File("t.csv"), "--from", File("front.slx"), "--sheet", File("n.pdf"), "--stock", "Test SMALL-2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("line 2: the label (120 x 120 mm) is larger than the stock's positions "
                                             "(70 x 50 mm); it is left out")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(File("n.pdf")));
}

TEST_F(StockCommandLine, ALabelLargerThanItsPositionIsReportedAndLeftOut)
{
    const QString pdf = File("o.pdf");
    const StockRun r = Sheet({"--sheet", pdf, "--stock", "Test RECT-4", File("front.slx"), File("floppy.slx")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err,
              File("front.slx").prepend("sleevix: ") +
                  ": the label (120 x 120 mm) is larger than the stock's positions (72 x 52 mm); it is left out\n");
    // The floppy label takes the first position.
    const QImage img = RenderPage(pdf, 1, File("o1"));
    ASSERT_EQ(img.size(), QSize(2001, 1500));
    EXPECT_TRUE(DarkRunMiddle(img, {205, 410}, {1, 0}, 30));
}

struct BadStockArgs {
    std::string name;
    QStringList args; // "@" is replaced by the temporary folder
    QString message;
};

class StockCommandLineErrors : public StockCommandLine, public ::testing::WithParamInterface<BadStockArgs> { };

TEST_P(StockCommandLineErrors, ExitOneWithAMessageAndNoOutputFile)
{
    QStringList args;
    for (const QString& a : GetParam().args)
        args << (a.startsWith('@') ? m_dir.path() + a.mid(1) : a);
    const StockRun r = Sheet(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(File("out.pdf")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StockCommandLineErrors,
    ::testing::Values(BadStockArgs{"UnknownIdNamesTheNearest",
                                   {"--sheet", "@/out.pdf", "--stock", "Test RECT-5", "@/floppy.slx"},
                                   "unknown stock \"Test RECT-5\"; the nearest are \"Test RECT-4\", \"Test SMALL-2\""},
                      BadStockArgs{"StartBeyondTheSheet",
                                   {"--sheet", "@/out.pdf", "--stock", "Test RECT-4", "--start", "5", "@/floppy.slx"},
                                   "--start 5: stock \"Test RECT-4\" has 4 positions a sheet"},
                      BadStockArgs{"StartNotANumber",
                                   {"--sheet", "@/out.pdf", "--stock", "Test RECT-4", "--start", "2x", "@/floppy.slx"},
                                   "--start needs a position number from 1 to"},
                      BadStockArgs{"StartZero",
                                   {"--sheet", "@/out.pdf", "--stock", "Test RECT-4", "--start", "0", "@/floppy.slx"},
                                   "--start needs a position number from 1 to"},
                      BadStockArgs{"StartWithoutStock",
                                   {"--sheet", "@/out.pdf", "--start", "2", "@/floppy.slx"},
                                   "--start goes with --stock"},
                      BadStockArgs{"PaperWithStock",
                                   {"--sheet", "@/out.pdf", "--stock", "Test RECT-4", "--margin", "5", "@/floppy.slx"},
                                   "--margin does not go with --stock"},
                      BadStockArgs{"NoLabelFits",
                                   {"--sheet", "@/out.pdf", "--stock", "Test RECT-4", "@/front.slx"},
                                   "nothing to print: no label fits the stock"}),
    [](const ::testing::TestParamInfo<BadStockArgs>& test) { return test.param.name; });

TEST_F(StockCommandLine, ListStockPrintsTheEntriesThatHoldEveryWord)
{
    struct Case {
        QStringList args;
        int code;
        QString out, err;
    };
    const QString rect = "Test RECT-4\tFour test labels 72 x 52 mm\t72 x 52 mm\t4\t200 x 150 mm\n";
    const QString small = "Test SMALL-2\tTwo small test labels 70 x 50 mm\t70 x 50 mm\t2\tA4 210 x 297 mm\n";
    const Case cases[] = {
        {{"--list-stock"}, 0, rect + small, ""},
        {{"--list-stock", "test"}, 0, rect + small, ""},
        {{"--list-stock", "SMALL", "70"}, 0, small, ""},
        {{"--list-stock", "72 x 52"}, 0, rect, ""},
        {{"--list-stock", "cassette"}, 1, "", "sleevix: no label stock matches \"cassette\"\n"},
        {{"--list-stock", "--dpi", "3"}, 1, "", "sleevix: --list-stock takes only the words to look for"},
    };
    for (const Case& c : cases) {
        StockRun r;
        QTextStream out(&r.out), err(&r.err);
        r.code = RunListStock(c.args, out, err, &m_catalogue);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(c.err))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
}
