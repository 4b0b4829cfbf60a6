#include "contents/DiscFile.h"

#include "contents/TextLines.h"
#include "platform/NativePath.h"

#include <map>

namespace {

constexpr qsizetype kMaxLineChars = 4096;
// More offsets than a disc could have tracks are not kept (a disc has 99).
constexpr qsizetype kMaxOffsets = 100000;
// Without offsets the titles count the tracks, up to a disc's most.
constexpr int kMaxTitledTracks = 99;

// Non-negative decimal of at most 9 digits, or -1.
qint64 Number(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 9)
        return -1;
    qint64 v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

bool IsVarious(const QString& artist)
{
    return artist.compare(QLatin1String("Various"), Qt::CaseInsensitive) == 0 ||
           artist.compare(QLatin1String("Various Artists"), Qt::CaseInsensitive) == 0;
}

// "Artist / Title" split at the first " / "; without one, all is the title.
void SplitSlash(const QString& text, QString& artist, QString& title)
{
    const qsizetype at = text.indexOf(QLatin1String(" / "));
    if (at < 0) {
        artist.clear();
        title = text;
    } else {
        artist = text.left(at).trimmed();
        title = text.mid(at + 3).trimmed();
    }
}

} // namespace

bool IsDiscFile(const QByteArray& bytes)
{
    qsizetype start = 0;
    DetectTextEncoding(bytes.left(64), &start);
    return bytes.mid(start, 6) == "# xmcd";
}

Contents ParseDiscFile(const QByteArray& bytes)
{
    Contents contents;
    contents.kind = ContentsKind::DiscFile;
    std::vector<qint64> offsets;
    qint64 offsetCount = 0;
    qint64 discSeconds = -1;
    bool inOffsets = false;
    QString dtitle;
    std::map<int, QString> titles; // only indexes below kMaxContentsEntries
    int highestTitle = -1;

    ForEachTextLine(bytes, kMaxLineChars, [&](QString&& text) {
        const QStringView line(text);
        if (line.startsWith(QLatin1Char('#'))) {
            const QStringView comment = line.mid(1).trimmed();
            if (comment.startsWith(QLatin1String("Track frame offsets"), Qt::CaseInsensitive)) {
                inOffsets = true;
                return true;
            }
            if (inOffsets) {
                const qint64 v = Number(comment);
                if (v >= 0) {
                    ++offsetCount;
                    if (qsizetype(offsets.size()) < kMaxOffsets)
                        offsets.push_back(v);
                    return true;
                }
                if (comment.isEmpty())
                    return true;
                inOffsets = false;
            }
            if (comment.startsWith(QLatin1String("Disc length:"), Qt::CaseInsensitive)) {
                QStringView rest = comment.mid(12).trimmed();
                const qsizetype blank = rest.indexOf(QLatin1Char(' '));
                discSeconds = Number(blank < 0 ? rest : rest.left(blank));
            }
            return true;
        }
        inOffsets = false;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return true;
        const QStringView key = line.left(eq).trimmed();
        const QStringView value = line.mid(eq + 1);
        if (key == QLatin1String("DTITLE")) {
            if (dtitle.size() < kMaxContentsField * 4)
                dtitle += value;
        } else if (key == QLatin1String("DYEAR")) {
            const qint64 y = Number(value);
            if (y > 0 && y < 10000)
                contents.year = int(y);
        } else if (key.startsWith(QLatin1String("TTITLE"))) {
            const qint64 n = Number(key.mid(6));
            if (n < 0)
                return true;
            if (n < kMaxTitledTracks)
                highestTitle = std::max(highestTitle, int(n));
            if (n < kMaxContentsEntries) {
                QString& t = titles[int(n)];
                if (t.size() < kMaxContentsField * 4)
                    t += value;
            }
        }
        return true;
    });

    QString discArtist;
    SplitSlash(dtitle.trimmed(), discArtist, contents.title);
    contents.artist = CleanContentsField(discArtist);
    contents.title = CleanContentsField(contents.title);
    const bool various = IsVarious(contents.artist);

    // Offsets count the tracks; without them, the titles do.
    const qint64 tracks = offsetCount > 0 ? offsetCount : highestTitle + 1;
    const qint64 kept = std::min<qint64>(tracks, kMaxContentsEntries);
    contents.omitted = tracks - kept;
    qint64 total = 0;
    bool anyKnown = false;
    for (qint64 i = 0; i < tracks; ++i) {
        qint64 frames = -1;
        if (i < qint64(offsets.size())) {
            const qint64 end = i + 1 < qint64(offsets.size())             ? offsets[size_t(i + 1)]
                               : i + 1 == offsetCount && discSeconds >= 0 ? discSeconds * 75
                                                                          : -1;
            if (end > offsets[size_t(i)])
                frames = end - offsets[size_t(i)];
        }
        const qint64 ms = frames < 0 ? -1 : frames * 1000 / 75;
        if (ms >= 0) {
            total += ms;
            anyKnown = true;
        } else {
            contents.totalComplete = false;
        }
        if (i >= kept)
            continue;
        ContentsEntry e;
        e.track = int(i + 1);
        e.durationMs = ms;
        const auto it = titles.find(int(i));
        const QString title = it == titles.end() ? QString() : it->second.trimmed();
        if (various)
            SplitSlash(title, e.artist, e.title);
        else
            e.title = title;
        e.title = e.title.isEmpty() ? UntitledTrack(i + 1) : CleanContentsField(e.title);
        e.artist = CleanContentsField(e.artist);
        contents.entries.push_back(std::move(e));
    }
    contents.totalDurationMs = anyKnown ? total : -1;
    return contents;
}

bool ReadDiscFile(const QString& path, Contents& contents, QString& error)
{
    QByteArray bytes;
    bool tooLarge = false;
    if (!IsRegularFile(path, &error))
        return false;
    if (!ReadRegularFile(path, kMaxDiscFileBytes, bytes, &tooLarge)) {
        error = tooLarge ? QStringLiteral("The disc file %1 is larger than %2 MB.")
                               .arg(DisplayPath(path))
                               .arg(kMaxDiscFileBytes >> 20)
                         : QStringLiteral("Cannot read the disc file %1.").arg(DisplayPath(path));
        return false;
    }
    if (!IsDiscFile(bytes)) {
        error = QStringLiteral("%1 is not a disc-database file.").arg(DisplayPath(path));
        return false;
    }
    contents = ParseDiscFile(bytes);
    return true;
}
