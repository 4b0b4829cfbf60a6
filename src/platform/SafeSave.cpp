#include "platform/SafeSave.h"

#include "platform/NativePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("folder");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("device");
    if (S_ISFIFO(mode))
        return QStringLiteral("named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("socket");
    return QStringLiteral("special file");
}

QByteArray DirectoryOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// Follows symbolic links from path to the file they end at (which need not
// exist). Returns false with errno set on a loop or an unreadable link.
bool ResolveLinks(QByteArray& path, struct stat& st, bool& exists)
{
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return true;
        }
        QByteArray link(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return false;
        if (n >= link.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        link.resize(n);
        path = link.startsWith('/') ? link : DirectoryOf(path) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

} // namespace

// The new file, written through our own small buffer so that the result of
// every write(2), and its errno, is seen and kept: a write that fails late
// (when a buffer is flushed) must still fail the save, with its reason.
class CSafeSaveDevice : public QIODevice {
public:
    explicit CSafeSaveDevice(int fd) : m_fd(fd) { }
    ~CSafeSaveDevice() override { CloseFd(); }

    // Writes out what is buffered. False (and the reason kept) on any failure.
    bool Flush()
    {
        if (m_nError)
            return false;
        const bool ok = WriteAll(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }
    int Error() const { return m_nError; }
    int Fd() const { return m_fd; }
    void SetError(int err)
    {
        if (!m_nError) {
            m_nError = err ? err : EIO;
            setErrorString(ErrnoText(m_nError));
        }
    }
    // Closes the descriptor; false with the reason kept when close(2) reports
    // an error (some file systems only report a failed write there).
    bool CloseFd()
    {
        if (isOpen())
            QIODevice::close();
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            SetError(errno);
            return false;
        }
        return true;
    }

    bool seek(qint64 pos) override
    {
        if (!Flush())
            return false;
        if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0) {
            SetError(errno);
            return false;
        }
        return QIODevice::seek(pos);
    }
    qint64 size() const override
    {
        struct stat st { };
        const qint64 onDisk = m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : 0;
        return std::max(onDisk, pos());
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (m_nError)
            return -1;
        if (m_buffer.size() + len > kBufferSize && !Flush())
            return -1;
        if (len >= kBufferSize)
            return WriteAll(data, len) ? len : -1;
        m_buffer.append(data, qsizetype(len));
        return len;
    }

private:
    static constexpr qint64 kBufferSize = 64 * 1024;

    bool WriteAll(const char* data, qint64 len)
    {
        while (len > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(len));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                SetError(n < 0 ? errno : EIO);
                return false;
            }
            data += n;
            len -= n;
        }
        return true;
    }

    int m_fd;
    int m_nError = 0;
    QByteArray m_buffer;
};

CSafeSaveFile::CSafeSaveFile(const QString& path) : m_strPath(path)
{
}

QIODevice* CSafeSaveFile::Device()
{
    if (!m_pDevice)
        m_pDevice = std::make_unique<CSafeSaveDevice>(-1); // never opened: every write fails
    return m_pDevice.get();
}

CSafeSaveFile::~CSafeSaveFile()
{
    Cancel();
}

bool CSafeSaveFile::Fail(QString* error, const QString& reason)
{
    Cancel();
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2.").arg(DisplayPath(m_strPath), reason);
    return false;
}

QString CSafeSaveFile::WriteError() const
{
    return m_pDevice && m_pDevice->Error() ? ErrnoText(m_pDevice->Error()) : QString();
}

void CSafeSaveFile::Cancel()
{
    if (m_pDevice)
        m_pDevice->CloseFd();
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

bool CSafeSaveFile::Open(QString* error)
{
    Cancel();
    m_target = NativePath(m_strPath);
    if (m_target.isEmpty())
        return Fail(error, QStringLiteral("no file name given"));
    if (m_target.contains('\0'))
        return Fail(error, QStringLiteral("the name contains a NUL character"));

    struct stat st { };
    bool exists = false;
    if (!ResolveLinks(m_target, st, exists))
        return Fail(error, ErrnoText(errno));
    if (exists && !S_ISREG(st.st_mode))
        return Fail(error, QStringLiteral("it is a %1, not a regular file").arg(KindOf(st.st_mode)));

    // A hidden name of fixed length in the same folder, so that the rename
    // stays on one file system and never meets a name that is too long.
    const QByteArray dir = DirectoryOf(m_target);
    int newFd = -1;
    for (int attempt = 0; attempt < 100 && newFd < 0; ++attempt) {
        const QByteArray candidate =
            dir + "/.sleevix-save-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // Mode 0666 lets the umask decide, as for any new file.
        const int fd = OpenNative(PathFromNative(candidate), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd >= 0) {
            newFd = fd;
            m_temp = candidate;
        } else if (errno != EEXIST) {
            return Fail(error, ErrnoText(errno));
        }
    }
    if (newFd < 0)
        return Fail(error, QStringLiteral("no temporary name could be created beside it"));
    m_pDevice = std::make_unique<CSafeSaveDevice>(newFd);
    // The replacement keeps the permissions of the file it replaces.
    if (exists && ::fchmod(newFd, st.st_mode & 0777) != 0)
        return Fail(error, ErrnoText(errno));
    m_pDevice->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool CSafeSaveFile::Commit(QString* error)
{
    CSafeSaveDevice* device = m_pDevice.get();
    if (!device || device->Fd() < 0 || m_temp.isEmpty())
        return Fail(error, QStringLiteral("the file was not opened for writing"));
    // Every write must have reached the file: a failed one is sticky.
    if (device->Error() || !device->Flush())
        return Fail(error, ErrnoText(device->Error()));
    // Delayed allocation can still fail here (a full disk, a network file system).
    if (::fsync(device->Fd()) != 0)
        return Fail(error, ErrnoText(errno));
    if (!device->CloseFd())
        return Fail(error, ErrnoText(device->Error()));

    // Something may have been put at the target since Open; check again.
    struct stat st { };
    if (::lstat(m_target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return Fail(error, QStringLiteral("it is a %1, not a regular file").arg(KindOf(st.st_mode)));
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return Fail(error, ErrnoText(errno));
    m_temp.clear();

    // Make the rename itself durable; the content already is, so a failure
    // here loses nothing and is not reported.
    const int dirFd = ::open(DirectoryOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
