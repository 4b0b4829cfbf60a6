#include "app/InstanceChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace {

const QByteArray kHeader = QByteArrayLiteral("SLEEVIX-OPEN 1\n");
const QByteArray kAck = QByteArrayLiteral("OK\n");
// A path longer than this is not a request we make.
constexpr qint64 kMaxRequest = 64 * 1024;
constexpr int kClientTimeoutMs = 5000;

} // namespace

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent), m_pServer(new QLocalServer(this))
{
    // Only this user may hand files to the program.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
}

CInstanceChannel::~CInstanceChannel() = default;

QString CInstanceChannel::DefaultName()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo dir(QString::fromLocal8Bit(runtime));
        if (dir.isDir() && dir.isWritable())
            return QDir(dir.absoluteFilePath()).filePath(QStringLiteral("sleevix-instance"));
    }
    return QStringLiteral("sleevix-instance-%1").arg(getuid());
}

bool CInstanceChannel::Listen(const QString& name)
{
    // Ask first: listening with access options replaces whatever socket file is
    // there, which would steal the name from a live instance.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Nobody answers: a socket file left behind (or none at all).
    QLocalServer::removeServer(name);
    return m_pServer->listen(name);
}

bool CInstanceChannel::IsListening() const
{
    return m_pServer->isListening();
}

bool CInstanceChannel::SendToRunning(const QString& name, const QString& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray request = kHeader + QFileInfo(path).absoluteFilePath().toUtf8() + '\n';
    if (request.size() > kMaxRequest)
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < kAck.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer.startsWith(kAck);
}

void CInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        socket->setParent(this);
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > kMaxRequest + kHeader.size()) {
                socket->abort();
                return;
            }
            const int end = buffer->indexOf('\n', kHeader.size());
            if (end < 0)
                return; // wait for the rest
            if (!buffer->startsWith(kHeader)) {
                socket->abort();
                return;
            }
            const QString path = QString::fromUtf8(buffer->mid(kHeader.size(), end - kHeader.size()));
            socket->write(kAck);
            socket->flush();
            socket->disconnectFromServer();
            if (!path.isEmpty() && QFileInfo(path).isAbsolute() && !path.contains(QChar(0)))
                emit openRequested(path);
        });
    }
}
