// Data merge: rows of a table applied to a template, one document per row or
// sheets in a PDF; hostile tables end with a clear message and no output.
#include "helper_sheet.h"

#include "child_process.h"

#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"
#include "sheet/Merge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace sheet;
using namespace sheettest;

namespace {

class Merge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_templ.m_strText = QStringLiteral("template text");
        m_templ.m_crFill = RGB(1, 2, 3);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Table(const QByteArray& csv, const QString& name = QStringLiteral("table.csv"))
    {
        const QString path = Path(name);
        EXPECT_TRUE(WriteText(path, csv));
        return path;
    }
    bool SaveEach(const QString& table, QString* error, MergeResult* result = nullptr)
    {
        return MergeSaveEach(table, m_templ, QStringLiteral("disk"), Path(QStringLiteral("out")), result, error);
    }
    QStringList Written() const
    {
        return QDir(Path(QStringLiteral("out"))).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    CLabelData m_templ;
};

TEST_F(Merge, EachRowIsTheTemplateWithItsCellsApplied)
{
    const QString table = Table("\xEF\xBB\xBF"
                                "file,text,fillColor,roundFrame\r\n"
                                "first,Hello,#FF0000,false\r\n"
                                ",\"Two, lines\nhere\",,\r\n");
    QString error;
    MergeResult result;
    ASSERT_TRUE(SaveEach(table, &error, &result)) << error.toStdString();
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(Written(), (QStringList{"disk-002.slx", "first.slx"}));

    CSleevixDoc a, b;
    ASSERT_TRUE(a.ReadFileFields(Path("out/first.slx"), &error));
    EXPECT_EQ(a.Data().m_strText, QStringLiteral("Hello"));
    EXPECT_EQ(a.Data().m_crFill, RGB(255, 0, 0));
    EXPECT_EQ(a.Data().m_bRoundFrame, 0);
    ASSERT_TRUE(b.ReadFileFields(Path("out/disk-002.slx"), &error));
    EXPECT_EQ(b.Data().m_strText, QStringLiteral("Two, lines\r\nhere"));
    EXPECT_EQ(b.Data().m_crFill, RGB(1, 2, 3)); // empty cell: the template's value
    EXPECT_EQ(b.Data().m_bRoundFrame, 1);
}

TEST_F(Merge, TablesAsSpreadsheetsWriteThem)
{
    struct Case {
        const char* name;
        QByteArray csv;
    };
    const Case cases[] = {
        {"names in any case", "FILE,Text,FillColor\nfirst,Hello,#FF0000\n"},
        {"empty trailing columns", "file,text,fillColor,,\r\nfirst,Hello,#FF0000,,\r\n"},
        {"semicolons and empty trailing columns", "File;TEXT;fillcolor;;\nfirst;Hello;#FF0000;;\n"},
        {"tabs", "file\ttext\tfillColor\nfirst\tHello\t#FF0000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Path("out")).removeRecursively();
        QString error;
        ASSERT_TRUE(SaveEach(Table(c.csv), &error)) << error.toStdString();
        EXPECT_EQ(Written(), QStringList{"first.slx"});
        CSleevixDoc doc;
        ASSERT_TRUE(doc.ReadFileFields(Path("out/first.slx"), &error)) << error.toStdString();
        EXPECT_EQ(doc.Data().m_strText, QStringLiteral("Hello"));
        EXPECT_EQ(doc.Data().m_crFill, RGB(255, 0, 0));
    }
}

TEST_F(Merge, ATableThatIsNotUtf8IsReadAsWindows1252AndSaidOnce)
{
    QString error;
    MergeResult result;
    ASSERT_TRUE(SaveEach(Table("file,text\nfirst,Caf\xE9 \x80\nsecond,\xC3\x28\n"), &error, &result))
        << error.toStdString();
    ASSERT_EQ(result.warnings.size(), 1) << result.warnings.join('\n').toStdString();
    EXPECT_TRUE(result.warnings[0].contains(QLatin1String("Windows-1252"))) << result.warnings[0].toStdString();
    CSleevixDoc doc;
    ASSERT_TRUE(doc.ReadFileFields(Path("out/first.slx"), &error)) << error.toStdString();
    EXPECT_EQ(doc.Data().m_strText, QString::fromUtf8("Caf\u00E9 \u20AC"));
    ASSERT_TRUE(doc.ReadFileFields(Path("out/second.slx"), &error)) << error.toStdString();
    EXPECT_EQ(doc.Data().m_strText, QString::fromUtf8("\u00C3("));

    result = MergeResult();
    ASSERT_TRUE(SaveEach(Table("file,text\nthird,Caf\xC3\xA9\n", "utf8.csv"), &error, &result));
    EXPECT_TRUE(result.warnings.isEmpty()) << "UTF-8 is said nothing about";
}

TEST_F(Merge, LabelTypeComesFirstAndCustomSizesNeedTheCustomType)
{
    QString error;
    ASSERT_TRUE(SaveEach(Table("labelWidth,labelHeight,labelType,file\n900,400,4,wide\n"), &error))
        << error.toStdString();
    CSleevixDoc doc;
    ASSERT_TRUE(doc.ReadFileFields(Path("out/wide.slx"), &error));
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(doc.GetAppliedLabelSize(w, h));
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 400);

    EXPECT_FALSE(SaveEach(Table("labelWidth,labelType\n900,2\n", "t2.csv"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("labelType 4"))) << error.toStdString();
}

struct BadTable {
    std::string name;
    QByteArray csv;
    const char* message; // part of the error
};

class MergeBadTable : public Merge, public ::testing::WithParamInterface<BadTable> { };

TEST_P(MergeBadTable, IsRefusedWithAMessageAndNothingWritten)
{
    const QString table = Table(GetParam().csv);
    QString error;
    EXPECT_FALSE(SaveEach(table, &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().message))) << error.toStdString();
    EXPECT_TRUE(error.startsWith(table)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("out")));

    const QString pdf = Path("out.pdf");
    EXPECT_FALSE(MergeToPdf(table, m_templ, {}, LayoutOptions(), pdf, nullptr, &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().message))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeBadTable,
    ::testing::Values(BadTable{"UnknownHeader", "text,colour\nx,y\n", "unknown column \"colour\""},
                      BadTable{"DuplicateHeader", "text,text\nx,y\n", "appears twice"},
                      BadTable{"EmptyHeaderName", "text,,fillColor\nx,,y\n", "column 2 of the header has no name"},
                      BadTable{"NoHeaderName", ",,\nx,y,z\n", "column 1 of the header has no name"},
                      BadTable{"AValueUnderANamelessTrailingColumn", "text,,\nx,,y\n",
                               "line 2: 3 cells where the header has 1 columns"},
                      BadTable{"SameNameInAnotherCase", "text,TEXT\nx,y\n", "appears twice"},
                      BadTable{"BadValueNamesTheLineAndField", "text,fillColor\na,#FF0000\nb,red\n",
                               "line 3: bad value \"red\" for fillColor"},
                      BadTable{"MissingCell", "text,fillColor\na\n", "line 2: 1 cells where the header has 2 columns"},
                      BadTable{"UnterminatedQuote", "text\n\"never closed\n", "no closing quote"},
                      BadTable{"OnlyAHeader", "text\n", "no rows"}, BadTable{"Empty", "", "the table is empty"}),
    [](const ::testing::TestParamInfo<BadTable>& test) { return test.param.name; });

TEST_F(Merge, HostileTablesEndWithABoundedError)
{
    QString error;
    // 100 MB: refused by its size before anything is read.
    const QString huge = Path("huge.csv");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100ll * 1024 * 1024));
    }
    EXPECT_FALSE(SaveEach(huge, &error));
    EXPECT_TRUE(error.contains(QLatin1String("larger than 64 MB"))) << error.toStdString();

    // A row of 10,000 columns.
    QByteArray wide = "text\n";
    for (int i = 0; i < 10000; ++i)
        wide += "x,";
    wide += "x\n";
    EXPECT_FALSE(SaveEach(Table(wide, "wide.csv"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("more than 1024 fields"))) << error.toStdString();

    // A header of 10,000 columns.
    QByteArray header;
    for (int i = 0; i < 10000; ++i)
        header += "c" + QByteArray::number(i) + ",";
    EXPECT_FALSE(SaveEach(Table(header + "\n", "header.csv"), &error));
    EXPECT_FALSE(error.isEmpty());

    // More rows than a merge takes.
    QByteArray rows = "text\n";
    for (int i = 0; i <= kMaxTableRows; ++i)
        rows += "r\n";
    EXPECT_FALSE(SaveEach(Table(rows, "rows.csv"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("more than 10000 rows"))) << error.toStdString();

    // A FIFO as the table: refused without reading (which would block).
    const QString fifo = Path("fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(SaveEach(fifo, &error));
    EXPECT_TRUE(error.contains(QLatin1String("not a regular file"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("out")));
}

TEST_F(Merge, ATableWhoseNameIsNotUtf8IsRead)
{
    const QByteArray native = QFile::encodeName(m_dir.path()) + "/caf\xe9.csv";
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray csv("text\nfirst\nsecond\n");
    ASSERT_EQ(::write(fd, csv.constData(), size_t(csv.size())), ssize_t(csv.size()));
    ::close(fd);
    QString error;
    MergeResult result;
    ASSERT_TRUE(SaveEach(PathFromNative(native), &error, &result)) << error.toStdString();
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(Written().size(), 2);
}

TEST_F(Merge, APicturePathToAFifoIsAnErrorNotAHang)
{
    const QString fifo = Path("pic.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString table = Table("text,picturePath\na,pic.jpg\n");
    QString error;
    const QString pdf = Path("out.pdf");
    EXPECT_FALSE(MergeToPdf(table, m_templ, {}, LayoutOptions(), pdf, nullptr, &error));
    EXPECT_TRUE(error.contains(QLatin1String("line 2: the picture \"pic.jpg\" can't be read"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(Merge, RowsSharingAPictureStoreItOnceInThePdf)
{
    WriteBmp(m_dir.path(), QStringLiteral("a.bmp"), 64, 48);
    WriteBmp(m_dir.path(), QStringLiteral("b.bmp"), 32, 32);
    QByteArray csv = "text,picturePath,imageMode\n";
    for (int i = 0; i < 25; ++i)
        csv += "Disk " + QByteArray::number(i) + (i % 5 == 4 ? ",b.bmp,1\n" : ",a.bmp,1\n");
    const QString table = Table(csv);
    QString error;
    MergeResult result;
    const QString pdf = Path("merged.pdf");
    ASSERT_TRUE(MergeToPdf(table, m_templ, {}, LayoutOptions(), pdf, &result, &error)) << error.toStdString();
    EXPECT_EQ(result.rows, 25);
    EXPECT_EQ(result.pages, 3);
    const QByteArray bytes = ReadAll(pdf);
    EXPECT_EQ(PdfPageCount(bytes), 3);
    EXPECT_EQ(PdfImageCount(bytes), 2);
}

TEST_F(Merge, OversizeRowsAreReportedAndGetTheirOwnPage)
{
    const QString table = Table("labelType,labelWidth,labelHeight\n0,,\n4,2500,2500\n0,,\n");
    QString error;
    MergeResult result;
    ASSERT_TRUE(MergeToPdf(table, m_templ, {}, LayoutOptions(), Path("o.pdf"), &result, &error)) << error.toStdString();
    EXPECT_EQ(result.pages, 3);
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_TRUE(result.warnings[0].contains(QLatin1String("line 3"))) << result.warnings[0].toStdString();
}

TEST(MergeFileName, StaysInsideTheFolderAndNamesARegularFile)
{
    struct Case {
        QString cell;
        QString expected;
    };
    const Case cases[] = {
        {"first", "first.slx"},
        {"first.SLX", "first.slx"},
        {"  spaced name ", "spaced name.slx"},
        {"../../etc/passwd", "___.._etc_passwd.slx"},
        {"/abs/path", "_abs_path.slx"},
        {"a\\b", "a_b.slx"},
        {".hidden", "_hidden.slx"},
        {".", "_.slx"},
        {"..", "__.slx"},
        {"tab\there\x01", "tab_here_.slx"},
        {"", "disk-007.slx"},
        {"   ", "disk-007.slx"},
        {QString::fromUtf8("K\xC3\xB6ln"), QString::fromUtf8("K\xC3\xB6ln.slx")},
        // Characters outside the Basic Multilingual Plane are kept whole.
        {QString::fromUtf8("disk \xF0\x9F\x92\xBE"), QString::fromUtf8("disk \xF0\x9F\x92\xBE.slx")},
        {QString::fromUtf8("\xF0\x9F\x8E\xB5/\xF0\x9F\x8E\xB6"),
         QString::fromUtf8("\xF0\x9F\x8E\xB5_\xF0\x9F\x8E\xB6.slx")},
        // A format character outside it (a tag character) is still cleaned.
        {QString::fromUtf8("a\xF3\xA0\x80\x81"
                           "b"),
         "a_b.slx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeFileName(c.cell, QStringLiteral("disk"), 7, 40), c.expected) << c.cell.toStdString();
    EXPECT_EQ(MergeFileName(QString(), QStringLiteral("disk"), 7, 12345), QStringLiteral("disk-00007.slx"));
    const QString longName = MergeFileName(QString(300, QChar(0x00E9)), QStringLiteral("disk"), 1, 1);
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QLatin1String(".slx")));
    // Shortened, a name of emoji never ends in half of one.
    QString emoji;
    for (int i = 0; i < 99; ++i)
        emoji += QString::fromUtf8("a\xF0\x9F\x92\xBE");
    for (const QString& cell : {emoji, emoji.mid(1)}) {
        const QString shortened = MergeFileName(cell, QStringLiteral("disk"), 1, 1);
        EXPECT_LE(shortened.toUtf8().size(), 255);
        EXPECT_GT(shortened.toUtf8().size(), 190);
        EXPECT_EQ(QString::fromUtf8(shortened.toUtf8()), shortened) << "a surrogate was split";
    }
}

TEST_F(Merge, AnEmojiInANameIsWrittenAsItsUtf8Bytes)
{
    QString error;
    ASSERT_TRUE(SaveEach(Table("file,text\n\"disk \xF0\x9F\x92\xBE\",x\n"), &error)) << error.toStdString();
    struct stat st { };
    EXPECT_EQ(::stat(QFile::encodeName(Path("out")) + "/disk \xF0\x9F\x92\xBE.slx", &st), 0);
    EXPECT_EQ(Written(), QStringList{QString::fromUtf8("disk \xF0\x9F\x92\xBE.slx")});
}

// What the folder holds: every name with its content.
QMap<QString, QByteArray> FolderContent(const QString& dir)
{
    QMap<QString, QByteArray> content;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        content.insert(name, ReadAll(QDir(dir).filePath(name)));
    return content;
}

// A failure part-way (here a file size limit, as a disk that fills up) leaves
// the folder exactly as it was: no new file replaces an old one before every
// new file is written, and nothing hidden is left behind.
struct FailingSet {
    const char* label;
    bool previousRun; // the folder holds the set of an earlier run
};

class MergeFailingSet : public Merge, public ::testing::WithParamInterface<FailingSet> { };

TEST_P(MergeFailingSet, LeavesTheFolderAsItWas)
{
    const QString out = Path(QStringLiteral("out"));
    QByteArray old = "file,text\n", fresh = "file,text\n";
    for (int i = 0; i < 100; ++i) {
        old += QByteArray("l") + QByteArray::number(i) + ",old " + QByteArray::number(i) + "\n";
        // Row 24 makes a file larger than the child may write.
        fresh += QByteArray("l") + QByteArray::number(i) + "," + (i == 23 ? QByteArray(9000, 'x') : "new") + "\n";
    }
    QString error;
    if (GetParam().previousRun) {
        ASSERT_TRUE(SaveEach(Table(old, QStringLiteral("old.csv")), &error)) << error.toStdString();
    }
    const QMap<QString, QByteArray> before = FolderContent(out);
    const bool existed = QFileInfo::exists(out);
    const QString table = Table(fresh, QStringLiteral("new.csv"));
    const ChildResult r = RunWithFileSizeLimit(4096, [&](int report) {
        QString why;
        const bool ok = SaveEach(table, &why);
        WriteReport(report, why.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("l23.slx")) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_EQ(QFileInfo::exists(out), existed);
    EXPECT_EQ(FolderContent(out), before);
}

INSTANTIATE_TEST_SUITE_P(Table, MergeFailingSet,
                         ::testing::Values(FailingSet{"over_a_previous_run", true}, FailingSet{"new_folder", false}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(Merge, APictureThatCannotBeReadKeepsItsPathWithAWarning)
{
    ASSERT_TRUE(WriteText(Path("broken.png"), "not a picture"));
    WriteBmp(m_dir.path(), QStringLiteral("fine.bmp"), 4, 4);
    const QString table = Table("file,picturePath\nok,fine.bmp\nbad,broken.png\nnone,\n");
    QString error;
    MergeResult result;
    ASSERT_TRUE(SaveEach(table, &error, &result)) << error.toStdString();
    ASSERT_EQ(result.warnings.size(), 1) << result.warnings.join('\n').toStdString();
    const QString& w = result.warnings[0];
    for (const QString& part : {table + QStringLiteral(": line 3"), QStringLiteral("\"broken.png\""),
                                QStringLiteral("bad.slx keeps its path")})
        EXPECT_TRUE(w.contains(part)) << w.toStdString();
    CSleevixDoc doc;
    ASSERT_TRUE(doc.ReadFileFields(Path("out/bad.slx"), &error));
    EXPECT_EQ(doc.Data().m_picture.GetPath(), Path("broken.png"));

    // A sheet of the same table fails, naming the same row and picture.
    EXPECT_FALSE(MergeToPdf(table, m_templ, {}, LayoutOptions(), Path("p.pdf"), nullptr, &error));
    EXPECT_TRUE(error.startsWith(w.left(w.indexOf(QLatin1String("; "))))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("p.pdf")));
}

TEST_F(Merge, AByteOrderMarkBeforeAHeaderNameIsNotPartOfIt)
{
    QString error;
    ASSERT_TRUE(SaveEach(Table("text,\xEF\xBB\xBF"
                               "fillColor,file\nx,#FF0000,one\n"),
                         &error))
        << error.toStdString();
    CSleevixDoc doc;
    ASSERT_TRUE(doc.ReadFileFields(Path("out/one.slx"), &error));
    EXPECT_EQ(doc.Data().m_crFill, RGB(255, 0, 0));
    // Another character that shows nothing is named in the message.
    EXPECT_FALSE(SaveEach(Table("text,fill\xE2\x80\x8B"
                                "Color\nx,y\n",
                                QStringLiteral("t2.csv")),
                          &error));
    EXPECT_TRUE(error.contains(QLatin1String("unknown column \"fill\\u200BColor\""))) << error.toStdString();
}

TEST_F(Merge, ExistingSpecialFilesAndLinksAreNotReplaced)
{
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("out/pipe.slx")).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(SaveEach(Table("file,text\nok,a\npipe,b\n"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("not a regular file"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("out/ok.slx"))); // checked before the first file is written

    ASSERT_TRUE(WriteText(Path("outside.slx"), "keep"));
    ASSERT_TRUE(QFile::link(Path("outside.slx"), Path("out/link.slx")));
    EXPECT_FALSE(SaveEach(Table("file,text\nlink,a\n", "t2.csv"), &error));
    EXPECT_EQ(ReadAll(Path("outside.slx")), QByteArray("keep"));

    EXPECT_FALSE(SaveEach(Table("file,text\nsame,a\nSAME.slx,b\n", "t3.csv"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("rows 1 and 2"))) << error.toStdString();
}

TEST_F(Merge, LoadDocumentsGivesOneDocumentPerRow)
{
    std::vector<CLabelData> docs;
    QString error;
    ASSERT_TRUE(MergeLoadDocuments(Table("text\none\ntwo\nthree\n"), m_templ, docs, &error)) << error.toStdString();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[2].m_strText, QStringLiteral("three"));
    EXPECT_EQ(docs[2].m_crFill, RGB(1, 2, 3));
}

} // namespace
