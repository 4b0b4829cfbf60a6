// What `cmake --install` gives the desktop: the menu entry and the metainfo
// pass their validators, the icons exist at every hicolor size, and a .slx is
// recognised by its content alone, through the MIME database the installed
// package makes. The validators come from scripts/setup.sh's test profile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
};

// Runs a tool; code -1 when it could not start (not installed).
ToolRun Tool(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted())
        return r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.code = -2;
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// A staging install of this build under dir; returns its share folder.
QString Install(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), dir.path());
    const ToolRun r =
        Tool(QStringLiteral(SLEEVIX_CMAKE), {"--install", QStringLiteral(SLEEVIX_BINARY_DIR), "--prefix", "/usr"}, env);
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    return dir.filePath(QStringLiteral("usr/share"));
}

const char* const kTools = " (see scripts/setup.sh test)";

QString Example(const QString& name)
{
    return QStringLiteral(SLEEVIX_TEST_DATA "/../../examples/") + name;
}

} // namespace

TEST(DesktopFiles, MetainfoValidates)
{
    QTemporaryDir dir;
    const QString share = Install(dir);
    const QString file = share + QStringLiteral("/metainfo/org.sleevix.Sleevix.metainfo.xml");
    ASSERT_TRUE(QFile::exists(file));
    const ToolRun r = Tool(QStringLiteral("appstreamcli"), {"validate", "--no-net", "--explain", file});
    ASSERT_NE(r.code, -1) << "appstreamcli is not installed" << kTools;
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // The release is this build's version, and what the metainfo promises is installed.
    EXPECT_TRUE(xml.contains("<release version=\"" SLEEVIX_VERSION "\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<launchable type=\"desktop-id\">org.sleevix.Sleevix.desktop</launchable>"));
    EXPECT_TRUE(QFile::exists(share + QStringLiteral("/applications/org.sleevix.Sleevix.desktop")));
    EXPECT_TRUE(xml.contains("<binary>sleevix</binary>"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("usr/bin/sleevix"))));
}

TEST(DesktopFiles, DesktopEntryValidatesWithoutHints)
{
    QTemporaryDir dir;
    const QString file = Install(dir) + QStringLiteral("/applications/org.sleevix.Sleevix.desktop");
    ASSERT_TRUE(QFile::exists(file));
    const ToolRun r = Tool(QStringLiteral("desktop-file-validate"), {file});
    ASSERT_NE(r.code, -1) << "desktop-file-validate is not installed" << kTools;
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    // Hints do not fail the validator; they are reported, and we want none.
    EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.out.toStdString();
}

TEST(DesktopFiles, IconsAtEveryHicolorSize)
{
    QTemporaryDir dir;
    const QString icons = Install(dir) + QStringLiteral("/icons/hicolor/");
    const struct {
        const char* context;
        const char* name;
    } kIcons[] = {
        {"apps", "sleevix"}, {"mimetypes", "application-x-sleevix"}, {"mimetypes", "application-x-sleevix-sheet"}};
    for (const auto& icon : kIcons) {
        const QString name = QLatin1String(icon.name);
        const QString context = QLatin1String(icon.context);
        EXPECT_TRUE(QFile::exists(icons + QStringLiteral("scalable/%1/%2.svg").arg(context, name))) << icon.name;
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString png = icons + QStringLiteral("%1x%1/%2/%3.png").arg(size).arg(context, name);
            const QImage image(png);
            ASSERT_FALSE(image.isNull()) << png.toStdString();
            EXPECT_EQ(image.size(), QSize(size, size)) << png.toStdString();
            // Drawn, not empty: opaque in the middle, clear in a corner.
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size * 3 / 4)), 255) << png.toStdString();
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << png.toStdString();
        }
    }
}

// Content sniffing alone (files without an extension): every example label
// and labels at the edges of the magic (no picture, a 254-character path, the
// largest line style and inner-line count) are Sleevix labels; TrueType fonts
// and other formats keep their own types.
TEST(DesktopFiles, SlxRecognisedByContent)
{
    QTemporaryDir dir;
    const QString share = Install(dir);
    const QString mime = dir.filePath(QStringLiteral("db/mime"));
    ASSERT_TRUE(QDir().mkpath(mime + QStringLiteral("/packages")));
    ASSERT_TRUE(QFile::copy(share + QStringLiteral("/mime/packages/sleevix.xml"),
                            mime + QStringLiteral("/packages/sleevix.xml")));
    // One database of the system's types and ours, as update-mime-database
    // makes it when the package is installed: its magic is ordered by priority.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml"),
                            mime + QStringLiteral("/packages/freedesktop.org.xml")))
        << "shared-mime-info is not installed" << kTools;
    const ToolRun update = Tool(QStringLiteral("update-mime-database"), {mime});
    ASSERT_NE(update.code, -1) << "update-mime-database is not installed" << kTools;
    ASSERT_EQ(update.code, 0) << update.out.toStdString();

    QDir files(dir.filePath(QStringLiteral("files")));
    ASSERT_TRUE(files.mkpath(QStringLiteral(".")));
    QStringList labels;
    for (const QString& name : QDir(Example(QString())).entryList({QStringLiteral("*.slx")}, QDir::Files)) {
        const QString to = files.filePath(name.chopped(4));
        ASSERT_TRUE(QFile::copy(Example(name), to));
        labels << to;
    }
    ASSERT_GE(labels.size(), 5);
    const struct {
        const char* name;
        QStringList set;
    } kEdges[] = {
        {"no-picture", {"picturePath=", "lineStyle=3", "lineCount=4"}},
        {"long-path", {"picturePath=" + QString(254, QLatin1Char('p')), "lineStyle=0", "lineCount=0"}},
    };
    for (const auto& edge : kEdges) {
        QStringList args;
        for (const QString& s : edge.set)
            args << QStringLiteral("--set") << s;
        const QString to = files.filePath(QLatin1String(edge.name));
        args << QStringLiteral("--from") << Example(QStringLiteral("cassette.slx")) << QStringLiteral("--save") << to;
        const ToolRun r = Tool(QStringLiteral(SLEEVIX_PROGRAM), args);
        ASSERT_EQ(r.code, 0) << r.out.toStdString();
        labels << to;
    }

    const struct {
        const char* source;
        const char* name;
        const char* type;
    } kOthers[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "dejavu", "font/ttf"},
        {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", "liberation", "font/ttf"},
        {SLEEVIX_TEST_DATA "/../../examples/pictures/sample.jpg", "jpeg", "image/jpeg"},
    };
    QMap<QString, QString> expected;
    for (const QString& label : labels)
        expected[label] = QStringLiteral("application/x-sleevix");
    for (const auto& other : kOthers) {
        const QString to = files.filePath(QLatin1String(other.name));
        ASSERT_TRUE(QFile::copy(QLatin1String(other.source), to)) << other.source;
        expected[to] = QLatin1String(other.type);
    }

    // GLib's sniffing.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("db")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home")));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const ToolRun r = Tool(QStringLiteral("gio"), {"info", "-a", "standard::content-type", it.key()}, env);
        ASSERT_NE(r.code, -1) << "gio is not installed" << kTools;
        EXPECT_TRUE(r.out.contains(QStringLiteral("standard::content-type: ") + it.value() + QLatin1Char('\n')))
            << it.key().toStdString() << ": " << r.out.toStdString();
    }

    // Qt's, which also gives the type its name.
    qputenv("XDG_DATA_DIRS", env.value(QStringLiteral("XDG_DATA_DIRS")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", env.value(QStringLiteral("XDG_DATA_HOME")).toLocal8Bit());
    QMimeDatabase db;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QMimeType type = db.mimeTypeForFile(it.key(), QMimeDatabase::MatchContent);
        EXPECT_EQ(type.name(), it.value()) << it.key().toStdString();
        if (it.value() == QStringLiteral("application/x-sleevix")) {
            EXPECT_EQ(type.comment(), QStringLiteral("Sleevix label"));
        }
    }
    EXPECT_EQ(db.mimeTypeForFile(QStringLiteral("sheet.slxsheet"), QMimeDatabase::MatchExtension).name(),
              QStringLiteral("application/x-sleevix-sheet"));
}
