#include "app/InstanceChannel.h"
#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include <QDir>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChannelFixture : ::testing::Test {
    QTemporaryDir dir;
    QString name = dir.filePath("sleevix.sock");
};

// Runs f on another thread (the sender blocks until the receiver answers) while
// this thread keeps the receiver's events going.
template <class F> auto OnOtherThread(F f)
{
    decltype(f()) result{};
    std::atomic<bool> done = false; // read here while the sender's thread sets it
    std::thread t([&] {
        result = f();
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        QTest::qWait(5);
    t.join();
    return result;
}

TEST_F(ChannelFixture, HandsAnAbsolutePathToTheRunningInstance)
{
    CInstanceChannel running;
    ASSERT_TRUE(running.Listen(name));
    QSignalSpy spy(&running, &CInstanceChannel::openRequested);
    const QString path = dir.filePath("label with spaces & ünïcode.slx");
    EXPECT_TRUE(OnOtherThread([&] { return CInstanceChannel::SendToRunning(name, path, 5000); }));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), path);
}

TEST_F(ChannelFixture, NobodyListeningMeansStartingNormally)
{
    EXPECT_FALSE(CInstanceChannel::SendToRunning(name, "/tmp/a.slx", 500));
}

TEST_F(ChannelFixture, ASecondInstanceCannotTakeALiveName)
{
    CInstanceChannel first;
    ASSERT_TRUE(first.Listen(name));
    CInstanceChannel second;
    EXPECT_FALSE(second.Listen(name));
    EXPECT_TRUE(first.IsListening());
}

TEST_F(ChannelFixture, ASocketLeftBehindIsReplaced)
{
    {
        QFile stale(name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    CInstanceChannel channel;
    EXPECT_TRUE(channel.Listen(name));
}

TEST_F(ChannelFixture, MalformedRequestsOpenNothing)
{
    CInstanceChannel running;
    ASSERT_TRUE(running.Listen(name));
    QSignalSpy spy(&running, &CInstanceChannel::openRequested);
    const QByteArray requests[] = {
        "GET / HTTP/1.0\n\n",
        "SLEEVIX-OPEN 1\nrelative/path.slx\n",
        "SLEEVIX-OPEN 1\n\n",
    };
    for (const QByteArray& r : requests) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(r);
        socket.waitForBytesWritten(2000);
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        socket.abort();
    }
    // An oversized request is cut off, not collected without end.
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write("SLEEVIX-OPEN 1\n/" + QByteArray(200 * 1024, 'a'));
        for (int i = 0; i < 40; ++i)
            QTest::qWait(5);
        EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
    }
    EXPECT_EQ(spy.size(), 0);
}

} // namespace

namespace {

// A request as the program sends it: header, 4-byte big-endian length, bytes.
QByteArray Request(const QByteArray& path, qsizetype declared = -1)
{
    const quint32 n = quint32(declared < 0 ? path.size() : declared);
    const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray("SLEEVIX-OPEN 2\n") + QByteArray(length, 4) + path;
}

// Sends raw bytes and gives the receiver time to act on them.
void SendRaw(const QString& name, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    for (int i = 0; i < 20 && socket.state() == QLocalSocket::ConnectedState; ++i)
        QTest::qWait(5);
    socket.abort();
}

TEST_F(ChannelFixture, ANameWithALineFeedOrBytesThatAreNotUtf8ArrivesWhole)
{
    CInstanceChannel running;
    ASSERT_TRUE(running.Listen(name));
    QSignalSpy spy(&running, &CInstanceChannel::openRequested);
    const QString paths[] = {
        dir.filePath("first line\nsecond line.slx"),
        PathFromNative(QFile::encodeName(dir.path()) + "/caf\xe9.slx"),
    };
    for (const QString& path : paths)
        EXPECT_TRUE(OnOtherThread([&] { return CInstanceChannel::SendToRunning(name, path, 5000); }));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), paths[0]);
    EXPECT_EQ(NativePath(spy.at(1).at(0).toString()), QFile::encodeName(dir.path()) + "/caf\xe9.slx");
}

TEST_F(ChannelFixture, RequestsWithABadLengthOrPathOpenNothing)
{
    CInstanceChannel running;
    ASSERT_TRUE(running.Listen(name));
    QSignalSpy spy(&running, &CInstanceChannel::openRequested);
    const QByteArray requests[] = {
        Request("/tmp/a.slx", 0),                 // length too short for what follows
        Request("/tmp/a.slx", 200 * 1024),        // length beyond any request
        Request("/tmp/a.slx") + "/extra",         // more than the length says
        Request("relative/a.slx"),                // not absolute
        Request(QByteArray("/tmp/a\0b.slx", 12)), // a NUL cannot be in a name
        Request(""),                              // no name at all
    };
    for (const QByteArray& r : requests)
        SendRaw(name, r);
    EXPECT_EQ(spy.size(), 0);
    // The same receiver still takes a good request afterwards.
    SendRaw(name, Request("/tmp/good.slx"));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "/tmp/good.slx");
}

// Sets an environment variable for one test.
struct EnvVar {
    EnvVar(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvVar() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

TEST(ChannelName, APrivateRuntimeFolderIsUsed)
{
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(Native(runtime.path()).constData(), 0700), 0);
    EnvVar xdg("XDG_RUNTIME_DIR", Native(runtime.path()));
    EXPECT_EQ(CInstanceChannel::DefaultName(), QDir(runtime.path()).filePath("sleevix-instance"));
}

TEST(ChannelName, WithoutAPrivateRuntimeFolderAPrivateFolderOfOurOwnIsMade)
{
    QTemporaryDir tmp;
    QTemporaryDir open;
    ASSERT_EQ(::chmod(Native(open.path()).constData(), 0755), 0);
    EnvVar tmpdir("TMPDIR", Native(tmp.path()));
    for (const QByteArray& runtime : {QByteArray(), Native(open.path()), QByteArray("relative/dir")}) {
        EnvVar xdg("XDG_RUNTIME_DIR", runtime);
        const QString name = CInstanceChannel::DefaultName();
        const QString own = QDir(tmp.path()).filePath(QStringLiteral("sleevix-%1").arg(::getuid()));
        EXPECT_EQ(name, QDir(own).filePath("sleevix-instance")) << runtime.toStdString();
        struct stat st { };
        ASSERT_EQ(::lstat(Native(own).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
}

enum class Squat { OpenMode, Link, OtherOwner };

class ChannelSquat : public ::testing::TestWithParam<Squat> { };

// Someone made our predictable folder first: no single instance then, rather
// than a socket in a place another user controls.
TEST_P(ChannelSquat, AFolderThatIsNotPrivatelyOursGivesNoName)
{
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    EnvVar tmpdir("TMPDIR", Native(tmp.path()));
    EnvVar xdg("XDG_RUNTIME_DIR", QByteArray());
    const QByteArray own = Native(QDir(tmp.path()).filePath(QStringLiteral("sleevix-%1").arg(::getuid())));
    switch (GetParam()) {
    case Squat::OpenMode:
        ASSERT_EQ(::mkdir(own.constData(), 0700), 0);
        ASSERT_EQ(::chmod(own.constData(), 0777), 0);
        break;
    case Squat::Link:
        ASSERT_EQ(::chmod(Native(elsewhere.path()).constData(), 0700), 0);
        ASSERT_EQ(::symlink(Native(elsewhere.path()).constData(), own.constData()), 0);
        break;
    case Squat::OtherOwner:
        if (::geteuid() != 0)
            GTEST_SKIP() << "giving a folder to another user needs root";
        ASSERT_EQ(::mkdir(own.constData(), 0700), 0);
        ASSERT_EQ(::chown(own.constData(), 65534, 65534), 0);
        break;
    }
    EXPECT_TRUE(CInstanceChannel::DefaultName().isEmpty());
    EXPECT_FALSE(CInstanceChannel::SendToRunning(QString(), "/tmp/a.slx", 100));
    CInstanceChannel channel;
    EXPECT_FALSE(channel.Listen(QString()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChannelSquat, ::testing::Values(Squat::OpenMode, Squat::Link, Squat::OtherOwner),
                         [](const auto& test) {
                             switch (test.param) {
                             case Squat::OpenMode:
                                 return std::string("OpenMode");
                             case Squat::Link:
                                 return std::string("Link");
                             case Squat::OtherOwner:
                                 return std::string("OtherOwner");
                             }
                             return std::string();
                         });

// Another user's process listening at our name never receives a path.
TEST(ChannelPeer, AListenerOfAnotherUserIsNotHandedTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a listener as another user needs root";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(Native(dir.path()).constData(), 0777), 0);
    const QByteArray sockPath = Native(dir.filePath("squat.sock"));
    int ready[2];
    int report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The squatter: another user, accepting one connection and reporting
        // whatever it is sent.
        ::close(ready[0]);
        ::close(report[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
        if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 1) != 0)
            ::_exit(3);
        ::write(ready[1], "r", 1);
        const int c = ::accept(s, nullptr, nullptr);
        char buf[4096];
        ssize_t n;
        while (c >= 0 && (n = ::read(c, buf, sizeof buf)) > 0)
            ::write(report[1], buf, size_t(n));
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(report[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1) << "the listener did not start";
    EXPECT_FALSE(CInstanceChannel::SendToRunning(PathFromNative(sockPath), "/home/victim/secret plans.slx", 2000));
    QByteArray received;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(report[0], buf, sizeof buf)) > 0)
        received.append(buf, qsizetype(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(received.contains("secret")) << received.toStdString();
    EXPECT_TRUE(received.isEmpty());
}

} // namespace
