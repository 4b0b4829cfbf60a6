// The headless commands run the real program in a child process, without a
// display, so that what they construct is what a user's shell would get.
#include "app/CommandLine.h"
#include "doc/DocJson.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Starts program with no display; `platform` (if not empty) names the Qt
// platform plugin it would get if it created a GUI application; extra is added
// to the environment.
ProgramRun RunProgramAt(const QString& program, const QStringList& args, const QString& platform,
                        const QList<QPair<QString, QString>>& extra = {}, const QString& workingDir = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir);
    p.start(program, args);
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

ProgramRun RunProgram(const QStringList& args, const QString& platform)
{
    return RunProgramAt(QStringLiteral(SLEEVIX_PROGRAM), args, platform);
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

// The launcher sends --info, --set, --help and --version to the QtCore-only
// program, --export, --sheet and --merge to the one without widgets, and every
// other command line to the full one.
TEST(HeadlessApplication, LauncherChoosesTheProgram)
{
    struct Case {
        std::vector<char*> argv;
        const char* program;
    };
    const Case cases[] = {
        {{Arg("sleevix"), Arg("--info"), Arg("a.slx")}, kDocProgram},
        {{Arg("sleevix"), Arg("--set"), Arg("lineCount=1"), Arg("--save"), Arg("b.slx")}, kDocProgram},
        {{Arg("sleevix"), Arg("a.slx"), Arg("--info")}, kDocProgram},
        // Mistakes are reported by the same code in every program; with a
        // drawing command among them they go to one that can draw.
        {{Arg("sleevix"), Arg("--info"), Arg("a.slx"), Arg("--export"), Arg("a.png"), Arg("a.slx")}, kExportProgram},
        {{Arg("sleevix"), Arg("--set"), Arg("k=v"), Arg("--sheet"), Arg("o.pdf")}, kExportProgram},
        {{Arg("sleevix"), Arg("--set"), Arg("k=v"), Arg("--print-sheet"), Arg("a.slx")}, kGuiProgram},
        // --help and --version need only the document program, whatever else is given.
        {{Arg("sleevix"), Arg("--info"), Arg("--help")}, kDocProgram},
        {{Arg("sleevix"), Arg("-h")}, kDocProgram},
        {{Arg("sleevix"), Arg("--sheet"), Arg("o.pdf"), Arg("a.slx"), Arg("--version")}, kDocProgram},
        {{Arg("sleevix"), Arg("--export"), Arg("a.png"), Arg("a.slx")}, kExportProgram},
        {{Arg("sleevix"), Arg("--dpi"), Arg("9"), Arg("--export"), Arg("a.png"), Arg("a.slx")}, kExportProgram},
        {{Arg("sleevix"), Arg("--export"), Arg("a.png"), Arg("a.slx"), Arg("--help")}, kDocProgram},
        // An option's values are its own, whatever they look like.
        {{Arg("sleevix"), Arg("--export"), Arg("a.png"), Arg("--help")}, kExportProgram},
        {{Arg("sleevix"), Arg("--set"), Arg("text=x"), Arg("--save"), Arg("--sheet")}, kDocProgram},
        {{Arg("sleevix"), Arg("/P"), Arg("a.slx")}, kGuiProgram},
        {{Arg("sleevix"), Arg("--merge"), Arg("t.csv")}, kExportProgram},
        {{Arg("sleevix"), Arg("--list-stock"), Arg("floppy")}, kDocProgram},
        {{Arg("sleevix"), Arg("--sheet"), Arg("o.pdf"), Arg("--stock"), Arg("--list-stock"), Arg("a.slx")},
         kExportProgram},
        {{Arg("sleevix"), Arg("--sheet"), Arg("o.pdf"), Arg("--export")}, kExportProgram},
        {{Arg("sleevix"), Arg("--sheet"), Arg("o.pdf"), Arg("a.slx")}, kExportProgram},
        {{Arg("sleevix"), Arg("--print-sheet"), Arg("a.slx")}, kGuiProgram},
        {{Arg("sleevix"), Arg("--print-sheet"), Arg("--print-to"), Arg("P"), Arg("a.slx")}, kGuiProgram},
        {{Arg("sleevix")}, kGuiProgram},
        {{Arg("sleevix"), Arg("a.slx")}, kGuiProgram},
        {{Arg("sleevix"), Arg("--print"), Arg("a.slx")}, kGuiProgram},
        // Only whole arguments count: a file may be called "--info.slx" (and
        // opened after "--"; without it the launcher refuses it as an unknown option).
        {{Arg("sleevix"), Arg("--info.slx")}, kGuiProgram},
        {{Arg("sleevix"), Arg("--"), Arg("--info.slx")}, kGuiProgram},
        {{Arg("sleevix"), Arg("--"), Arg("--info"), Arg("a.slx")}, kGuiProgram},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = c.argv;
        EXPECT_STREQ(ProgramFor(int(argv.size()), argv.data()), c.program)
            << (argv.size() > 1 ? argv[1] : "(no arguments)");
    }
}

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

// Each command loads only what it uses: --info and --set no GUI library at
// all, --export, --sheet and --merge no widgets and no printing. The dynamic loader's own log of the
// libraries it maps is the witness.
TEST(HeadlessProgram, CommandsLoadOnlyTheirLibraries)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.slx"));
    const QString png = dir.filePath(QStringLiteral("out.png"));
    const QString sheetPdf = dir.filePath(QStringLiteral("sheet.pdf"));
    const QString mergedPdf = dir.filePath(QStringLiteral("merged.pdf"));
    const QString eachDir = dir.filePath(QStringLiteral("each"));
    const QList<QPair<QString, QString>> loaderLog = {{QStringLiteral("LD_DEBUG"), QStringLiteral("libs")}};
    const struct {
        QStringList args;
        std::vector<const char*> loaded;
        std::vector<const char*> notLoaded;
        int code = 0;
    } cases[] = {
        {{"--set", "lineCount=2", "--from", Example("cd_front.slx"), "--save", saved},
         {"libQt6Core.so"},
         {"libQt6Gui.so", "libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Svg.so", "libQt6Network.so"}},
        {{"--info", Example("cd_front.slx")},
         {"libQt6Core.so"},
         {"libQt6Gui.so", "libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Svg.so", "libQt6Network.so"}},
        {{"--export", png, Example("cd_front.slx"), "--dpi", "20"},
         {"libQt6Core.so", "libQt6Gui.so"},
         {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Network.so"}},
        {{"--sheet", sheetPdf, "--marks", Example("cd_front.slx"), Example("floppy.slx") + ":3"},
         {"libQt6Core.so", "libQt6Gui.so"},
         {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Network.so"}},
        {{"--merge", Example("disks.csv"), "--from", Example("floppy.slx"), "--sheet", mergedPdf},
         {"libQt6Core.so", "libQt6Gui.so"},
         {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Network.so"}},
        {{"--merge", Example("disks.csv"), "--from", Example("floppy.slx"), "--save-each", eachDir},
         {"libQt6Core.so", "libQt6Gui.so"},
         {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Network.so"}},
        {{"--help"}, {"libQt6Core.so"}, {"libQt6Gui.so", "libQt6Widgets.so", "libQt6PrintSupport.so"}},
        {{"--version"}, {"libQt6Core.so"}, {"libQt6Gui.so", "libQt6Widgets.so", "libQt6PrintSupport.so"}},
        // The launcher refuses an unknown option by itself.
        {{"--frobnicate"}, {"libc.so"}, {"libQt6Core.so", "libstdc++.so"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        const ProgramRun run = RunProgramAt(QStringLiteral(SLEEVIX_PROGRAM), c.args, QString(), loaderLog);
        EXPECT_EQ(run.code, c.code) << run.err.right(2000).toStdString();
        // The log is there (so that what it lacks means something) ...
        for (const char* lib : c.loaded)
            EXPECT_TRUE(run.err.contains(lib)) << lib << "\n" << run.err.left(2000).toStdString();
        // ... and holds none of these.
        for (const char* lib : c.notLoaded)
            EXPECT_FALSE(run.err.contains(lib)) << lib;
    }
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(QImage(png).isNull());
    for (const QString& pdf : {sheetPdf, mergedPdf}) {
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-") << pdf.toStdString();
    }
    EXPECT_FALSE(QDir(eachDir).entryList({QStringLiteral("*.slx")}, QDir::Files).isEmpty());
}

// The program as installed: the launcher finds its programs in the
// installation's private folder. Without the full program, --info, --set and
// --export still work and every other command says what is missing; without
// the document program, --info says so too.
TEST(HeadlessProgram, InstalledTreeRunsEachCommandInItsProgram)
{
    QTemporaryDir dir;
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
    const QString program = root + QStringLiteral("/bin/sleevix");
    const QString helpers = root + QStringLiteral("/" SLEEVIX_HELPER_INSTALL_DIR "/");
    ASSERT_TRUE(QFile::exists(program));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/share/man/man1/sleevix.1")));
    for (const char* helper : {kGuiProgram, kDocProgram, kExportProgram})
        ASSERT_TRUE(QFile::exists(helpers + helper)) << helper;

    const QString saved = dir.filePath(QStringLiteral("set.slx"));
    const QString png = dir.filePath(QStringLiteral("out.png"));
    const QStringList set = {"--set", "lineCount=2", "--from", Example("cd_front.slx"), "--save", saved};
    const QStringList info = {"--info", saved};
    const QStringList exportPng = {"--export", png, Example("cd_front.slx"), "--dpi", "20"};

    ASSERT_TRUE(QFile::remove(helpers + kGuiProgram));
    ProgramRun run = RunProgramAt(program, set, QString());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    run = RunProgramAt(program, info, QString());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"lineCount\": 2")) << run.out.toStdString();
    run = RunProgramAt(program, exportPng, QString());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
    // --help and --version need only the document program.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"--version"}}) {
        run = RunProgramAt(program, args, QString());
        EXPECT_EQ(run.code, 0) << args.first().toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.out.isEmpty());
    }
    for (const QStringList& args : {QStringList{saved}, QStringList{"--print", saved}}) {
        run = RunProgramAt(program, args, QString());
        EXPECT_EQ(run.code, 1) << args.first().toStdString();
        EXPECT_TRUE(run.err.startsWith("sleevix: cannot start sleevix-gui")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("installation is incomplete")) << run.err.toStdString();
    }

    const struct {
        const char* helper;
        QStringList args;
    } missing[] = {{kExportProgram, exportPng}, {kDocProgram, info}};
    ASSERT_TRUE(QFile::remove(png));
    for (const auto& m : missing) {
        ASSERT_TRUE(QFile::remove(helpers + m.helper));
        run = RunProgramAt(program, m.args, QString());
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.startsWith(QByteArray("sleevix: cannot start ") + m.helper)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(png));
}

namespace {

QString HelperProgram(const char* name)
{
    return QFileInfo(QStringLiteral(SLEEVIX_PROGRAM)).dir().filePath(QLatin1String(name));
}

} // namespace

// The command line as a shell gives it, with no display: --help and --version
// print and exit 0, an unknown option or a command line the window cannot take
// exits 2 with a message, in the launcher and in each program started by hand.
// (A program that started its window's toolkit first would abort here.)
TEST(HeadlessProgram, CommandLinesAnsweredWithoutADisplay)
{
    QTemporaryDir dir;
    // A file whose name starts with a dash, opened after "--" (the programs run in dir).
    const QString dashed = QStringLiteral("-dashed.slx");
    const ProgramRun made = RunProgram({"--set", "text=dash", "--save", dir.filePath(dashed)}, QString());
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const QString launcher = QStringLiteral(SLEEVIX_PROGRAM);
    const QString gui = HelperProgram(kGuiProgram);
    const QString exporter = HelperProgram(kExportProgram);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const QString dashedPdf = dir.filePath(QStringLiteral("dashed.pdf"));
    const QByteArray version = QByteArray("sleevix " SLEEVIX_VERSION "\n");
    const struct {
        QString program;
        QStringList args;
        int code;
        QByteArray out;  // what stdout holds (starts with, for --help)
        const char* err; // what stderr contains
    } cases[] = {
        {launcher, {"--help"}, 0, "Usage:\n", ""},
        {launcher, {"-h"}, 0, "Usage:\n", ""},
        {launcher, {"--version"}, 0, version, ""},
        {launcher, {"--info", Example("floppy.slx"), "--version"}, 0, version, ""},
        {gui, {"--help"}, 0, "Usage:\n", ""},
        {gui, {"--version"}, 0, version, ""},
        {exporter, {"--version"}, 0, version, ""},
        {launcher, {"--frobnicate"}, 2, "", "sleevix: unknown option \"--frobnicate\""},
        {launcher, {"-x", Example("floppy.slx")}, 2, "", "unknown option \"-x\""},
        {launcher, {"--sheet", pdf, "--colour", Example("floppy.slx")}, 2, "", "unknown option \"--colour\""},
        {launcher, {"--info.slx"}, 2, "", "unknown option \"--info.slx\""},
        {gui, {"--frobnicate"}, 2, "", "sleevix: unknown option \"--frobnicate\""},
        {gui, {"-platform", "xcb"}, 2, "", "unknown option \"-platform\""},
        {exporter, {"--export", pdf, Example("floppy.slx"), "--frobnicate"}, 2, "", "unknown option"},
        // Known options the window cannot take, refused before it starts.
        {launcher, {"--dpi", "96"}, 2, "", "--dpi goes with a command"},
        {launcher, {Example("floppy.slx"), Example("cd_back.slx")}, 2, "", "only one file can be opened"},
        {launcher, {"--print"}, 2, "", "--print needs exactly one file"},
        {launcher, {"/pt", Example("floppy.slx")}, 2, "", "/pt needs a file and a printer"},
        // A value is its option's, even one that starts with a dash: this is
        // the sheet command's own complaint, not an unknown option.
        {launcher, {"--sheet", pdf, "--gap", "-1", Example("floppy.slx")}, 1, "", "--gap needs a number"},
        // After "--" a name with a dash is a file.
        {launcher, {"--info", "--", dashed}, 0, "{\n", ""},
        {launcher, {"--info", dashed}, 2, "", "unknown option \"-dashed.slx\""},
        {launcher, {"--export", dashedPdf, dashed}, 0, "", ""},
        // After "--" even an option's name is a file name: no --info here.
        {launcher, {"--", dashed, "--info"}, 2, "", "only one file can be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            (QFileInfo(c.program).fileName() + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        const ProgramRun run = RunProgramAt(c.program, c.args, QString(), {}, dir.path());
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(c.out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(c.out)) << run.out.left(400).toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        if (c.code == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(dashedPdf));
}

// --help lists every spelling of the option table and every key --set takes.
TEST(HeadlessProgram, HelpListsEveryOptionAndKey)
{
    const ProgramRun run = RunProgram({"--help"}, QString());
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString help = QString::fromUtf8(run.out);
    for (const CommandOption& o : kCommandOptions)
        EXPECT_TRUE(help.contains(QLatin1String(o.usage))) << o.usage;
    for (const QString& key : DocFieldKeys())
        EXPECT_TRUE(help.contains(key)) << key.toStdString();
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        // Only a command's form may run past 79 columns.
        if (!line.startsWith(QLatin1String("  sleevix "))) {
            EXPECT_LE(line.size(), 79) << line.toStdString();
        }
    }
}

// The manual page the build made from the same table: man reads it without a
// warning, its name line is what apropos indexes, and it shows every option
// and key.
TEST(HeadlessProgram, ManualPageIsWellFormedAndComplete)
{
    const QString page = QStringLiteral(SLEEVIX_MANUAL);
    ASSERT_TRUE(QFile::exists(page)) << page.toStdString();
    const QList<QPair<QString, QString>> width = {{QStringLiteral("MANWIDTH"), QStringLiteral("80")},
                                                  {QStringLiteral("MAN_KEEP_FORMATTING"), QString()}};
    const ProgramRun man =
        RunProgramAt(QStringLiteral("man"), {"--warnings", "-E", "UTF-8", "-l", page}, QString(), width);
    ASSERT_EQ(man.code, 0) << "man (from man-db, see scripts/setup.sh): " << man.err.toStdString();
    EXPECT_TRUE(man.err.isEmpty()) << man.err.toStdString();
    // Rendered text: options lose their roff escapes, but may be broken across lines.
    const QString text = QString::fromUtf8(man.out).simplified();
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS"})
        EXPECT_TRUE(text.contains(QLatin1String(section))) << section;
    for (const CommandOption& o : kCommandOptions)
        EXPECT_TRUE(text.contains(QLatin1String(o.usage))) << o.usage;
    for (const QString& key : DocFieldKeys())
        EXPECT_TRUE(text.contains(key)) << key.toStdString();

    const ProgramRun whatis = RunProgramAt(QStringLiteral("lexgrog"), {page}, QString());
    EXPECT_EQ(whatis.code, 0) << whatis.err.toStdString();
    EXPECT_TRUE(whatis.out.contains("\"sleevix - ")) << whatis.out.toStdString();
}
