// The program on a Wayland-only session: a headless weston with its socket in a
// private runtime folder, no X display, and the toolkit's Wayland platform.
// Skipped when weston is not installed (scripts/setup.sh test installs it).
#include "helper_app.h"

#include "doc/SleevixDoc.h"
#include "res/Commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

const char* const kSocket = "sleevix-wayland-test";

QString Example(const char* name)
{
    return QStringLiteral(SLEEVIX_TEST_DATA "/../../examples/") + QLatin1String(name);
}

// Waits (without failing on time: the caller asserts the outcome) until the
// file exists or the process ends.
bool WaitForFile(const QString& path, const QProcess& process)
{
    for (int i = 0; i < 600 && !QFileInfo::exists(path); ++i) {
        if (process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return QFileInfo::exists(path);
}

void Stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            GTEST_SKIP() << "weston is not installed (scripts/setup.sh test): no Wayland test";
        ASSERT_TRUE(m_runtime.isValid());
        // The runtime folder must be this user's alone, as on a real session.
        ASSERT_TRUE(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(m_files.isValid());

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_weston.setProcessEnvironment(m_env);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        m_weston.start(weston, {"--backend=headless-backend.so", QStringLiteral("--socket=%1").arg(kSocket),
                                "--idle-time=0", "--no-config"});
        ASSERT_TRUE(m_weston.waitForStarted()) << m_weston.errorString().toStdString();
        ASSERT_TRUE(WaitForFile(QDir(m_runtime.path()).filePath(QLatin1String(kSocket)), m_weston))
            << "weston did not start: " << m_weston.readAll().toStdString();

        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(kSocket));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    }

    void TearDown() override { Stop(m_weston); }

    QString File(const char* name) const { return m_files.filePath(QLatin1String(name)); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
    QProcess m_weston;
    QProcessEnvironment m_env;
};

} // namespace

// The program itself starts on the compositor with a label, listens for
// later starts, and takes the file a second start hands it.
TEST_F(WaylandSession, ProgramStartsAndTakesASecondStartsFile)
{
    ASSERT_TRUE(QFile::copy(Example("cassette.slx"), File("first.slx")));
    ASSERT_TRUE(QFile::copy(Example("cd_front.slx"), File("second.slx")));
    QProcess first;
    first.setProcessEnvironment(m_env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(SLEEVIX_PROGRAM), {File("first.slx")});
    ASSERT_TRUE(first.waitForStarted());
    // It listens once its window is made; a program that cannot start its
    // platform ends here instead.
    const bool listening = WaitForFile(QDir(m_runtime.path()).filePath(QStringLiteral("sleevix-instance")), first);
    const QByteArray early = first.state() == QProcess::NotRunning ? first.readAll() : QByteArray();
    ASSERT_TRUE(listening) << "exit " << first.exitCode() << ": " << early.toStdString();

    QProcess second;
    second.setProcessEnvironment(m_env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(SLEEVIX_PROGRAM), {File("second.slx")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAll().toStdString();
    Stop(first);
}

// The whole program in a process of its own on the compositor (this test
// program again, running the disabled test below): it opens a label, its
// window is shown, File > Save As writes the label, File > Exit closes the last
// window, which ends the program.
TEST_F(WaylandSession, OpensSavesAndQuits)
{
    ASSERT_TRUE(QFile::copy(Example("cassette.slx"), File("label.slx")));
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("SLEEVIX_WAYLAND_FILES"), m_files.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=InWayland.DISABLED_OpenSaveQuit"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string log = child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << log;
    EXPECT_EQ(child.exitCode(), 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
    // The label as saved (its picture path now absolute: the copy is elsewhere).
    CSleevixDoc saved, original;
    QString error;
    ASSERT_TRUE(saved.ReadFile(File("saved.slx"), &error)) << error.toStdString();
    ASSERT_TRUE(original.ReadFile(Example("cassette.slx"), &error)) << error.toStdString();
    EXPECT_EQ(saved.Data().m_strText, original.Data().m_strText);
    EXPECT_EQ(saved.Data().m_nLabelType, original.Data().m_nLabelType);
    EXPECT_EQ(saved.Data().m_nLineStyle, original.Data().m_nLineStyle);
}

// Run only by the test above, on its compositor.
TEST(InWayland, DISABLED_OpenSaveQuit)
{
    const QString files = qEnvironmentVariable("SLEEVIX_WAYLAND_FILES");
    ASSERT_FALSE(files.isEmpty());
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    TestProgram program;
    program.saveAs = QDir(files).filePath(QStringLiteral("saved.slx"));
    ShellCommand open;
    open.kind = ShellCommand::FileOpen;
    open.file = QDir(files).filePath(QStringLiteral("label.slx"));
    ASSERT_NO_FATAL_FAILURE(program.Start(open));
    program.frame->ShowAtStart();
    // Exposed only once the compositor has configured the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program.frame, 60000));
    EXPECT_EQ(program.frame->ShownTitle(), QStringLiteral("Sleevix - label.slx"));

    program.frame->Action(ID_FILE_SAVE_AS)->trigger();
    EXPECT_TRUE(QFileInfo::exists(program.saveAs));
    EXPECT_EQ(program.frame->ShownTitle(), QStringLiteral("Sleevix - saved.slx"));

    // File > Exit from the event loop, as the program runs it: closing the
    // last window ends the loop (the test that started this one stops a hang).
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, program.frame, [&program] { program.frame->Action(ID_APP_EXIT)->trigger(); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
    EXPECT_FALSE(program.frame->isVisible());
    EXPECT_EQ(lastClosed.count(), 1);
    EXPECT_TRUE(program.messages.empty());
}
