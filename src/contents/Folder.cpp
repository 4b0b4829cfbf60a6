#include "contents/Folder.h"

#include "contents/MusicFile.h"
#include "platform/NativePath.h"
#include "platform/NaturalSort.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderItem {
    QString name; // lossless, see platform/NativePath.h
    unsigned char type = DT_UNKNOWN;
};

bool StopAsked(const FolderReadOptions& options)
{
    return options.stop && options.stop->load(std::memory_order_acquire);
}

// Opens a folder as a folder only (never a FIFO or device by mistake), without
// following a symbolic link when noFollow.
int OpenFolderAt(int at, const QByteArray& name, bool noFollow)
{
    int fd;
    do {
        fd = ::openat(at, name.constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads the names in the folder fd (which stays open), at most maxEntries;
// *more is set when there were more.
bool ReadNames(int fd, qint64 maxEntries, std::vector<FolderItem>& items, bool* more)
{
    *more = false;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (qint64(items.size()) >= maxEntries) {
            *more = true;
            break;
        }
        items.push_back({PathFromNative(QByteArray(n)), d->d_type});
    }
    const bool ok = errno == 0 || *more;
    ::closedir(dir);
    return ok;
}

void SortItems(std::vector<FolderItem>& items)
{
    std::vector<std::pair<QString, size_t>> keyed;
    keyed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keyed.emplace_back(NaturalSortKey(items[i].name), i);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return items[a.second].name < items[b.second].name;
    });
    std::vector<FolderItem> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keyed)
        sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

QString BaseName(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? p : p.mid(cut + 1);
}

QString FolderWithSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool OpenTopFolder(const QString& path, int& fd, QString& error)
{
    fd = OpenFolderAt(AT_FDCWD, NativePath(path), false);
    if (fd < 0) {
        error = QStringLiteral("Cannot read the folder %1: %2").arg(DisplayPath(path), ErrnoText(errno));
        return false;
    }
    return true;
}

// Deep enough for any real tree; deeper folders are counted as entries only.
constexpr int kMaxWalkDepth = 64;

class ListingWalker {
public:
    ListingWalker(const FolderReadOptions& options, Contents& contents)
        : m_options(options), m_contents(contents), m_depth(std::clamp(options.depth, 0, kMaxListingDepth))
    {
    }

    // Walks the open folder fd (closing it), whose entries' paths start with
    // prefix. Returns the bytes of the files below it.
    qint64 Walk(int fd, const QString& prefix, int depth)
    {
        std::vector<FolderItem> items;
        bool more = false;
        const qint64 room = std::max<qint64>(0, std::min(kMaxFolderEntries, kMaxListingScan - m_scanned));
        const bool read = ReadNames(fd, room, items, &more);
        if (!read) {
            AddContentsMessage(
                m_contents, QStringLiteral("Cannot read the folder %1: %2")
                                .arg(DisplayPath(prefix.isEmpty() ? QStringLiteral(".") : prefix), ErrnoText(errno)));
            m_contents.totalComplete = false;
        }
        if (more) {
            if (!m_cut)
                AddContentsMessage(m_contents,
                                   QStringLiteral("Only the first %1 entries were counted.").arg(kMaxListingScan));
            m_cut = true;
            m_contents.totalComplete = false;
        }
        m_scanned += qint64(items.size());
        SortItems(items);
        qint64 bytes = 0;
        for (const FolderItem& item : items) {
            if (m_stopped || StopAsked(m_options)) {
                m_stopped = true;
                break;
            }
            const QByteArray native = NativePath(item.name);
            ContentsEntry e;
            e.name = prefix + item.name;
            e.depth = depth;
            struct stat st { };
            const bool shown = depth <= m_depth;
            if (::fstatat(fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                AddContentsMessage(m_contents, QStringLiteral("%1: %2").arg(DisplayPath(e.name), ErrnoText(errno)));
            } else if (S_ISDIR(st.st_mode)) {
                e.folder = true;
                const size_t at = m_contents.entries.size();
                const bool kept = shown && Keep(std::move(e));
                qint64 inside = -1;
                if (depth < kMaxWalkDepth) {
                    const int child = OpenFolderAt(fd, native, true);
                    if (child >= 0) {
                        inside = Walk(child, prefix + item.name + QLatin1Char('/'), depth + 1);
                    } else {
                        AddContentsMessage(m_contents, QStringLiteral("Cannot read the folder %1: %2")
                                                           .arg(DisplayPath(prefix + item.name), ErrnoText(errno)));
                        m_contents.totalComplete = false;
                    }
                }
                if (inside >= 0)
                    bytes += inside;
                if (kept)
                    m_contents.entries[at].size = inside;
                continue;
            } else if (S_ISREG(st.st_mode)) {
                e.size = st.st_size;
            } else if (S_ISLNK(st.st_mode)) {
                // A link to a file counts as the file; to a folder, or in a
                // loop, or broken, it is listed by name alone.
                struct stat target { };
                if (::fstatat(fd, native.constData(), &target, 0) == 0 && S_ISREG(target.st_mode))
                    e.size = target.st_size;
            }
            // FIFOs, devices and sockets: listed by name, never opened.
            ++m_contents.fileCount;
            if (e.size > 0) {
                bytes += e.size;
                m_contents.totalSize += e.size;
            }
            if (shown)
                Keep(std::move(e));
        }
        ::close(fd);
        return bytes;
    }

    bool Stopped() const { return m_stopped; }

private:
    bool Keep(ContentsEntry&& e)
    {
        if (qsizetype(m_contents.entries.size()) < kMaxContentsEntries) {
            m_contents.entries.push_back(std::move(e));
            return true;
        }
        ++m_contents.omitted;
        return false;
    }

    const FolderReadOptions& m_options;
    Contents& m_contents;
    int m_depth;
    qint64 m_scanned = 0;
    bool m_cut = false;
    bool m_stopped = false;
};

QString StoppedText()
{
    return QStringLiteral("Stopped.");
}

// Disc 0 (none given) reads as disc 1; numbered tracks before the rest.
bool MusicOrder(const ContentsEntry& a, const QString& keyA, const ContentsEntry& b, const QString& keyB)
{
    const int da = std::max(a.disc, 1), db = std::max(b.disc, 1);
    if (da != db)
        return da < db;
    if ((a.track == 0) != (b.track == 0))
        return a.track != 0;
    if (a.track != b.track)
        return a.track < b.track;
    if (keyA != keyB)
        return keyA < keyB;
    return a.name < b.name;
}

// The value most entries share (ties: the first met), ignoring empty ones.
QString Commonest(const std::vector<ContentsEntry>& entries, QString ContentsEntry::*field)
{
    std::map<QString, int> counts;
    QString best;
    int bestCount = 0;
    for (const ContentsEntry& e : entries) {
        const QString& v = e.*field;
        if (v.isEmpty())
            continue;
        const int c = ++counts[v];
        if (c > bestCount) {
            best = v;
            bestCount = c;
        }
    }
    return best;
}

} // namespace

bool FolderHasMusic(const QString& path)
{
    int fd = -1;
    QString error;
    if (!OpenTopFolder(path, fd, error))
        return false;
    std::vector<FolderItem> items;
    bool more = false;
    ReadNames(fd, kMaxFolderEntries, items, &more);
    ::close(fd);
    return std::any_of(items.begin(), items.end(),
                       [](const FolderItem& i) { return i.type != DT_DIR && IsMusicFileName(i.name); });
}

bool ReadMusicFolder(const QString& path, const FolderReadOptions& options, Contents& contents, QString& error)
{
    int fd = -1;
    if (!OpenTopFolder(path, fd, error))
        return false;
    std::vector<FolderItem> items;
    bool more = false;
    const bool read = ReadNames(fd, kMaxFolderEntries, items, &more);
    ::close(fd);
    if (!read) {
        error = QStringLiteral("Cannot read the folder %1: %2").arg(DisplayPath(path), ErrnoText(errno));
        return false;
    }
    Contents out;
    out.kind = ContentsKind::Music;
    if (more)
        AddContentsMessage(out,
                           QStringLiteral("Only the first %1 entries of the folder were read.").arg(kMaxFolderEntries));
    std::vector<QString> names;
    for (FolderItem& i : items)
        if (i.type != DT_DIR && IsMusicFileName(i.name))
            names.push_back(std::move(i.name));
    if (names.empty()) {
        error = QStringLiteral("The folder %1 holds no music files.").arg(DisplayPath(path));
        return false;
    }
    SortNatural(names);
    const qint64 count = qint64(names.size());
    if (count > kMaxContentsEntries) {
        out.omitted = count - kMaxContentsEntries;
        out.totalComplete = false;
        AddContentsMessage(
            out, QStringLiteral("Only the first %1 of %2 music files were read.").arg(kMaxContentsEntries).arg(count));
        names.resize(kMaxContentsEntries);
    }
    const QString folder = FolderWithSlash(path);
    QStringList albumArtists;
    qint64 done = 0;
    for (const QString& name : names) {
        if (StopAsked(options)) {
            error = StoppedText();
            return false;
        }
        ContentsEntry e;
        QString albumArtist;
        QString problem;
        const QString file = folder + name;
        if (!IsRegularFile(file, &problem)) {
            AddContentsMessage(out, problem);
        } else {
            if (!ReadMusicFile(file, e, &albumArtist, problem))
                AddContentsMessage(out, problem);
            e.name = name;
            if (e.title.isEmpty()) {
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                e.title = CleanContentsField(DisplayPath(dot > 0 ? name.left(dot) : name));
            }
            if (!albumArtist.isEmpty())
                albumArtists << albumArtist;
            out.entries.push_back(std::move(e));
        }
        if (options.progress && (++done % 16 == 0 || done == qint64(names.size())))
            options.progress(done, qint64(names.size()));
    }
    if (out.entries.empty()) {
        error = QStringLiteral("No music file in %1 could be read.").arg(DisplayPath(path));
        return false;
    }
    std::vector<std::pair<QString, ContentsEntry>> keyed;
    keyed.reserve(out.entries.size());
    for (ContentsEntry& e : out.entries) {
        QString key = NaturalSortKey(e.name);
        keyed.emplace_back(std::move(key), std::move(e));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return MusicOrder(a.second, a.first, b.second, b.first); });
    out.entries.clear();
    for (auto& k : keyed)
        out.entries.push_back(std::move(k.second));

    // The disc: the album most tracks name; its artist the album artist, or
    // the artist every track shares.
    out.title = Commonest(out.entries, &ContentsEntry::album);
    if (!albumArtists.isEmpty()) {
        out.artist = albumArtists.front();
    } else {
        const QString artist = Commonest(out.entries, &ContentsEntry::artist);
        const bool shared = std::all_of(out.entries.begin(), out.entries.end(), [&](const ContentsEntry& e) {
            return e.artist.isEmpty() || e.artist == artist;
        });
        if (shared)
            out.artist = artist;
    }
    if (out.title.isEmpty())
        out.title = CleanContentsField(DisplayPath(BaseName(path)));
    std::map<int, int> years;
    int bestYear = 0, bestYearCount = 0;
    qint64 total = 0;
    bool anyKnown = false;
    for (const ContentsEntry& e : out.entries) {
        if (e.year > 0 && ++years[e.year] > bestYearCount) {
            bestYear = e.year;
            bestYearCount = years[e.year];
        }
        if (e.durationMs >= 0) {
            total += e.durationMs;
            anyKnown = true;
        } else {
            out.totalComplete = false;
        }
    }
    out.year = bestYear;
    out.totalDurationMs = anyKnown ? total : -1;
    contents = std::move(out);
    return true;
}

bool ReadFolderListing(const QString& path, const FolderReadOptions& options, Contents& contents, QString& error)
{
    int fd = -1;
    if (!OpenTopFolder(path, fd, error))
        return false;
    Contents out;
    out.kind = ContentsKind::Listing;
    out.title = CleanContentsField(DisplayPath(BaseName(path)));
    ListingWalker walker(options, out);
    walker.Walk(fd, QString(), 0);
    if (walker.Stopped()) {
        error = StoppedText();
        return false;
    }
    contents = std::move(out);
    return true;
}
