// The program itself, run as a user runs it: exit codes, messages and what is
// left on disk when writing fails, when the target is not a plain file, and
// when file names are not UTF-8.
#include "platform/NativePath.h"

#include "../child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class ProgramFiles : public ::testing::Test {
protected:
    // A path in the test folder, as bytes.
    QByteArray Native(const QByteArray& name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

    static ChildResult Run(std::vector<QByteArray> args, rlim_t limit = RLIM_INFINITY, bool signalAsIs = false)
    {
        args.insert(args.begin(), QByteArray(SLEEVIX_EXE));
        return RunProgram(args, limit, signalAsIs);
    }

    static QByteArray ReadNative(const QByteArray& path)
    {
        QByteArray bytes;
        return ReadRegularFile(PathFromNative(path), 1 << 24, bytes) ? bytes : QByteArray("<unreadable>");
    }

    static bool IsFifo(const QByteArray& path)
    {
        struct stat st { };
        return ::lstat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    void MakeLabel(const QByteArray& path)
    {
        const ChildResult r = Run({"--set", "text=old label", "--save", path});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(ProgramFiles, SaveOntoAFullDiskExitsOneAndKeepsTheOldFile)
{
    const QByteArray label = Native("label.slx");
    const QByteArray saved = Native("saved.slx");
    MakeLabel(label);
    MakeLabel(saved);
    const QByteArray before = ReadNative(saved);
    ASSERT_GT(before.size(), 100);
    const ChildResult r = Run({"--set", "text=new", "--from", label, "--save", saved}, 64);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_EQ(ReadNative(saved), before);
}

// Started as a shell starts it, with SIGXFSZ at its default: a file size limit
// is a failed write that every command reports, not a silent death, and no
// partial file is left.
TEST_F(ProgramFiles, AFileSizeLimitIsReportedByEveryCommand)
{
    const QByteArray label = Native("label.slx");
    MakeLabel(label);
    QFile table(PathFromNative(Native("t.csv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("text\n");
    for (int i = 0; i < 200; ++i)
        table.write("label " + QByteArray::number(i) + "\n");
    table.close();
    const std::vector<QByteArray> commands[] = {
        {"--set", "text=new", "--from", label, "--save", Native("saved.slx")},
        {"--export", Native("out.png"), label},
        {"--sheet", Native("out.pdf"), label + ":100"},
        {"--merge", Native("t.csv"), "--from", label, "--sheet", Native("merged.pdf")},
    };
    for (const auto& args : commands) {
        const ChildResult r = Run(args, 100, true);
        EXPECT_EQ(r.exitCode, 1) << args[0].toStdString() << ": " << r.output.toStdString();
        EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
        QDir dir(m_dir.path());
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"label.slx", "t.csv"}))
            << args[0].toStdString();
    }
}

struct ExportCase {
    const char* name;
};

class ProgramExports : public ProgramFiles, public ::testing::WithParamInterface<ExportCase> { };

TEST_P(ProgramExports, ExportOntoAFullDiskExitsOneAndKeepsTheOldFile)
{
    const QByteArray label = Native("label.slx");
    MakeLabel(label);
    const QByteArray out = Native(GetParam().name);
    {
        QFile f(PathFromNative(out));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous export");
    }
    const ChildResult r = Run({"--export", out, label, "--dpi", "100"}, 512);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_EQ(ReadNative(out), "previous export");
}

TEST_P(ProgramExports, ExportOntoAPipeIsRefused)
{
    const QByteArray label = Native("label.slx");
    MakeLabel(label);
    const QByteArray out = Native(GetParam().name);
    ASSERT_EQ(::mkfifo(out.constData(), 0600), 0);
    const ChildResult r = Run({"--export", out, label});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("not a regular file")) << r.output.toStdString();
    EXPECT_TRUE(IsFifo(out));
}

INSTANTIATE_TEST_SUITE_P(Formats, ProgramExports,
                         ::testing::Values(ExportCase{"out.png"}, ExportCase{"out.pdf"}, ExportCase{"out.svg"}),
                         [](const auto& test) { return std::string(test.param.name).substr(4); });

TEST_F(ProgramFiles, SaveOntoAPipeOrADeviceIsRefused)
{
    const QByteArray fifo = Native("pipe.slx");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ChildResult r = Run({"--set", "text=x", "--save", fifo});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("named pipe, not a regular file")) << r.output.toStdString();
    EXPECT_TRUE(IsFifo(fifo));

    // Refused before anything is opened or created, so the device is untouched.
    r = Run({"--set", "text=x", "--save", "/dev/null"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("device, not a regular file")) << r.output.toStdString();
    struct stat st { };
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ProgramFiles, NamesThatAreNotUtf8WorkForEveryCommand)
{
    const QByteArray label = Native("caf\xe9.slx");
    const QByteArray copy = Native("copy-\xe9.slx");
    const QByteArray png = Native("caf\xe9.png");

    ChildResult r = Run({"--set", "text=caf\xc3\xa9", "--save", label});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    ASSERT_GT(ReadNative(label).size(), 100) << "not written under its own name";

    r = Run({"--info", label});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(r.output).object();
    EXPECT_EQ(info["text"].toString(), QString::fromUtf8("caf\xc3\xa9"));

    r = Run({"--set", "lineCount=2", "--from", label, "--save", copy});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_GT(ReadNative(copy).size(), 100);

    r = Run({"--export", png, label, "--dpi", "50"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(ReadNative(png).startsWith("\x89PNG"));

    for (const QByteArray& p : {label, copy, png})
        ::unlink(p.constData()); // Qt cannot name them to remove them with the folder
}

} // namespace
