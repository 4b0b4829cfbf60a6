#include "contents/Playlist.h"

#include "contents/MusicFile.h"
#include "contents/TextLines.h"
#include "platform/NativePath.h"
#include "platform/WinTypes.h"

#include <QUrl>

namespace {

constexpr qsizetype kMaxLineChars = 8192;

// "225" or "225.4" seconds; -1 (a stream of no fixed length) and anything
// else as not known.
qint64 ExtinfMs(QStringView text)
{
    bool ok = false;
    const double s = text.trimmed().toDouble(&ok);
    if (!ok || !(s >= 0) || s > 1e7)
        return -1;
    return qint64(s * 1000 + 0.5);
}

// The name a location is shown by: what follows the last separator.
QString BaseName(const QString& location)
{
    const qsizetype cut = std::max(location.lastIndexOf(QLatin1Char('/')), location.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? location : location.mid(cut + 1);
}

bool IsAddress(const QString& location)
{
    // "scheme://", but not a Windows drive ("C:\").
    const qsizetype colon = location.indexOf(QLatin1String("://"));
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i)
        if (!location[i].isLetterOrNumber() && location[i] != QLatin1Char('+') && location[i] != QLatin1Char('-'))
            return false;
    return true;
}

} // namespace

Contents ParsePlaylist(const QByteArray& bytes, const PlaylistFileReader& readFile)
{
    Contents contents;
    contents.kind = ContentsKind::Playlist;
    bool haveInfo = false;
    ContentsEntry info;
    qint64 total = 0;
    bool anyKnown = false;
    ForEachTextLine(bytes, kMaxLineChars, [&](QString&& text) {
        const QString line = text.trimmed();
        if (line.isEmpty())
            return true;
        if (line.startsWith(QLatin1Char('#'))) {
            if (line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive)) {
                const qsizetype comma = line.indexOf(QLatin1Char(','));
                // Attributes may stand between the length and the comma: take the first word.
                QStringView length = QStringView(line).mid(8, comma < 0 ? -1 : comma - 8).trimmed();
                const qsizetype blank = length.indexOf(QLatin1Char(' '));
                if (blank >= 0)
                    length = length.left(blank);
                info = ContentsEntry();
                info.durationMs = ExtinfMs(length);
                const QString display = comma < 0 ? QString() : line.mid(comma + 1).trimmed();
                const qsizetype dash = display.indexOf(QLatin1String(" - "));
                if (dash > 0) {
                    info.artist = CleanContentsField(display.left(dash));
                    info.title = CleanContentsField(display.mid(dash + 3));
                } else {
                    info.title = CleanContentsField(display);
                }
                haveInfo = true;
            }
            return true;
        }
        ContentsEntry entry;
        if (haveInfo)
            entry = std::move(info);
        const bool kept = qsizetype(contents.entries.size()) < kMaxContentsEntries;
        if (kept && !haveInfo && readFile)
            readFile(line, entry);
        haveInfo = false;
        entry.name = line.left(kMaxContentsField * 4);
        if (entry.title.isEmpty()) {
            // No title anywhere: the file's name without its extension.
            QString base = BaseName(line);
            const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
            if (dot > 0 && !IsAddress(line))
                base.truncate(dot);
            entry.title = CleanContentsField(DisplayPath(base));
        }
        if (entry.durationMs >= 0) {
            total += entry.durationMs;
            anyKnown = true;
        } else {
            contents.totalComplete = false;
        }
        entry.track = int(std::min<qint64>(qint64(contents.entries.size()) + contents.omitted + 1, 999999));
        if (kept)
            contents.entries.push_back(std::move(entry));
        else
            ++contents.omitted;
        return true;
    });
    contents.totalDurationMs = anyKnown ? total : -1;
    return contents;
}

bool ReadPlaylist(const QString& path, Contents& contents, QString& error)
{
    QByteArray bytes;
    bool tooLarge = false;
    if (!IsRegularFile(path, &error))
        return false;
    if (!ReadRegularFile(path, kMaxPlaylistBytes, bytes, &tooLarge)) {
        error = tooLarge ? QStringLiteral("The playlist %1 is larger than %2 MB.")
                               .arg(DisplayPath(path))
                               .arg(kMaxPlaylistBytes >> 20)
                         : QStringLiteral("Cannot read the playlist %1.").arg(DisplayPath(path));
        return false;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    // The locations' bytes are the files' own: a playlist that is not UTF-8
    // names files by its bytes, kept lossless the way file names are.
    const TextEncoding encoding = DetectTextEncoding(bytes);
    Contents problems;
    contents = ParsePlaylist(bytes, [&](const QString& location, ContentsEntry& entry) {
        QString file;
        if (location.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
            file = PathFromNative(QByteArray::fromPercentEncoding(location.mid(7).toUtf8()));
        } else if (IsAddress(location)) {
            return false;
        } else {
            QString local = location;
            if (encoding == TextEncoding::Cp1252) {
                QByteArray raw;
                ToCp1252(location, raw);
                local = PathFromNative(raw);
            }
            local.replace(QLatin1Char('\\'), QLatin1Char('/'));
            file = local.startsWith(QLatin1Char('/')) ? local : folder + local;
        }
        QString problem;
        if (!IsMusicFileName(file) || !ReadMusicFile(file, entry, nullptr, problem)) {
            if (!problem.isEmpty())
                AddContentsMessage(problems, problem);
            return false;
        }
        return true;
    });
    contents.messages = problems.messages;
    contents.messagesOmitted = problems.messagesOmitted;
    return true;
}
