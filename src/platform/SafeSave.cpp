#include "platform/SafeSave.h"

#include "platform/NativePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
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

void CInputFiles::Add(const QString& path)
{
    struct stat st { };
    const QByteArray name = NativePath(path);
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return;
    for (const Input& in : m_inputs)
        if (in.device == st.st_dev && in.inode == st.st_ino)
            return;
    m_inputs.push_back({st.st_dev, st.st_ino, path});
}

bool CInputFiles::CheckOutput(const QString& output, QString* error) const
{
    struct stat st { };
    const QByteArray name = NativePath(output);
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return true; // nothing there yet, so nothing of ours to lose
    for (const Input& in : m_inputs) {
        if (in.device != st.st_dev || in.inode != st.st_ino)
            continue;
        if (error) {
            const QString what = DisplayPath(in.path) == DisplayPath(output)
                                     ? QStringLiteral("it is one of the inputs")
                                     : QStringLiteral("it is \"%1\", one of the inputs").arg(DisplayPath(in.path));
            *error = QStringLiteral("Cannot write \"%1\": %2; nothing was written.").arg(DisplayPath(output), what);
        }
        return false;
    }
    return true;
}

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
    m_bStaged = false;
}

namespace {

constexpr char kTempPrefix[] = ".sleevix-save-";

// The pid in one of our temporary names (".sleevix-save-PID-RANDOM"), or 0.
pid_t TempOwner(const char* name)
{
    const std::size_t prefix = sizeof kTempPrefix - 1;
    if (std::strncmp(name, kTempPrefix, prefix) != 0)
        return 0;
    const char* p = name + prefix;
    long long pid = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        pid = pid * 10 + (*p - '0');
        if (pid > INT_MAX)
            return 0;
    }
    return *p == '-' && pid > 0 ? pid_t(pid) : 0;
}

// Removes the temporary files in dir that a save of ours left when its process
// was killed: those whose process is gone and that nobody holds locked. Done
// once per folder and process; anything else in the folder is left alone.
void SweepStaleTemporaries(const QByteArray& dir)
{
    static std::mutex mutex;
    static std::set<QByteArray> swept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(dir).second)
            return;
    }
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        const pid_t owner = TempOwner(e->d_name);
        if (owner == 0 || owner == ::getpid())
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue; // its process may still be writing it
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st { };
        // A writer on another machine sharing the folder holds its lock.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

QByteArray NewTempName(const QByteArray& dir)
{
    return dir + '/' + kTempPrefix + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// An unnamed file in dir, or -1 where the file system has none (or where it
// could not be given a name later, without /proc).
int OpenUnnamed(const QByteArray& dir)
{
#ifdef O_TMPFILE
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFds)
        return -1;
    int fd;
    do
        fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
#else
    (void)dir;
    return -1;
#endif
}

// Gives the unnamed file fd a hidden name in dir; false with errno set.
bool NameUnnamed(int fd, const QByteArray& dir, QByteArray* name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = NewTempName(dir);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
            *name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

void SyncFolder(const QByteArray& dir)
{
    // Makes renames durable; the content already is, so a failure here loses
    // nothing and is not reported.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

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

    // The new file goes into the same folder, so that the rename stays on one
    // file system; a hidden name of fixed length never meets a name too long.
    m_dir = DirectoryOf(m_target);
    SweepStaleTemporaries(m_dir);
    int newFd = OpenUnnamed(m_dir);
    for (int attempt = 0; attempt < 100 && newFd < 0; ++attempt) {
        const QByteArray candidate = NewTempName(m_dir);
        // Mode 0666 lets the umask decide, as for any new file.
        const int fd = OpenNativeBytes(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd >= 0) {
            newFd = fd;
            m_temp = candidate;
            // Held while writing: a sweeper elsewhere that cannot tell whether
            // this process is alive sees the lock.
            ::flock(fd, LOCK_EX | LOCK_NB);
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

bool CSafeSaveFile::Stage(QString* error)
{
    if (m_bStaged)
        return true;
    CSafeSaveDevice* device = m_pDevice.get();
    if (!device || device->Fd() < 0)
        return Fail(error, QStringLiteral("the file was not opened for writing"));
    // Every write must have reached the file: a failed one is sticky.
    if (device->Error() || !device->Flush())
        return Fail(error, ErrnoText(device->Error()));
    // Delayed allocation can still fail here (a full disk, a network file system).
    if (::fsync(device->Fd()) != 0)
        return Fail(error, ErrnoText(errno));
    if (m_temp.isEmpty() && !NameUnnamed(device->Fd(), m_dir, &m_temp))
        return Fail(error, ErrnoText(errno));
    if (!device->CloseFd())
        return Fail(error, ErrnoText(device->Error()));
    m_bStaged = true;
    return true;
}

bool CSafeSaveFile::Commit(QString* error)
{
    return CommitAll({this}, error);
}

bool CommitAll(const std::vector<CSafeSaveFile*>& files, QString* error)
{
    for (CSafeSaveFile* f : files) {
        if (!f->Stage(error)) {
            for (CSafeSaveFile* other : files)
                other->Cancel();
            return false;
        }
    }
    // Something may have been put at a target since Open; check again.
    for (CSafeSaveFile* f : files) {
        struct stat st { };
        if (::lstat(f->m_target.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            const QString why = QStringLiteral("it is a %1, not a regular file").arg(KindOf(st.st_mode));
            for (CSafeSaveFile* other : files)
                other->Cancel();
            return f->Fail(error, why);
        }
    }
    // Each new file is swapped with the old one, which keeps the hidden name
    // until every file is in place, so that a failure can swap back. Where the
    // file system cannot swap, the old file is kept through a second link.
    struct Placed {
        CSafeSaveFile* file;
        bool swapped;    // the old content is at file->m_temp
        QByteArray kept; // or here, a link to it; empty when there was none
    };
    std::vector<Placed> placed;
    auto undo = [&] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            const QByteArray& target = it->file->m_target;
            if (it->swapped)
                ::renameat2(AT_FDCWD, it->file->m_temp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
            else if (!it->kept.isEmpty())
                ::rename(it->kept.constData(), target.constData());
            else
                ::unlink(target.constData());
        }
        for (CSafeSaveFile* f : files)
            f->Cancel();
    };
    for (CSafeSaveFile* f : files) {
        const QByteArray& target = f->m_target;
        Placed p{f, false, {}};
        if (::renameat2(AT_FDCWD, f->m_temp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
            p.swapped = true;
        } else if (errno == ENOENT && ::access(target.constData(), F_OK) != 0) {
            // No old file: the new one simply takes the name.
            if (::rename(f->m_temp.constData(), target.constData()) != 0) {
                const int why = errno;
                undo();
                return f->Fail(error, ErrnoText(why));
            }
            f->m_temp.clear();
        } else {
            if (files.size() > 1) {
                p.kept = NewTempName(f->m_dir);
                if (::link(target.constData(), p.kept.constData()) != 0) {
                    const int why = errno;
                    undo();
                    return f->Fail(error, ErrnoText(why));
                }
            }
            if (::rename(f->m_temp.constData(), target.constData()) != 0) {
                const int why = errno;
                if (!p.kept.isEmpty())
                    ::unlink(p.kept.constData());
                undo();
                return f->Fail(error, ErrnoText(why));
            }
            f->m_temp = p.kept;
            p.swapped = false;
        }
        placed.push_back(p);
    }
    // Every file is in place: the old contents go.
    std::set<QByteArray> dirs;
    for (CSafeSaveFile* f : files) {
        if (!f->m_temp.isEmpty())
            ::unlink(f->m_temp.constData());
        f->m_temp.clear();
        f->m_bStaged = false;
        dirs.insert(f->m_dir);
    }
    for (const QByteArray& dir : dirs)
        SyncFolder(dir);
    return true;
}

void IgnoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}
