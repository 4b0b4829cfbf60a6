#include "app/InstanceChannel.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A request is the header, the path's length as 4 bytes big-endian, then the
// path's bytes as the file system knows them: any byte may occur in a name,
// a line feed included, so nothing in the path can end the request early.
const QByteArray kHeader = QByteArrayLiteral("SLEEVIX-OPEN 2\n");
const QByteArray kAck = QByteArrayLiteral("OK\n");
constexpr int kLengthSize = 4;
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

bool CInstanceChannel::IsPrivateDirectory(const QString& path)
{
    struct stat st { };
    if (path.isEmpty() || ::lstat(NativePath(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString CInstanceChannel::DefaultName()
{
    const QString socketName = QStringLiteral("sleevix-instance");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString dir = PathFromNative(runtime);
        if (QFileInfo(dir).isAbsolute() && IsPrivateDirectory(dir))
            return QDir(dir).filePath(socketName);
    }
    // A folder of our own: a predictable name in a shared place, so it is only
    // used when it turns out to be ours and private (someone may have made it first).
    const QString dir = QDir(QDir::tempPath()).filePath(QStringLiteral("sleevix-%1").arg(::getuid()));
    if (::mkdir(NativePath(dir).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsPrivateDirectory(dir) ? QDir(dir).filePath(socketName) : QString();
}

bool CInstanceChannel::PeerIsThisUser(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    struct ucred cred { };
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::getuid();
}

bool CInstanceChannel::Listen(const QString& name)
{
    if (name.isEmpty())
        return false;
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
    if (name.isEmpty())
        return false;
    const QByteArray bytes = NativePath(QFileInfo(path).absoluteFilePath());
    if (bytes.size() > kMaxRequest)
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Whoever listens there must be this user's program, not a squatter.
    if (!PeerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    char length[kLengthSize];
    qToBigEndian(quint32(bytes.size()), length);
    socket.write(kHeader + QByteArray(length, kLengthSize) + bytes);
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
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype prefix = kHeader.size() + kLengthSize;
            if (!buffer->startsWith(kHeader.left(std::min(buffer->size(), kHeader.size())))) {
                socket->abort();
                return;
            }
            if (buffer->size() < prefix)
                return; // wait for the rest
            const quint32 length = qFromBigEndian<quint32>(buffer->constData() + kHeader.size());
            if (length == 0 || length > kMaxRequest || buffer->size() > prefix + qsizetype(length)) {
                socket->abort();
                return;
            }
            if (buffer->size() < prefix + qsizetype(length))
                return;
            const QByteArray bytes = buffer->mid(prefix);
            socket->write(kAck);
            socket->flush();
            socket->disconnectFromServer();
            const QString path = PathFromNative(bytes);
            if (!bytes.contains('\0') && QFileInfo(path).isAbsolute())
                emit openRequested(path);
        });
    }
}
