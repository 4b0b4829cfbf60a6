// The headless commands run the real program in a child process, without a
// display, so that what they construct is what a user's shell would get.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program with no display; `platform` (if not empty) names the Qt
// platform plugin it would get if it created a GUI application.
ProgramRun RunProgram(const QStringList& args, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SLEEVIX_PROGRAM), args);
    ProgramRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString Example(const char* name)
{
    return QStringLiteral(SLEEVIX_TEST_DATA "/../../examples/") + QLatin1String(name);
}

char* Arg(const char* s)
{
    return const_cast<char*>(s);
}

} // namespace

TEST(HeadlessApplication, OnlyExportPaints)
{
    struct Case {
        std::vector<char*> argv;
        bool paints;
    };
    const Case cases[] = {
        {{Arg("sleevix"), Arg("--info"), Arg("a.slx")}, false},
        {{Arg("sleevix"), Arg("--set"), Arg("lineCount=1"), Arg("--save"), Arg("b.slx")}, false},
        {{Arg("sleevix"), Arg("--help")}, false},
        {{Arg("sleevix"), Arg("--export"), Arg("a.png"), Arg("a.slx")}, true},
        {{Arg("sleevix"), Arg("--dpi"), Arg("96"), Arg("--export"), Arg("a.png"), Arg("a.slx")}, true},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = c.argv;
        EXPECT_EQ(HeadlessCommandPaints(int(argv.size()), argv.data()), c.paints) << argv[1];
    }
}

// A GUI application would have to load the named platform plugin and stop the
// program when it does not exist; a core application never looks for one.
TEST(HeadlessProgram, InfoAndSetRunWithoutAnyGuiPlatform)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.slx"));
    const QString noSuchPlatform = QStringLiteral("no-such-platform");

    const ProgramRun set = RunProgram({"--set", "lineCount=2", "--save", saved}, noSuchPlatform);
    EXPECT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_TRUE(QFile::exists(saved));

    const ProgramRun info = RunProgram({"--info", saved}, noSuchPlatform);
    EXPECT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("\"lineCount\": 2")) << info.out.toStdString();
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
}

TEST(HeadlessProgram, ExportNeedsAGuiPlatformOnly)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("cd.png"));

    // With no display and no platform named, export picks the offscreen platform.
    const ProgramRun run = RunProgram({"--export", png, Example("cd_front.slx"), "--dpi", "50"}, QString());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    // It does create a GUI application: an unusable platform stops it.
    const ProgramRun bad = RunProgram({"--export", dir.filePath(QStringLiteral("x.png")), Example("cd_front.slx")},
                                      QStringLiteral("no-such-platform"));
    EXPECT_NE(bad.code, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
}
