#include "platform/NativePath.h"
#include "platform/SafeSave.h"

#include "../child_process.h"
#include "../test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

QByteArray Content(qsizetype size, char fill)
{
    QByteArray b(size, fill);
    for (qsizetype i = 0; i < size; i += 97)
        b[i] = char('0' + i % 10);
    return b;
}

bool WriteDirect(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Names as the system lists them (Qt skips names that are not UTF-8).
QStringList Entries(const QTemporaryDir& dir)
{
    QStringList names;
    if (DIR* d = ::opendir(QFile::encodeName(dir.path()).constData())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names << PathFromNative(e->d_name);
        }
        ::closedir(d);
    }
    names.sort();
    return names;
}

// The way every writer uses it: a failed write is remembered and fails Commit.
bool SaveBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    CSafeSaveFile file(path);
    if (!file.Open(error))
        return false;
    file.Device()->write(bytes);
    return file.Commit(error);
}

// Native path round trip -------------------------------------------------------

struct NameCase {
    const char* label;
    QByteArray bytes;
    bool validUtf8;
};

class NativeNames : public ::testing::TestWithParam<NameCase> { };

TEST_P(NativeNames, EveryByteSequenceSurvivesTheRoundTrip)
{
    const NameCase& c = GetParam();
    const QString path = PathFromNative(c.bytes);
    EXPECT_EQ(NativePath(path), c.bytes);
    if (c.validUtf8)
        EXPECT_EQ(path, QString::fromUtf8(c.bytes)); // text stays text
    else
        EXPECT_NE(NativePath(QString::fromUtf8(c.bytes)), c.bytes); // what Qt alone would do
    EXPECT_FALSE(DisplayPath(path).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, NativeNames,
                         ::testing::Values(NameCase{"ascii", "/tmp/label.slx", true},
                                           NameCase{"utf8", "/tmp/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe.slx", true},
                                           NameCase{"latin1", "/tmp/caf\xe9.slx", false},
                                           NameCase{"overlong",
                                                    "a\xc0\xaf"
                                                    "b",
                                                    false},
                                           NameCase{"surrogate",
                                                    "a\xed\xa0\x80"
                                                    "b",
                                                    false},
                                           NameCase{"truncated", "a\xe2\x82", false},
                                           NameCase{"above_unicode", "\xf4\x90\x80\x80", false},
                                           NameCase{"lone_bytes", "\x80\xff\xfe", false}),
                         [](const auto& test) { return std::string(test.param.label); });

// Saving -----------------------------------------------------------------------

TEST(SafeSave, WritesTheContentAndKeepsThePermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("label.slx");
    ASSERT_TRUE(WriteDirect(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(SaveBytes(path, Content(50000, 'x'), &error)) << error.toStdString();
    EXPECT_EQ(ReadDirect(path), Content(50000, 'x'));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(dir), QStringList{"label.slx"}); // nothing left beside it
}

TEST(SafeSave, WithoutCommitTheOldFileStaysAndNothingIsLeftBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("label.slx");
    ASSERT_TRUE(WriteDirect(path, "old content"));
    {
        CSafeSaveFile file(path);
        QString error;
        ASSERT_TRUE(file.Open(&error)) << error.toStdString();
        file.Device()->write("new");
    }
    EXPECT_EQ(ReadDirect(path), "old content");
    EXPECT_EQ(Entries(dir), QStringList{"label.slx"});
}

// A write that fails because the file may not grow (as on a full disk): small
// content fails only when the buffer is flushed, large content already while
// writing. Either way the save fails, says why, and the old file is intact.
struct LimitCase {
    const char* label;
    qsizetype size;
    bool existing;
};

class SafeSaveLimit : public ::testing::TestWithParam<LimitCase> { };

TEST_P(SafeSaveLimit, AFailedWriteFailsTheSaveAndKeepsTheOldFile)
{
    const LimitCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("label.slx");
    const QByteArray old = Content(40, 'o');
    if (c.existing) {
        ASSERT_TRUE(WriteDirect(path, old));
    }
    const ChildResult r = RunWithFileSizeLimit(64, [&](int report) {
        QString error;
        const bool ok = SaveBytes(path, Content(c.size, 'n'), &error);
        WriteReport(report, error.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1) << "the save was reported as a success";
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("label.slx")) << r.output.toStdString();
    if (c.existing) {
        EXPECT_EQ(ReadDirect(path), old);
        EXPECT_EQ(Entries(dir), QStringList{"label.slx"});
    } else {
        EXPECT_TRUE(Entries(dir).isEmpty()) << Entries(dir).join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SafeSaveLimit,
                         ::testing::Values(LimitCase{"small_over_existing", 200, true},
                                           LimitCase{"large_over_existing", 1 << 20, true},
                                           LimitCase{"small_new", 200, false}, LimitCase{"large_new", 1 << 20, false}),
                         [](const auto& test) { return std::string(test.param.label); });

// Only a regular file is ever replaced.
enum class Node { Fifo, Folder, Socket };

struct NodeCase {
    const char* label;
    Node node;
    const char* kind;
};

class SafeSaveNode : public ::testing::TestWithParam<NodeCase> { };

TEST_P(SafeSaveNode, RefusesToReplaceWhatIsNotARegularFile)
{
    const NodeCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("node");
    const QByteArray native = QFile::encodeName(path);
    int sock = -1;
    switch (c.node) {
    case Node::Fifo:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        break;
    case Node::Folder:
        ASSERT_TRUE(QDir(dir.path()).mkdir("node"));
        break;
    case Node::Socket: {
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(size_t(native.size()), sizeof addr.sun_path);
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        break;
    }
    }
    struct stat before { };
    ASSERT_EQ(::lstat(native.constData(), &before), 0);
    QString error;
    EXPECT_FALSE(SaveBytes(path, "data", &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.kind))) << error.toStdString();
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    struct stat after { };
    ASSERT_EQ(::lstat(native.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Entries(dir), QStringList{"node"});
    if (sock >= 0)
        ::close(sock);
}

INSTANTIATE_TEST_SUITE_P(Table, SafeSaveNode,
                         ::testing::Values(NodeCase{"fifo", Node::Fifo, "named pipe"},
                                           NodeCase{"folder", Node::Folder, "folder"},
                                           NodeCase{"socket", Node::Socket, "socket"}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(SafeSave, RefusesADeviceWithoutWritingToIt)
{
    // Opening is refused before anything is created, so /dev/null stays the device.
    CSafeSaveFile file(QStringLiteral("/dev/null"));
    QString error;
    EXPECT_FALSE(file.Open(&error));
    EXPECT_TRUE(error.contains("device")) << error.toStdString();
    struct stat st { };
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(SafeSave, ALinkIsFollowedAndKept)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("real.slx");
    const QString link = dir.filePath("link.slx");
    ASSERT_TRUE(WriteDirect(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    ASSERT_TRUE(SaveBytes(link, "new", &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(ReadDirect(target), "new");
}

TEST(SafeSave, ALinkToADeviceIsRefused)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("link.slx");
    ASSERT_TRUE(QFile::link("/dev/null", link));
    QString error;
    EXPECT_FALSE(SaveBytes(link, "new", &error));
    EXPECT_TRUE(error.contains("device")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(SafeSave, ANameThatIsNotUtf8IsWrittenUnderItsOwnBytes)
{
    QTemporaryDir dir;
    const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xe9.slx";
    QString error;
    ASSERT_TRUE(SaveBytes(PathFromNative(native), "bytes", &error)) << error.toStdString();
    struct stat st { };
    EXPECT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(Entries(dir), QStringList{PathFromNative("caf\xe9.slx")});
    QByteArray read;
    EXPECT_TRUE(ReadRegularFile(PathFromNative(native), 100, read));
    EXPECT_EQ(read, "bytes");
    ::unlink(native.constData()); // Qt could not remove it with the folder
}

TEST(SafeSave, AMissingFolderIsReported)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(SaveBytes(dir.filePath("no/such/out.slx"), "x", &error));
    EXPECT_TRUE(error.contains("out.slx")) << error.toStdString();
    EXPECT_TRUE(error.contains("No such file")) << error.toStdString();
}

// A process killed while it writes leaves nothing a user sees.
TEST(SafeSave, AKillWhileWritingLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("label.slx");
    ASSERT_TRUE(WriteDirect(path, "old"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        CSafeSaveFile file(path);
        QString error;
        if (file.Open(&error)) {
            file.Device()->write(Content(2 << 20, 'n'));
            static_cast<void>(::write(ready[1], "w", 1));
        }
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(Entries(dir), QStringList{"label.slx"});
    EXPECT_EQ(ReadDirect(path), "old");
}

// Where a temporary file had to have a name, the next save into the folder
// removes those of processes that are gone, and nothing else.
TEST(SafeSave, TheNextSaveSweepsTemporariesOfProcessesThatAreGone)
{
    QTemporaryDir dir;
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QByteArray dead = ".sleevix-save-" + QByteArray::number(gone) + "-1x2y3z";
    const QByteArray alive = ".sleevix-save-" + QByteArray::number(::getppid()) + "-1x2y3z";
    const QStringList kept = {PathFromNative(alive), ".sleevix-save-abc", ".sleevix-save-" + QString::number(gone),
                              "notes.txt"};
    for (const QString& name : kept + QStringList{PathFromNative(dead)})
        ASSERT_TRUE(WriteDirect(dir.filePath(name), "partial"));
    QString error;
    ASSERT_TRUE(SaveBytes(dir.filePath("label.slx"), "new", &error)) << error.toStdString();
    QStringList expected = kept + QStringList{"label.slx"};
    expected.sort();
    EXPECT_EQ(Entries(dir), expected);
}

// A set of files replaces the old set only once every new file is written.
TEST(SafeSave, ASetIsCommittedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDirect(dir.filePath("a.slx"), "old a"));
    ASSERT_TRUE(WriteDirect(dir.filePath("b.slx"), "old b"));
    QString error;
    {
        CSafeSaveFile a(dir.filePath("a.slx")), b(dir.filePath("b.slx")), c(dir.filePath("c.slx"));
        for (CSafeSaveFile* f : {&a, &b, &c}) {
            ASSERT_TRUE(f->Open(&error)) << error.toStdString();
            f->Device()->write("new " + QFileInfo(f->FileName()).baseName().toUtf8());
            ASSERT_TRUE(f->Stage(&error)) << error.toStdString();
        }
        EXPECT_EQ(ReadDirect(dir.filePath("a.slx")), "old a"); // staged, not yet in place
        ASSERT_TRUE(CommitAll({&a, &b, &c}, &error)) << error.toStdString();
    }
    EXPECT_EQ(Entries(dir), (QStringList{"a.slx", "b.slx", "c.slx"}));
    EXPECT_EQ(ReadDirect(dir.filePath("b.slx")), "new b");
    EXPECT_EQ(ReadDirect(dir.filePath("c.slx")), "new c");
    {
        // Dropped before the commit: nothing changes, nothing is left.
        CSafeSaveFile a(dir.filePath("a.slx"));
        ASSERT_TRUE(a.Open(&error));
        a.Device()->write("newer");
        ASSERT_TRUE(a.Stage(&error));
    }
    EXPECT_EQ(Entries(dir), (QStringList{"a.slx", "b.slx", "c.slx"}));
    EXPECT_EQ(ReadDirect(dir.filePath("a.slx")), "new a");
}

// When one file of a set cannot be put in place, those already replaced get
// their old content back. Here the second file's staged copy disappears.
TEST(SafeSave, ASetThatFailsPartWayIsPutBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDirect(dir.filePath("a.slx"), "old a"));
    ASSERT_TRUE(WriteDirect(dir.filePath("b.slx"), "old b"));
    QString error;
    CSafeSaveFile a(dir.filePath("a.slx")), b(dir.filePath("b.slx"));
    for (CSafeSaveFile* f : {&a, &b}) {
        ASSERT_TRUE(f->Open(&error)) << error.toStdString();
        f->Device()->write("new " + QFileInfo(f->FileName()).baseName().toUtf8());
        ASSERT_TRUE(f->Stage(&error)) << error.toStdString();
    }
    for (const QString& name : Entries(dir)) {
        if (ReadDirect(dir.filePath(name)) == "new b") {
            ASSERT_TRUE(QFile::remove(dir.filePath(name)));
        }
    }
    EXPECT_FALSE(CommitAll({&a, &b}, &error));
    EXPECT_TRUE(error.contains("b.slx")) << error.toStdString();
    EXPECT_EQ(Entries(dir), (QStringList{"a.slx", "b.slx"}));
    EXPECT_EQ(ReadDirect(dir.filePath("a.slx")), "old a");
    EXPECT_EQ(ReadDirect(dir.filePath("b.slx")), "old b");
}

TEST(ReadRegularFile, RefusesFifosAndFilesOverTheLimit)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray bytes = "unchanged";
    bool tooLarge = true;
    EXPECT_FALSE(ReadRegularFile(fifo, 100, bytes, &tooLarge)); // returns at once, no writer needed
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(bytes, "unchanged");

    const QString big = dir.filePath("big");
    ASSERT_TRUE(WriteDirect(big, Content(101, 'b')));
    EXPECT_FALSE(ReadRegularFile(big, 100, bytes, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(ReadRegularFile(big, 101, bytes, &tooLarge));
    EXPECT_EQ(bytes, Content(101, 'b'));
}

} // namespace
