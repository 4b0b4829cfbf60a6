// Our own catalogue, the folders the stock is read from, and what the stock
// list offers: search, "fits this label", the nearest ids, the list lines.
#include "helper_stock.h"
#include "stock/StockCatalogue.h"
#include "stock/StockList.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>

using namespace stock;

namespace {

const CStockCatalogue& Ours()
{
    static const CStockCatalogue c = CStockCatalogue::Load({QStringLiteral(SLEEVIX_STOCK_DATA)});
    return c;
}

const StockEntry& Entry(const QString& id)
{
    const StockEntry* e = Ours().Find(id);
    if (!e)
        throw std::runtime_error("no " + id.toStdString());
    return *e;
}

TEST(StockCatalogue, OursReadsWholeAndEveryLabelLiesOnItsPageApart)
{
    const CStockCatalogue& c = Ours();
    EXPECT_TRUE(c.Messages().isEmpty()) << c.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(c.Entries().size(), 60u);
    QSet<QString> brands;
    for (const StockEntry& e : c.Entries()) {
        SCOPED_TRACE(e.Id().toStdString());
        brands.insert(e.brand);
        EXPECT_FALSE(e.description.isEmpty());
        EXPECT_TRUE(e.paperId == QLatin1String("A4") || e.paperId == QLatin1String("US-Letter"));
        const std::vector<StockPosition> p = LabelPositions(e);
        ASSERT_FALSE(p.empty());
        for (std::size_t i = 0; i < p.size(); ++i) {
            // The overprint too stays on the paper.
            EXPECT_GE(p[i].left - e.wasteXMm, -1e-9) << i;
            EXPECT_GE(p[i].top - e.wasteYMm, -1e-9) << i;
            EXPECT_LE(p[i].left + p[i].width + e.wasteXMm, e.pageWidthMm + 1e-9) << i;
            EXPECT_LE(p[i].top + p[i].height + e.wasteYMm, e.pageHeightMm + 1e-9) << i;
            for (std::size_t j = 0; j < i; ++j) {
                const bool apart = p[i].left >= p[j].left + p[j].width || p[j].left >= p[i].left + p[i].width ||
                                   p[i].top >= p[j].top + p[j].height || p[j].top >= p[i].top + p[i].height;
                EXPECT_TRUE(apart) << "positions " << j + 1 << " and " << i + 1 << " overlap";
            }
        }
    }
    EXPECT_GE(brands.size(), 2);
}

struct FormatCase {
    std::string name;
    double width, height; // as the label is made
    bool disc;
    double radius, hole; // discs: what the entry must have
};

class Formats : public ::testing::TestWithParam<FormatCase> { };

// Every media format the catalogue promises is there on A4 and on Letter.
TEST_P(Formats, OnA4AndLetter)
{
    const FormatCase& c = GetParam();
    for (const char* paper : {"A4", "US-Letter"}) {
        int found = 0;
        for (const StockEntry& e : Ours().Entries()) {
            if (e.paperId != QLatin1String(paper) || FitsLabel(e, c.width, c.height, c.disc) == StockFit::No)
                continue;
            if (c.disc && (std::abs(e.radiusMm - c.radius) > 0.01 || std::abs(e.holeRadiusMm - c.hole) > 0.01))
                continue;
            ++found;
        }
        EXPECT_GE(found, 1) << paper;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    ::testing::Values(
        FormatCase{"disc 117 41", 117, 117, true, 58.5, 20.5}, FormatCase{"disc 117 17", 117, 117, true, 58.5, 8.5},
        FormatCase{"disc 118 22", 118, 118, true, 59, 11}, FormatCase{"mini disc 78 41", 78, 78, true, 39, 20.5},
        FormatCase{"jewel case insert", 121, 121, false, 0, 0}, FormatCase{"tray card", 151, 118, false, 0, 0},
        FormatCase{"booklet", 240, 120, false, 0, 0}, FormatCase{"spine strip", 114.3, 5.5, false, 0, 0},
        FormatCase{"DVD case cover", 273, 183, false, 0, 0}, FormatCase{"diskette 70 x 52", 70, 52, false, 0, 0},
        FormatCase{"diskette 70 x 50.8", 70, 50.8, false, 0, 0},
        FormatCase{"diskette wraparound", 69.85, 69.85, false, 0, 0}, FormatCase{"cassette face", 89, 42, false, 0, 0},
        FormatCase{"J-card", 101.6, 101.6, false, 0, 0}, FormatCase{"plain Floppy Disk", 70, 50, false, 0, 0},
        FormatCase{"plain Audio Casette", 80, 50, false, 0, 0},
        FormatCase{"plain CD Front Cover", 120, 120, false, 0, 0},
        FormatCase{"plain CD Back Cover", 150, 120, false, 0, 0}, FormatCase{"plain disc", 120, 120, true, 60, 7.5}),
    NameMember());

TEST(StockCatalogue, AliasesPlaceAsTheirPartAndKeepTheirDescription)
{
    const StockEntry& base = Entry(QStringLiteral("Generic CD-117-41-A4"));
    const StockEntry& glossy = Entry(QStringLiteral("generic cd-117-41-a4-gloss"));
    EXPECT_EQ(glossy.equivOf, QStringLiteral("CD-117-41-A4"));
    EXPECT_NE(glossy.description, base.description);
    const std::vector<StockPosition> a = LabelPositions(base), b = LabelPositions(glossy, 2);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].left, 46.5, 0.1);
    EXPECT_NEAR(b[0].top, 26.5, 0.1);
    EXPECT_NEAR(b[1].top, 153.5, 0.1);
    EXPECT_FALSE(b[0].free);
    EXPECT_TRUE(b[1].free);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::tie(a[i].left, a[i].top, a[i].width), std::tie(b[i].left, b[i].top, b[i].width));
}

struct SearchCase {
    std::string name;
    QString text;
    std::vector<QString> mustFind;
    std::size_t atMost; // found entries
};

class Search : public ::testing::TestWithParam<SearchCase> { };

TEST_P(Search, FindsByBrandPartAndDescription)
{
    const std::vector<const StockEntry*> found = SearchStock(Ours().Entries(), GetParam().text);
    EXPECT_LE(found.size(), GetParam().atMost);
    for (const QString& id : GetParam().mustFind)
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const StockEntry* e) { return e->Id() == id; }))
            << id.toStdString();
    for (const StockEntry* e : found)
        for (const QString& w : GetParam().text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE((e->brand + e->part + e->description).contains(w, Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(SearchCase{"everything", "", {"Generic CD-117-41-A4", "Sleevix PLAIN-FLOPPY-LTR"}, 1000},
                      SearchCase{"by description", "cassette face", {"Generic CASS-89x42-A4"}, 4},
                      SearchCase{"by brand and part", "sleevix cd-back", {"Sleevix PLAIN-CD-BACK-A4"}, 2},
                      SearchCase{"words in any field", "117 letter glossy", {"Generic CD-117-41-LTR-GLOSS"}, 3},
                      SearchCase{"nothing", "no such stock", {}, 0}),
    NameMember());

struct FitCase {
    std::string name;
    QString id;
    double width, height;
    bool disc;
    StockFit fit;
};

class Fits : public ::testing::TestWithParam<FitCase> { };

TEST_P(Fits, WithinOneMillimetreOrADiscPosition)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitsLabel(Entry(c.id), c.width, c.height, c.disc), c.fit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fits,
    ::testing::Values(FitCase{"exact", "Generic INSERT-121-A4", 121, 121, false, StockFit::Upright},
                      FitCase{"within a millimetre", "Generic INSERT-121-A4", 120.05, 121.95, false, StockFit::Upright},
                      FitCase{"more than a millimetre", "Generic INSERT-121-A4", 119.9, 121, false, StockFit::No},
                      FitCase{"turned", "Generic BOOKLET-240-A4", 240, 120, false, StockFit::Turned},
                      FitCase{"CD Back Cover is not a tray card", "Generic TRAY-151-A4", 150, 120, false, StockFit::No},
                      FitCase{"disc label on a disc", "Generic CD-117-41-A4", 120, 120, true, StockFit::Upright},
                      FitCase{"disc label on a mini disc", "Generic MINI-78-41-A4", 120, 120, true, StockFit::Upright},
                      FitCase{"disc label on an insert", "Generic INSERT-121-A4", 121, 121, true, StockFit::No},
                      FitCase{"square label on a disc", "Generic CD-117-41-A4", 117, 117, false, StockFit::No}),
    NameMember());

TEST(StockList, NearestIdsComeFirst)
{
    struct Case {
        QString typed, nearest;
    };
    for (const Case& c : {Case{"Generic CD-117-41-A5", "Generic CD-117-41-A4"},
                          Case{"generic cass-89x42-ltr-glos", "Generic CASS-89x42-LTR-GLOSS"},
                          Case{"PLAIN-FLOPPY-A4", "Sleevix PLAIN-FLOPPY-A4"}}) {
        const std::vector<const StockEntry*> n = NearestStock(Ours().Entries(), c.typed, 3);
        ASSERT_EQ(n.size(), 3u);
        EXPECT_EQ(n[0]->Id(), c.nearest) << c.typed.toStdString();
    }
    EXPECT_TRUE(NearestStock({}, u"x").empty());
}

TEST(StockList, OneLinePerEntryWithItsFields)
{
    EXPECT_EQ(ListStockLine(Entry(QStringLiteral("Generic CD-117-41-A4"))),
              QStringLiteral("Generic CD-117-41-A4\tCD/DVD labels 117 mm, 41 mm hole, 2 per A4 sheet\t117 x 117 mm\t2\t"
                             "A4 210 x 297 mm"));
    EXPECT_EQ(ListStockLine(Entry(QStringLiteral("Generic SPINE-114-LTR"))),
              QStringLiteral("Generic SPINE-114-LTR\tJewel case spine strips 114.3 x 5.5 mm, 24 per Letter sheet\t"
                             "114.3 x 5.5 mm\t24\tUS-Letter 215.9 x 279.4 mm"));
    // What a file says stays inside its own field.
    const StockFixture f = ReadStockFixture(StockFile(R"(<Template brand="A&#9;B" part="%1" size="Other"
        width="100mm" height="50mm" description="two&#10;lines&#9;%2"><Label-round radius="10mm"><Layout nx="3"
        ny="1" dx="30mm"/></Label-round></Template>)"));
    ASSERT_EQ(f.entries.size(), 1u);
    EXPECT_EQ(ListStockLine(f.entries[0]), QStringLiteral("A B %1\ttwo lines %2\t20 x 20 mm\t3\t100 x 50 mm"));

    const QString some = ListStock(Ours().Entries(), u"booklet");
    EXPECT_EQ(some.count(QLatin1Char('\n')), 3) << some.toStdString();
    EXPECT_TRUE(some.startsWith(QLatin1String("Generic BOOKLET-240-A4\t")));
}

// Where our catalogue is found: beside the program in the build tree, under
// share/ of an installation.
TEST(StockCatalogue, DataFolderBesideTheProgramOrUnderShare)
{
    struct Case {
        const char* make;    // folder made under the root
        const char* program; // the program's folder
        const char* found;   // expected, "" for none
    };
    for (const Case& c : {Case{"build/src/app/stock", "build/src/app", "build/src/app/stock"},
                          Case{"usr/share/sleevix/stock", "usr/bin", "usr/share/sleevix/stock"},
                          Case{"usr/share/sleevix/stock", "usr/libexec/sleevix", "usr/share/sleevix/stock"},
                          Case{"opt/elsewhere/stock", "usr/bin", ""}}) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(c.make)));
        ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(c.program)));
        const QString found = StockDataFolder(root.filePath(QLatin1String(c.program)));
        EXPECT_EQ(found, *c.found ? root.filePath(QLatin1String(c.found)) : QString()) << c.program;
    }
}

// The same catalogue beside the programs of the build tree and in an
// installation, found from where the programs are.
TEST(StockCatalogue, FoundInTheBuildTreeAndInAnInstallation)
{
    const std::size_t count = Ours().Entries().size();
    const QString built = StockDataFolder(QStringLiteral(SLEEVIX_BINARY_DIR "/src/app"));
    EXPECT_EQ(built, QStringLiteral(SLEEVIX_BINARY_DIR "/src/app/stock"));
    EXPECT_EQ(CStockCatalogue::Load({built}).Entries().size(), count);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A staging install: the desktop caches are left alone.
    env.insert(QStringLiteral("DESTDIR"), dir.path());
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(SLEEVIX_CMAKE),
                  {"--install", QStringLiteral(SLEEVIX_BINARY_DIR), "--prefix", "/opt/sleevix-test"});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString root = dir.filePath(QStringLiteral("opt/sleevix-test"));
    for (const QString& programs :
         {root + QStringLiteral("/bin"), root + QStringLiteral("/" SLEEVIX_HELPER_INSTALL_DIR)}) {
        const QString found = StockDataFolder(programs);
        EXPECT_EQ(found, root + QStringLiteral("/share/sleevix/stock")) << programs.toStdString();
        EXPECT_EQ(CStockCatalogue::Load({found}).Entries().size(), count);
    }
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(StockCatalogue, EarlierSourcesWinAndAFolderReadsItsPaperSizesFirst)
{
    QTemporaryDir user, system;
    ASSERT_TRUE(user.isValid() && system.isValid());
    const QByteArray mine = R"(<Template brand="A" part="ONE" size="Postcard" description="mine">
        <Label-round radius="10mm"><Layout nx="2" ny="1" dx="30mm"/></Label-round></Template>)";
    const QByteArray theirs = R"(<Template brand="A" part="ONE" size="A4" description="theirs">
        <Label-round radius="10mm"><Layout/></Label-round></Template>
        <Template brand="A" part="TWO" size="A4" description="theirs too">
        <Label-round radius="5mm"><Layout/></Label-round></Template>)";
    // "a-..." sorts before "paper-sizes.xml", which still comes first.
    Write(user.filePath(QStringLiteral("a-templates.xml")), StockFile(mine));
    Write(user.filePath(QStringLiteral("paper-sizes.xml")),
          R"(<Paper-sizes><Paper-size id="Postcard" width="100mm" height="148mm"/></Paper-sizes>)");
    Write(user.filePath(QStringLiteral("notes.txt")), "not a template");
    Write(system.filePath(QStringLiteral("b-templates.xml")), StockFile(theirs));
    const CStockCatalogue c = CStockCatalogue::Load(
        {user.path(), QStringLiteral("/nonexistent/stock"), system.path(), user.filePath("absent.xml")});
    EXPECT_TRUE(c.Messages().isEmpty()) << c.Messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(c.Entries().size(), 2u);
    EXPECT_EQ(c.Entries()[0].description, QStringLiteral("mine"));
    EXPECT_EQ(c.Entries()[0].pageHeightMm, 148);
    EXPECT_EQ(c.Entries()[0].PositionCount(), 2);
    EXPECT_EQ(c.Entries()[1].Id(), QStringLiteral("A TWO"));
    EXPECT_EQ(c.Find(u" a one "), &c.Entries()[0]);
    EXPECT_EQ(c.Find(u"A THREE"), nullptr);
}

// A FIFO named like a template file would block a reader that opened it.
TEST(StockCatalogue, SkipsWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe-templates.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Write(dir.filePath(QStringLiteral("good.xml")), StockFile(R"(<Template brand="A" part="G" size="A4"
        description="x"><Label-round radius="5mm"><Layout/></Label-round></Template>)"));
    const CStockCatalogue folder = CStockCatalogue::Load({dir.path()});
    EXPECT_EQ(folder.Entries().size(), 1u);
    const CStockCatalogue file = CStockCatalogue::Load({fifo});
    EXPECT_TRUE(file.Entries().empty());
    ASSERT_EQ(file.Messages().size(), 1);
    EXPECT_TRUE(file.Messages()[0].endsWith(QLatin1String("is not a file"))) << file.Messages()[0].toStdString();
}

// The templates of the system's label programs, when that package is installed.
TEST(StockCatalogue, TheSystemsTemplateFilesRead)
{
    const QString folder = QStringLiteral("/usr/share/libglabels-3.0/templates");
    const QStringList files = QDir(folder).entryList({QStringLiteral("*-templates.xml")}, QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "no template files in " << folder.toStdString();
    int templates = 0;
    for (const QString& name : files) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        templates += f.readAll().count("<Template ");
    }
    const CStockCatalogue c = CStockCatalogue::Load({folder});
    // Every template is read but for the few the messages name.
    EXPECT_EQ(int(c.Entries().size()) + int(c.Messages().size()), templates)
        << c.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(c.Messages().size(), 20);
    EXPECT_GT(std::count_if(c.Entries().begin(), c.Entries().end(),
                            [](const StockEntry& e) { return e.shape == LabelShape::Disc; }),
              50);
    for (const StockEntry& e : c.Entries())
        EXPECT_GT(e.PositionCount(), 0) << e.Id().toStdString();
}

} // namespace
