// The sheet command lines: --sheet, --print-sheet and --merge.
#include "app/CommandLine.h"
#include "cli_run.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <string>
#include <unistd.h>

namespace {

using Result = CliResult;

int PageCount(const QByteArray& pdf)
{
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page(?!s)"));
    int n = 0;
    for (auto it = re.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

class SheetCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write("floppy.slx", 0, "floppy");
        Write("front.slx", 2, "front");
        Write("back.slx", 3, "back");
        CSleevixDoc big;
        big.OnNewDocument();
        SetUpFields(big)->m_nLabelType = kLabelTypeCustom;
        SetUpFields(big)->m_nLabelWidth = 2500;
        SetUpFields(big)->m_nLabelHeight = 2500;
        SetUpFields(big)->m_bCustomSizeFromFile = true;
        QString error;
        ASSERT_TRUE(big.WriteFile(File("big.slx"), &error)) << error.toStdString();
    }
    void Write(const char* name, int type, const char* text)
    {
        CSleevixDoc doc;
        doc.OnNewDocument();
        SetUpFields(doc)->m_nLabelType = type;
        SetUpFields(doc)->m_strText = QString::fromLatin1(text);
        QString error;
        ASSERT_TRUE(doc.WriteFile(File(name), &error)) << error.toStdString();
    }
    QString File(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(SheetCommandLine, JewelCaseSetOnOnePage)
{
    const QString out = File("set.pdf");
    const Result r = RunCli({"--sheet", out, "--marks", File("front.slx"), File("back.slx")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QByteArray pdf = ReadAll(out);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(PageCount(pdf), 1);
    // A4 portrait: 595 x 842 points.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << pdf.left(2000).toStdString();
}

TEST_F(SheetCommandLine, CopiesPaperAndOrientationDecideThePages)
{
    struct Case {
        QStringList args;
        int pages;
    };
    const Case cases[] = {
        {{File("floppy.slx") + ":10"}, 1},
        {{File("floppy.slx") + ":11"}, 2},
        {{"--gap", "0", "--margin", "0", File("floppy.slx") + ":15"}, 1},
        {{"--paper", "letter", "--landscape", File("floppy.slx") + ":12"}, 2},
        {{File("floppy.slx") + ":0", File("front.slx")}, 1},
        {{File("big.slx"), File("floppy.slx") + ":2"}, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString out = File("c.pdf");
        QFile::remove(out);
        const Result r = RunCli(QStringList{"--sheet", out} + c.args);
        ASSERT_EQ(r.code, 0) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(PageCount(ReadAll(out)), c.pages) << "case " << n;
        ++n;
    }
}

TEST_F(SheetCommandLine, SaveEachCountsTheDocumentsWritten)
{
    struct Case {
        const char* rows;
        const char* said;
    };
    for (const Case& c : {Case{"a\n", "1 document written to "}, Case{"a\nb\n", "2 documents written to "}}) {
        SCOPED_TRACE(c.said);
        QFile f(File("count.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("text\n") + c.rows);
        f.close();
        QDir(File("count")).removeRecursively();
        const auto r =
            RunCli({"--merge", File("count.csv"), "--from", File("floppy.slx"), "--save-each", File("count")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QLatin1String(c.said))) << r.out.toStdString();
    }
}

TEST_F(SheetCommandLine, AnOversizeLabelIsReportedOnStderr)
{
    const Result r = RunCli({"--sheet", File("o.pdf"), File("big.slx")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("larger than the printable area"))) << r.err.toStdString();
}

TEST_F(SheetCommandLine, CropMarksWithNoRoomAreReportedOnStderr)
{
    // Two floppies side by side with no gap: the four marks between them are left out.
    Result r = RunCli({"--sheet", File("m.pdf"), "--marks", "--gap", "0", File("floppy.slx") + ":2"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("sleevix: 4 crop marks were left out"))) << r.err.toStdString();
    r = RunCli({"--sheet", File("m.pdf"), "--marks", File("floppy.slx") + ":2"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(SheetCommandLine, ALabelWhosePictureCannotBeReadIsReportedOnStderr)
{
    CSleevixDoc doc;
    doc.OnNewDocument();
    SetUpFields(doc)->m_picture = CPicture(File("missing.bmp"));
    SetUpFields(doc)->m_nImageMode = 1;
    QString error;
    ASSERT_TRUE(doc.WriteFile(File("pic.slx"), &error)) << error.toStdString();
    const Result r = RunCli({"--sheet", File("p.pdf"), File("floppy.slx"), File("pic.slx")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QLatin1String("warning")), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(File("missing.bmp") + QLatin1String(" left out"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(File("p.pdf")).size() > 0);
}

struct BadArgs {
    std::string name;
    QStringList args; // "@" is replaced by the temporary folder
    const char* message;
};

class SheetCommandLineErrors : public SheetCommandLine, public ::testing::WithParamInterface<BadArgs> { };

TEST_P(SheetCommandLineErrors, ExitOneWithAMessageAndNoOutputFile)
{
    const QString out = File("out.pdf");
    // An existing file is left exactly as it was.
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QStringList args;
    for (const QString& a : GetParam().args)
        args << (a.startsWith('@') ? m_dir.path() + a.mid(1) : a);
    const Result r = RunCli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QLatin1String("sleevix: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(GetParam().message))) << r.err.toStdString();
    EXPECT_EQ(ReadAll(out), QByteArray("old"));
    EXPECT_TRUE(r.out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetCommandLineErrors,
    ::testing::Values(
        BadArgs{"MissingFile", {"--sheet", "@/out.pdf", "@/none.slx"}, "Failed to open document."},
        BadArgs{"BadMargin", {"--sheet", "@/out.pdf", "--margin", "ten", "@/floppy.slx"}, "--margin needs a number"},
        BadArgs{
            "MarginWithSign", {"--sheet", "@/out.pdf", "--margin", "+5", "@/floppy.slx"}, "--margin needs a number"},
        BadArgs{
            "MarginWithBlank", {"--sheet", "@/out.pdf", "--margin", " 5", "@/floppy.slx"}, "--margin needs a number"},
        BadArgs{"GapInHex", {"--sheet", "@/out.pdf", "--gap", "0x1", "@/floppy.slx"}, "--gap needs a number"},
        BadArgs{"NegativeGap", {"--sheet", "@/out.pdf", "--gap", "-1", "@/floppy.slx"}, "--gap needs a number"},
        BadArgs{"BadCopies", {"--sheet", "@/out.pdf", "@/floppy.slx:-2"}, "bad number of copies"},
        BadArgs{"TooManyCopies", {"--sheet", "@/out.pdf", "@/floppy.slx:99999999999"}, "bad number of copies"},
        BadArgs{"NothingFits", {"--sheet", "@/out.pdf", "--margin", "150", "@/floppy.slx"}, "no room"},
        BadArgs{"NoCopies", {"--sheet", "@/out.pdf", "@/floppy.slx:0"}, "nothing to print"},
        BadArgs{"NoLabels", {"--sheet", "@/out.pdf"}, "no labels given"},
        BadArgs{"BadPaper", {"--sheet", "@/out.pdf", "--paper", "a3", "@/floppy.slx"}, "a4 or letter"},
        BadArgs{"UnknownOption", {"--sheet", "@/out.pdf", "--colour", "@/floppy.slx"}, "unexpected option"},
        BadArgs{"TwoOutputs", {"--sheet", "@/out.pdf", "--print-sheet", "@/floppy.slx"}, "exactly one of"},
        BadArgs{"UnknownPrinter",
                {"--print-sheet", "--print-to", "no-such-printer", "@/floppy.slx"},
                "Printer \"no-such-printer\" was not found."},
        BadArgs{"MergeWithoutTemplate", {"--merge", "@/t.csv", "--sheet", "@/out.pdf"}, "--from"},
        BadArgs{"MergeWithoutOutput", {"--merge", "@/t.csv", "--from", "@/floppy.slx"}, "exactly one of"},
        BadArgs{"MergeMissingTable",
                {"--merge", "@/none.csv", "--from", "@/floppy.slx", "--sheet", "@/out.pdf"},
                "no such file"},
        BadArgs{"MergeMissingTemplate",
                {"--merge", "@/t.csv", "--from", "@/none.slx", "--sheet", "@/out.pdf"},
                "Failed to open document."}),
    [](const ::testing::TestParamInfo<BadArgs>& test) { return test.param.name; });

TEST_F(SheetCommandLine, MergeIntoASheetAndIntoDocuments)
{
    const QString table = File("disks.csv");
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("file,text,fillColor\n"
                "disk1,\"Archive 1\nPhotos\",#FFEECC\n"
                "disk2,Archive 2,\n"
                ",Archive 3,#CCEEFF\n");
    }
    const QString pdf = File("merged.pdf");
    Result r = RunCli({"--merge", table, "--from", File("floppy.slx"), "--sheet", pdf, "--marks"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(PageCount(ReadAll(pdf)), 1);

    const QString dir = File("each");
    r = RunCli({"--merge", table, "--from", File("floppy.slx"), "--save-each", dir});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{"disk1.slx", "disk2.slx", "floppy-003.slx"}));
    CSleevixDoc doc;
    QString error;
    ASSERT_TRUE(doc.ReadFileFields(QDir(dir).filePath("disk1.slx"), &error));
    EXPECT_EQ(doc.Data().m_strText, QStringLiteral("Archive 1\r\nPhotos"));
    EXPECT_EQ(doc.Data().m_crFill, RGB(0xFF, 0xEE, 0xCC));
    ASSERT_TRUE(doc.ReadFileFields(QDir(dir).filePath("disk2.slx"), &error));
    EXPECT_EQ(doc.Data().m_crFill, RGB(255, 255, 255)); // the template's

    // An unknown column names it, and nothing is written.
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text,backgroundColour\nx,y\n");
    }
    const QString none = File("none.pdf");
    r = RunCli({"--merge", table, "--from", File("floppy.slx"), "--sheet", none});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("unknown column \"backgroundColour\""))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(none));
}

// Every file in the folder with its content (links as where they point).
QMap<QString, QByteArray> FolderContent(const QString& dir)
{
    QMap<QString, QByteArray> content;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        content.insert(QDir(dir).relativeFilePath(path),
                       QFileInfo(path).isSymLink() ? "-> " + QFileInfo(path).symLinkTarget().toUtf8() : ReadAll(path));
    }
    return content;
}

// No command writes over one of its own inputs, whatever name it is given by:
// "@" is the temporary folder.
struct OverInput {
    std::string name;
    QStringList args;
};

class SheetCommandLineOverInput : public SheetCommandLine, public ::testing::WithParamInterface<OverInput> { };

TEST_P(SheetCommandLineOverInput, IsRefusedAndNothingIsWritten)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(File("pic.bmp"), "BMP"));
    CSleevixDoc withPicture;
    withPicture.OnNewDocument();
    SetUpFields(withPicture)->m_picture = CPicture(File("pic.bmp"));
    SetUpFields(withPicture)->m_nImageMode = 1;
    QString error;
    ASSERT_TRUE(withPicture.WriteFile(File("pic.slx"), &error)) << error.toStdString();
    ASSERT_TRUE(QFile::link(File("front.slx"), File("link.pdf")));
    ASSERT_EQ(::link(QFile::encodeName(File("back.slx")).constData(), QFile::encodeName(File("hard.pdf")).constData()),
              0);
    ASSERT_TRUE(QDir().mkpath(File("each")));
    ASSERT_TRUE(QFile::copy(File("floppy.slx"), File("each/floppy.slx")));
    ASSERT_EQ(
        ::link(QFile::encodeName(File("floppy.slx")).constData(), QFile::encodeName(File("each/two.slx")).constData()),
        0);
    {
        QFile f(File("t.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("file,text,picturePath\nfloppy,one,\ntwo,two,pic.bmp\n");
    }
    const QMap<QString, QByteArray> before = FolderContent(m_dir.path());
    QStringList args;
    for (const QString& a : GetParam().args)
        args << (a.startsWith('@') ? m_dir.path() + a.mid(1) : a);
    const Result r = RunCli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("one of the inputs; nothing was written."))) << r.err.toStdString();
    EXPECT_EQ(FolderContent(m_dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetCommandLineOverInput,
    ::testing::Values(
        OverInput{"SheetOverALabel", {"--sheet", "@/front.slx", "@/front.slx", "@/back.slx"}},
        OverInput{"SheetThroughALink", {"--sheet", "@/link.pdf", "@/back.slx", "@/front.slx"}},
        OverInput{"SheetOverAHardLink", {"--sheet", "@/hard.pdf", "@/back.slx"}},
        OverInput{"SheetOverAPicture", {"--sheet", "@/pic.bmp", "@/pic.slx"}},
        OverInput{"MergeOverTheTable", {"--merge", "@/t.csv", "--from", "@/floppy.slx", "--sheet", "@/t.csv"}},
        OverInput{"MergeOverTheTemplate", {"--merge", "@/t.csv", "--from", "@/floppy.slx", "--sheet", "@/floppy.slx"}},
        OverInput{"MergeOverARowsPicture", {"--merge", "@/t.csv", "--from", "@/floppy.slx", "--sheet", "@/pic.bmp"}},
        OverInput{"SaveEachOverTheTemplate",
                  {"--merge", "@/t.csv", "--from", "@/each/floppy.slx", "--save-each", "@/each"}},
        OverInput{"SaveEachOverAHardLinkOfTheTemplate",
                  {"--merge", "@/t.csv", "--from", "@/floppy.slx", "--save-each", "@/each"}},
        OverInput{"ExportThroughALink", {"--export", "@/link.pdf", "@/front.slx"}},
        OverInput{"ExportOverItsPicture", {"--export", "@/pic.bmp", "@/pic.slx"}},
        OverInput{"SetOverItsSource", {"--set", "text=x", "--from", "@/floppy.slx", "--save", "@/floppy.slx"}}),
    [](const ::testing::TestParamInfo<OverInput>& test) { return test.param.name; });

// --save-each keeps a label whose picture can't be read and says so; --sheet
// names the same row and picture, and fails.
TEST_F(SheetCommandLine, AnUnreadablePictureIsNamedByBothMergeForms)
{
    {
        QFile f(File("broken.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    {
        QFile f(File("t.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("file,picturePath\nfine,\nbad,broken.png\n");
    }
    const QString named = File("t.csv") + QLatin1String(": line 3: the picture \"broken.png\" can't be read");
    Result r = RunCli({"--merge", File("t.csv"), "--from", File("floppy.slx"), "--save-each", File("each")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QLatin1String("sleevix: warning: ") + named)) << r.err.toStdString();
    EXPECT_EQ(QDir(File("each")).entryList(QDir::Files), (QStringList{"bad.slx", "fine.slx"}));

    r = RunCli({"--merge", File("t.csv"), "--from", File("floppy.slx"), "--sheet", File("s.pdf")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QLatin1String("sleevix: ") + named)) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(File("s.pdf")));
}

TEST_F(SheetCommandLine, HelpListsTheSheetForms)
{
    const Result r = RunCli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* s : {"--sheet OUT.pdf", "--print-sheet", "--merge TABLE.csv", "--save-each DIR", "--marks"})
        EXPECT_TRUE(r.out.contains(QLatin1String(s))) << s;
}

} // namespace
