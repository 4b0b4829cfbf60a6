#include "app/InstanceChannel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace {

struct ChannelFixture : ::testing::Test {
    QTemporaryDir dir;
    QString name = dir.filePath("sleevix.sock");
};

// Runs f on another thread (the sender blocks until the receiver answers) while
// this thread keeps the receiver's events going.
template <class F>
auto OnOtherThread(F f)
{
    decltype(f()) result{};
    bool done = false;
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
