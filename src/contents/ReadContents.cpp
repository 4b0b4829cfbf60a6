#include "contents/ReadContents.h"

#include "contents/CueSheet.h"
#include "contents/DiscFile.h"
#include "contents/Playlist.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first bytes of a regular file, to tell a disc file by its first line.
QByteArray Head(const QString& path)
{
    const int fd = OpenNative(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray head(64, Qt::Uninitialized);
    struct stat st { };
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do {
            n = ::read(fd, head.data(), size_t(head.size()));
        } while (n < 0 && errno == EINTR);
    }
    ::close(fd);
    head.resize(n < 0 ? 0 : n);
    return head;
}

} // namespace

bool ReadContents(const QString& path, const FolderReadOptions& options, Contents& contents, QString& error)
{
    struct stat st { };
    if (::stat(NativePath(path).constData(), &st) != 0) {
        error = QStringLiteral("%1: %2").arg(DisplayPath(path), ErrnoText(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        if (!options.listing && FolderHasMusic(path))
            return ReadMusicFolder(path, options, contents, error);
        return ReadFolderListing(path, options, contents, error);
    }
    if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("%1: not a folder or a regular file").arg(DisplayPath(path));
        return false;
    }
    if (path.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
        return ReadCueSheet(path, contents, error);
    if (path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive))
        return ReadPlaylist(path, contents, error);
    if (IsDiscFile(Head(path)))
        return ReadDiscFile(path, contents, error);
    error = QStringLiteral("%1 is not a folder, a cue sheet, a playlist or a disc file.").arg(DisplayPath(path));
    return false;
}
