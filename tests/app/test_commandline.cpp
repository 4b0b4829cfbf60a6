#include "app/CommandLine.h"
#include "cli_run.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using Result = CliResult;

QJsonObject Info(const QString& path)
{
    const Result r = RunCli({QStringLiteral("--info"), path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    return o;
}

class CommandLine : public ::testing::Test {
protected:
    QString File(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(CommandLine, SetOnANewDocumentWritesTheNewDocumentFile)
{
    const QString out = File("new.slx");
    const Result r = RunCli({"--set", "lineCount=3", "--save", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray bytes = ReadAll(out);
    EXPECT_EQ(bytes.size(), 134);
    CSleevixDoc fresh;
    fresh.OnNewDocument();
    EXPECT_EQ(bytes, fresh.Save());
}

TEST_F(CommandLine, SetThenInfoShowsTheValues)
{
    const QString out = File("cd.slx");
    const Result r = RunCli({"--set", "labelType=2", "font.height=120", "font.faceName=Arial", "text=Side A\\nSide B",
                             "frameColor=#336699", "solidFill=false", "roundFrame=0", "zoom=1.5", "--save", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = Info(out);
    EXPECT_EQ(o["labelType"], QJsonValue(2));
    EXPECT_EQ(o["font"].toObject()["height"], QJsonValue(120));
    EXPECT_EQ(o["font"].toObject()["faceName"], QJsonValue("Arial"));
    EXPECT_EQ(o["text"], QJsonValue("Side A\nSide B"));
    EXPECT_EQ(o["frameColor"], QJsonValue("#336699"));
    EXPECT_EQ(o["solidFill"], QJsonValue(false));
    EXPECT_EQ(o["roundFrame"], QJsonValue(false));
    EXPECT_EQ(o["zoom"], QJsonValue(1.5));
    EXPECT_EQ(o["labelWidth"], QJsonValue(1200));
    EXPECT_EQ(o["labelHeight"], QJsonValue(1200));

    CSleevixDoc doc;
    ASSERT_TRUE(doc.ReadFile(out, nullptr));
    EXPECT_EQ(doc.Data().m_strText, QStringLiteral("Side A\r\nSide B"));
}

TEST_F(CommandLine, FromKeepsWhatIsNotSet)
{
    const QString a = File("a.slx");
    const QString b = File("b.slx");
    ASSERT_EQ(RunCli({"--set", "text=keep", "hatchStyle=5", "--save", a}).code, 0);
    ASSERT_EQ(RunCli({"--from", a, "--set", "hatchStyle=2", "--save", b}).code, 0);
    const QJsonObject o = Info(b);
    EXPECT_EQ(o["text"], QJsonValue("keep"));
    EXPECT_EQ(o["hatchStyle"], QJsonValue(2));
}

TEST_F(CommandLine, CustomSizeIsSavedAndShown)
{
    const QString out = File("custom.slx");
    ASSERT_EQ(RunCli({"--set", "labelWidth=900", "labelHeight=400", "labelType=4", "--save", out}).code, 0);
    QJsonObject o = Info(out);
    EXPECT_EQ(o["labelWidth"], QJsonValue(900));
    EXPECT_EQ(o["labelHeight"], QJsonValue(400));
    EXPECT_EQ(ReadAll(out).size(), 146);

    // Rewriting other fields keeps the size; changing the type drops it.
    const QString again = File("again.slx");
    ASSERT_EQ(RunCli({"--from", out, "--set", "text=x", "--save", again}).code, 0);
    EXPECT_EQ(Info(again)["labelWidth"], QJsonValue(900));
    ASSERT_EQ(RunCli({"--from", out, "--set", "labelType=1", "--save", again}).code, 0);
    o = Info(again);
    EXPECT_EQ(o["labelWidth"], QJsonValue(800));
    EXPECT_EQ(ReadAll(again).size(), 134);
}

// Inner lines on a label other than a floppy's: kept (in the extension block)
// when given, and --set starts from what opening shows, so a file that holds
// them in field 3 alone does not gain them by being rewritten.
TEST_F(CommandLine, InnerLinesOnOtherLabelsAreKeptWhenGiven)
{
    const QString earlier = File("earlier.slx");
    {
        CSleevixDoc doc;
        SetUpFields(doc)->m_nLabelType = 3;
        SetUpFields(doc)->m_nLineCount = 2;
        const QByteArray bytes = doc.Save();
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.indexOf("SLXS")));
    }
    const QString out = File("out.slx");
    const struct {
        const char* name;
        QStringList args;
        int lines;
        qsizetype size;
    } cases[] = {
        {"new CD cover with lines", {"--set", "labelType=2", "lineCount=2", "--save", out}, 2, 134 + 28},
        {"lines given before the type", {"--set", "lineCount=4", "labelType=1", "--save", out}, 4, 134 + 28},
        {"the type alone clears them", {"--set", "labelType=2", "--save", out}, 0, 134},
        {"floppy keeps them in field 3", {"--set", "lineCount=1", "--save", out}, 1, 134},
        {"an earlier file rewritten", {"--from", earlier, "--set", "text=x", "--save", out}, 0, 135},
        {"an earlier file given lines", {"--from", earlier, "--set", "lineCount=2", "--save", out}, 2, 134 + 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunCli(c.args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(Info(out)["lineCount"], QJsonValue(c.lines));
        EXPECT_EQ(ReadAll(out).size(), c.size);
        CSleevixDoc opened;
        ASSERT_TRUE(opened.ReadFile(out, nullptr)); // applies the label type as opening does
        EXPECT_EQ(opened.Data().m_nLineCount, c.lines);
    }
}

TEST_F(CommandLine, ErrorsNameTheProblemAndWriteNothing)
{
    const QString out = File("out.slx");
    const QString existing = File("existing.slx");
    ASSERT_EQ(RunCli({"--set", "text=old", "--save", existing}).code, 0);
    const QByteArray existingBytes = ReadAll(existing);
    const struct {
        QStringList args;
        const char* mentions;
        const QString* target;
    } cases[] = {
        {{"--set", "colour=#000000", "--save", out}, "colour", &out},
        {{"--set", "lineCount=many", "--save", out}, "lineCount", &out},
        {{"--set", "text=new", "frameColor=blue", "--save", existing}, "frameColor", &existing},
        {{"--set", "labelWidth=900", "--save", out}, "labelWidth", &out},
        {{"--set", "labelType=4", "labelHeight=0", "--save", out}, "labelHeight", &out},
        {{"--set", "justtext", "--save", out}, "justtext", &out},
        {{"--set", "text=x"}, "--save", &out},
        {{"--set", "text=x", "--from", File("missing.slx"), "--save", out}, "Failed to open document.", &out},
        {{"--set", "text=x", "--save", File("no/dir/out.slx")}, "out.slx", &out},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.mentions))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(ReadAll(existing), existingBytes);
}

TEST_F(CommandLine, InfoReportsUnreadableFiles)
{
    const QString cut = File("cut.slx");
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(60, '\0'));
    }
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {cut, "Unexpected file format."},
        {File("missing.slx"), "Failed to open document."},
        {m_dir.path(), "Failed to open document."},
    };
    for (const auto& c : cases) {
        const Result r = RunCli({"--info", c.path});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(CommandLine, UsageAndBadCombinations)
{
    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--info FILE.slx"));
    EXPECT_TRUE(help.out.contains("font.faceName"));

    const QStringList bad[] = {
        {},
        {"--info"},
        {"--info", File("a.slx"), File("b.slx")},
        {"--info", File("a.slx"), "--set", "text=x", "--save", File("b.slx")},
        {"--export", File("out.png")},
        {"--export", File("out.png"), File("a.slx"), "--dpi", "0"},
        {"--export", File("out.png"), File("a.slx"), "--dpi", "many"},
    };
    for (const auto& args : bad) {
        const Result r = RunCli(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(CommandLine, ExportWritesAPictureOfTheLabel)
{
    const QString doc = File("floppy.slx");
    ASSERT_EQ(RunCli({"--set", "text=Backup", "--save", doc}).code, 0);
    const QString png = File("floppy.png");
    const Result r = RunCli({"--export", png, doc, "--dpi", "100"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // 70 x 50 mm at 100 dpi, plus at most a few pixels of frame pen.
    EXPECT_NEAR(image.width(), 276, 4);
    EXPECT_NEAR(image.height(), 197, 4);

    const Result missing = RunCli({"--export", png, File("missing.slx")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("Failed to open document."));
}

// A label whose picture cannot be loaded still exports, but says so on stderr,
// naming the picture and why; a picture that loads, or one the label does not
// show, gives no warning.
TEST_F(CommandLine, ExportWarnsAboutAPictureItCannotLoad)
{
    QFile bad(File("text.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    QImage good(8, 8, QImage::Format_RGB32);
    good.fill(Qt::red);
    ASSERT_TRUE(good.save(File("good.bmp"), "BMP"));
    struct Case {
        QString picture;
        int imageMode;
        const char* why; // expected in the warning; null: no warning
    };
    const Case cases[] = {
        {File("missing.bmp"), 1, "no such file"},
        {File("text.bmp"), 2, "not a BMP, JPEG, PNG, GIF or WMF picture"},
        {File("good.bmp"), 1, nullptr},
        {File("missing.bmp"), 3, nullptr}, // the label shows no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        const QString doc = File("pic.slx");
        ASSERT_EQ(
            RunCli({"--set", "picturePath=" + c.picture, "imageMode=" + QString::number(c.imageMode), "--save", doc})
                .code,
            0);
        const Result r = RunCli({"--export", File("pic.png"), doc, "--dpi", "50"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_FALSE(QImage(File("pic.png")).isNull());
        if (!c.why) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            continue;
        }
        EXPECT_TRUE(r.err.contains("warning")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.picture));
        EXPECT_TRUE(r.err.contains("Image format not supported or image was deleted"));
        EXPECT_TRUE(r.err.contains(c.why)) << r.err.toStdString();
    }
}

TEST(Examples, EveryLabelTypeHasAnExampleThatOpens)
{
    const QDir examples(QStringLiteral(SLEEVIX_TEST_DATA "/../../examples"));
    const QStringList files = examples.entryList({QStringLiteral("*.slx")}, QDir::Files);
    QSet<int> types;
    for (const QString& name : files) {
        CSleevixDoc doc;
        QString error;
        ASSERT_TRUE(doc.ReadFile(examples.filePath(name), &error)) << name.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(doc.Data().m_strText.isEmpty()) << name.toStdString();
        types.insert(doc.Data().m_nLabelType);
        if (doc.Data().m_nLabelType == kLabelTypeCustom) {
            EXPECT_TRUE(doc.Data().m_bCustomSizeFromFile) << name.toStdString();
        }
    }
    QSet<int> all;
    for (const LabelType& type : kLabelTypes)
        all.insert(type.id);
    EXPECT_EQ(types, all);
}

} // namespace

namespace {

TEST_F(CommandLine, DpiIsPlainDigitsOnly)
{
    const QString doc = File("a.slx");
    ASSERT_EQ(RunCli({"--set", "text=x", "--save", doc}).code, 0);
    const char* bad[] = {" 300", "+300", "300 ", "3e2", "0x12C", "-300", "", "300dpi"};
    for (const char* dpi : bad) {
        const QString png = File("bad.png");
        const Result r = RunCli({"--export", png, doc, "--dpi", QString::fromLatin1(dpi)});
        EXPECT_EQ(r.code, 1) << '"' << dpi << '"';
        EXPECT_TRUE(r.err.contains("--dpi")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(png)) << '"' << dpi << '"';
    }
    const Result ok = RunCli({"--export", File("ok.png"), doc, "--dpi", "30"});
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    EXPECT_TRUE(QFile::exists(File("ok.png")));
}

TEST_F(CommandLine, ARelativePicturePathStaysAsWrittenThroughSetFrom)
{
    const QString first = File("first.slx");
    const QString second = File("second.slx");
    ASSERT_EQ(RunCli({"--set", "picturePath=pics/back.bmp", "--save", first}).code, 0);
    const Result r = RunCli({"--set", "lineCount=1", "--from", first, "--save", second});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Read the bytes without a folder to resolve against: exactly what is stored.
    for (const QString& file : {first, second}) {
        CSleevixDoc doc;
        ASSERT_TRUE(doc.Load(ReadAll(file), nullptr));
        EXPECT_EQ(doc.Data().m_picture.GetPath(), QStringLiteral("pics/back.bmp")) << file.toStdString();
    }
    CSleevixDoc doc;
    ASSERT_TRUE(doc.Load(ReadAll(second), nullptr));
    EXPECT_EQ(doc.Data().m_nLineCount, 1);
}

} // namespace
