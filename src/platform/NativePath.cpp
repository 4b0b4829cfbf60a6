#include "platform/NativePath.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at p (1 to 4), or 0 when the bytes there
// are not one (overlong forms, surrogates and values above U+10FFFF included).
int Utf8SequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int n = 0;
    char32_t min = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

QString PathFromNative(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const int n = Utf8SequenceLength(p + i, size - i);
        if (n > 0) {
            i += n;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        out += QChar(char16_t(kEscapeBase + p[i]));
        ++i;
        runStart = i;
    }
    out += QString::fromUtf8(bytes.constData() + runStart, size - runStart);
    return out;
}

QByteArray NativePath(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out += QStringView(path).mid(runStart, i - runStart).toUtf8();
            out += char(u - kEscapeBase);
            runStart = i + 1;
        }
    }
    out += QStringView(path).mid(runStart).toUtf8();
    return out;
}

QString DisplayPath(const QString& path)
{
    QString out = QDir::toNativeSeparators(path);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF)
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QStringList NativeArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << PathFromNative(QByteArray(argv[i]));
    return args;
}

QString TextFromArgument(const QString& argument)
{
    return QString::fromUtf8(NativePath(argument));
}

int OpenNative(const QString& path, int flags, mode_t mode)
{
    return OpenNativeBytes(NativePath(path), flags, mode);
}

int OpenNativeBytes(const QByteArray& name, int flags, mode_t mode)
{
    if (name.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QString ErrnoText(int error)
{
    // The GNU strerror_r: the text may be in buf or a static string, never shared state.
    char buf[256];
    return QString::fromLocal8Bit(::strerror_r(error, buf, sizeof buf));
}

bool ReadRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, bool* tooLarge)
{
    return ReadRegularFileBytes(NativePath(path), maxSize, bytes, tooLarge);
}

bool ReadRegularFileBytes(const QByteArray& name, qint64 maxSize, QByteArray& bytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is checked
    // on the descriptor itself, so the file cannot be swapped in between.
    const int fd = OpenNativeBytes(name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > maxSize) {
        if (tooLarge)
            *tooLarge = true;
        ok = false;
    }
    QByteArray data;
    if (ok) {
        // Read to the end even if the file grew since fstat, but never past maxSize + 1.
        // A read that ends short at the size fstat gave has met the end of the
        // file: asking again only to be told so would cost one call per file.
        data.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        for (;;) {
            if (got == data.size()) {
                if (got > maxSize)
                    break;
                data.resize(qsizetype(std::min<qint64>(maxSize + 1, qint64(got) + 65536)));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += n;
            if (got == qsizetype(st.st_size) && got < data.size())
                break;
        }
        if (ok && got > maxSize) {
            if (tooLarge)
                *tooLarge = true;
            ok = false;
        }
        data.resize(got);
    }
    ::close(fd);
    if (ok)
        bytes = std::move(data);
    return ok;
}
