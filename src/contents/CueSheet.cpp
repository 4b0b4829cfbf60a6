#include "contents/CueSheet.h"

#include "contents/MusicFile.h"
#include "contents/TextLines.h"
#include "platform/NativePath.h"

#include <QHash>

#include <optional>

namespace {

constexpr qsizetype kMaxLineChars = 4096;

// "mm:ss:ff" (75 frames a second) as frames, or -1.
qint64 ParseCueTime(QStringView text)
{
    const auto parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    qint64 v[3];
    for (int i = 0; i < 3; ++i) {
        const QStringView p = parts[i];
        if (p.isEmpty() || p.size() > 6)
            return -1;
        v[i] = 0;
        for (const QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            v[i] = v[i] * 10 + (c.unicode() - '0');
        }
    }
    if (v[1] >= 60 || v[2] >= 75)
        return -1;
    return (v[0] * 60 + v[1]) * 75 + v[2];
}

// The value after a keyword: between the first and the last quote when quoted
// (titles with quotes inside are common), else up to the next blank.
QString CueValue(QStringView rest, bool wholeWhenBare)
{
    rest = rest.trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype last = rest.lastIndexOf(QLatin1Char('"'));
        return (last > 0 ? rest.mid(1, last - 1) : rest.mid(1)).toString();
    }
    if (wholeWhenBare)
        return rest.toString();
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    return (blank < 0 ? rest : rest.left(blank)).toString();
}

struct CueTrack {
    ContentsEntry entry;
    bool audio = true; // a data track is read for its times, not listed
    qint64 start = -1; // INDEX 01 in frames
    int file = -1;     // which FILE it lies in
};

class CueReader {
public:
    CueReader(Contents& contents, const CueAudioLength& audioLength) : m_contents(contents), m_audioLength(audioLength)
    {
        m_contents.kind = ContentsKind::CueSheet;
    }

    void Line(QStringView line)
    {
        line = line.trimmed();
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QStringView word = blank < 0 ? line : line.left(blank);
        const QStringView rest = blank < 0 ? QStringView() : line.mid(blank + 1).trimmed();
        const auto is = [&](const char* w) { return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
        if (is("FILE")) {
            // FILE "name" TYPE: the name is all but the last word when unquoted.
            QString name;
            if (rest.startsWith(QLatin1Char('"'))) {
                name = CueValue(rest, true);
            } else {
                const qsizetype last = rest.lastIndexOf(QLatin1Char(' '));
                name = (last < 0 ? rest : rest.left(last)).trimmed().toString();
            }
            m_files.append(name);
        } else if (is("TRACK")) {
            StartTrack(rest);
        } else if (is("TITLE") || is("PERFORMER")) {
            const QString value = CleanContentsField(CueValue(rest, true));
            const bool title = is("TITLE");
            if (m_open) {
                (title ? m_open->entry.title : m_open->entry.artist) = value;
            } else if (!m_seenTrack) {
                (title ? m_contents.title : m_contents.artist) = value;
            }
        } else if (is("INDEX")) {
            if (!m_open || m_open->start >= 0)
                return;
            const qsizetype b = rest.indexOf(QLatin1Char(' '));
            if (b < 0 || rest.left(b).toInt() != 1)
                return;
            const qint64 start = ParseCueTime(rest.mid(b + 1).trimmed());
            if (start < 0)
                return;
            m_open->start = start;
            m_open->file = int(m_files.size()) - 1;
            if (m_waiting) {
                if (m_waiting->file == m_open->file)
                    Finish(*m_waiting, start);
                else
                    Finish(*m_waiting, EndOfFile(m_waiting->file));
                m_waiting.reset();
            }
        } else if (is("REM")) {
            // REM DATE 1999: the year, as the usual rippers write it.
            if (!m_seenTrack && rest.startsWith(QLatin1String("DATE "), Qt::CaseInsensitive)) {
                const QString value = CueValue(rest.mid(5), true);
                bool ok = false;
                const int year = value.left(4).toInt(&ok);
                if (ok && year > 0)
                    m_contents.year = year;
            }
        }
    }

    void End()
    {
        if (m_waiting) {
            Finish(*m_waiting, EndOfFile(m_waiting->file));
            m_waiting.reset();
        }
        if (m_open) {
            Finish(*m_open, m_open->start >= 0 ? EndOfFile(m_open->file) : -1);
            m_open.reset();
        }
        m_contents.totalDurationMs = m_anyKnown ? m_sumKnown : -1;
    }

private:
    void StartTrack(QStringView rest)
    {
        m_seenTrack = true;
        if (m_open) {
            if (m_open->start >= 0) {
                // A track whose start is known waits for the next start as its end.
                if (m_waiting)
                    Finish(*m_waiting, -1);
                m_waiting = std::move(m_open);
            } else {
                Finish(*m_open, -1);
            }
        }
        m_open.emplace();
        const qsizetype b = rest.indexOf(QLatin1Char(' '));
        const QStringView number = b < 0 ? rest : rest.left(b);
        const QStringView type = b < 0 ? QStringView() : rest.mid(b + 1).trimmed();
        bool ok = false;
        const int n = number.toInt(&ok);
        m_open->entry.track = ok && n > 0 && n < 10000 ? n : 0;
        m_open->audio = type.isEmpty() || type.compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) == 0;
    }

    // The end of a FILE in frames, or -1.
    qint64 EndOfFile(int file)
    {
        if (file < 0 || file >= m_files.size() || !m_audioLength)
            return -1;
        const QString& name = m_files[file];
        auto it = m_lengths.find(name);
        if (it == m_lengths.end()) {
            if (m_lengths.size() >= kMaxCueAudioLookups)
                return -1;
            const qint64 ms = m_audioLength(name);
            it = m_lengths.insert(name, ms < 0 ? -1 : ms * 75 / 1000);
        }
        return *it;
    }

    void Finish(CueTrack& t, qint64 endFrames)
    {
        if (!t.audio)
            return;
        if (t.entry.title.isEmpty())
            t.entry.title = UntitledTrack(t.entry.track > 0 ? t.entry.track : qint64(m_contents.entries.size()) + 1);
        if (t.start >= 0 && endFrames >= t.start) {
            t.entry.durationMs = (endFrames - t.start) * 1000 / 75;
            m_sumKnown += t.entry.durationMs;
            m_anyKnown = true;
        } else {
            m_contents.totalComplete = false;
        }
        if (qsizetype(m_contents.entries.size()) < kMaxContentsEntries)
            m_contents.entries.push_back(std::move(t.entry));
        else
            ++m_contents.omitted;
    }

    Contents& m_contents;
    const CueAudioLength& m_audioLength;
    QStringList m_files;
    QHash<QString, qint64> m_lengths;
    std::optional<CueTrack> m_open;    // the track whose commands are being read
    std::optional<CueTrack> m_waiting; // a track before it, waiting for its end
    bool m_seenTrack = false;
    qint64 m_sumKnown = 0;
    bool m_anyKnown = false;
};

QString FileNamePart(const QString& name)
{
    // Sheets written elsewhere may name "C:\Music\album.wav": the name alone
    // is looked for beside the sheet, never a path it gives.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

} // namespace

Contents ParseCueSheet(const QByteArray& bytes, const CueAudioLength& audioLength)
{
    Contents contents;
    CueReader reader(contents, audioLength);
    ForEachTextLine(bytes, kMaxLineChars, [&](QString&& line) {
        reader.Line(line);
        return true;
    });
    reader.End();
    return contents;
}

bool ReadCueSheet(const QString& path, Contents& contents, QString& error)
{
    QByteArray bytes;
    bool tooLarge = false;
    if (!IsRegularFile(path, &error))
        return false;
    if (!ReadRegularFile(path, kMaxCueSheetBytes, bytes, &tooLarge)) {
        error = tooLarge ? QStringLiteral("The cue sheet %1 is larger than %2 MB.")
                               .arg(DisplayPath(path))
                               .arg(kMaxCueSheetBytes >> 20)
                         : QStringLiteral("Cannot read the cue sheet %1.").arg(DisplayPath(path));
        return false;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    contents = ParseCueSheet(bytes, [&](const QString& fileName) -> qint64 {
        const QString name = FileNamePart(fileName);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return -1;
        const qint64 ms = MusicFileLength(folder + name);
        if (ms >= 0)
            return ms;
        // The same name with another music extension: album.wav became album.flac.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot <= 0 ? name : name.left(dot);
        for (const QString& ext : MusicFileExtensions()) {
            const QString other = folder + stem + ext;
            if (other != folder + name) {
                const qint64 len = MusicFileLength(other);
                if (len >= 0)
                    return len;
            }
        }
        return -1;
    });
    if (contents.entries.empty() && contents.omitted == 0) {
        error = QStringLiteral("The cue sheet %1 lists no tracks.").arg(DisplayPath(path));
        return false;
    }
    return true;
}
