#include "contents/ContentsText.h"

#include "platform/NativePath.h"

#include <QLocale>

#include <functional>

namespace {

using FieldValue = std::function<bool(QStringView field, QString& value)>;

const QStringList& KnownFields()
{
    static const QStringList fields{
        QStringLiteral("track"),  QStringLiteral("disc"),  QStringLiteral("n"),     QStringLiteral("title"),
        QStringLiteral("artist"), QStringLiteral("album"), QStringLiteral("year"),  QStringLiteral("duration"),
        QStringLiteral("name"),   QStringLiteral("path"),  QStringLiteral("size"),  QStringLiteral("folder"),
        QStringLiteral("total"),  QStringLiteral("count"), QStringLiteral("files"), QStringLiteral("totalsize")};
    return fields;
}

// Expands text from position i until the end or a ']' that closes a section
// (at depth > 0). *empty is set when a field in it came out empty.
QString Expand(QStringView text, qsizetype& i, int depth, const FieldValue& value, bool* empty)
{
    QString out;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            out += text[i + 1];
            i += 2;
        } else if (c == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0) {
                out += text.mid(i);
                i = text.size();
                break;
            }
            const QStringView field = text.mid(i + 1, close - i - 1);
            QString v;
            if (value(field, v)) {
                if (v.isEmpty())
                    *empty = true;
                out += v;
            } else {
                out += text.mid(i, close - i + 1);
            }
            i = close + 1;
        } else if (c == QLatin1Char('[')) {
            ++i;
            bool inner = false;
            // Sections nest only as deep as anyone would write them.
            const QString part = Expand(text, i, std::min(depth + 1, 8), value, &inner);
            if (!inner)
                out += part;
        } else if (c == QLatin1Char(']') && depth > 0) {
            ++i;
            return out;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString Apply(const QString& templ, const FieldValue& value)
{
    // One line each: a line break typed into a template is a blank.
    QString t = templ;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype i = 0;
    bool empty = false;
    QString out = Expand(t, i, 0, value, &empty);
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

QString Number(qint64 n)
{
    return n > 0 ? QString::number(n) : QString();
}

QString LastPart(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString FilesText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

} // namespace

ContentsTemplate DefaultContentsTemplate(ContentsKind kind)
{
    if (kind == ContentsKind::Listing)
        return {QStringLiteral("{name}[  {size}]"), QStringLiteral("{folder}"), QStringLiteral("{files}, {totalsize}")};
    return {QStringLiteral("[{track}. ]{title}[  {duration}]"), QStringLiteral("[{artist} - ]{album}[ ({year})]"),
            QStringLiteral("[Total {total}]")};
}

QString FormatDuration(qint64 ms)
{
    if (ms < 0)
        return {};
    const qint64 s = (ms + 500) / 1000;
    const qint64 h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

QString FormatSize(qint64 bytes)
{
    if (bytes < 0)
        return {};
    if (bytes < 1024)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double v = double(bytes) / 1024;
    int u = 0;
    while (v >= 1023.95 && u < 4) {
        v /= 1024;
        ++u;
    }
    const QLocale c = QLocale::c();
    const QString number = v < 9.95 ? c.toString(v, 'f', 1) : c.toString(qint64(v + 0.5));
    return number + QLatin1Char(' ') + QLatin1String(units[u]);
}

QStringList UnknownContentsFields(const QString& text)
{
    QStringList unknown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (text[i] != QLatin1Char('{'))
            continue;
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0)
            break;
        const QString field = text.mid(i + 1, close - i - 1);
        if (!KnownFields().contains(field) && !unknown.contains(field))
            unknown << field;
        i = close;
    }
    return unknown;
}

QStringList FormatContentsLines(const Contents& contents, const ContentsTemplate& t)
{
    const bool listing = contents.kind == ContentsKind::Listing;
    const qint64 count = qint64(contents.entries.size()) + contents.omitted;
    const FieldValue disc = [&](QStringView f, QString& v) {
        if (f == QLatin1String("artist"))
            v = contents.artist;
        else if (f == QLatin1String("album") || f == QLatin1String("title") || f == QLatin1String("folder"))
            v = contents.title;
        else if (f == QLatin1String("year"))
            v = Number(contents.year);
        else if (f == QLatin1String("total"))
            v = contents.totalComplete ? FormatDuration(contents.totalDurationMs) : QString();
        else if (f == QLatin1String("count"))
            v = QString::number(count);
        else if (f == QLatin1String("files"))
            v = FilesText(listing ? contents.fileCount : count);
        else if (f == QLatin1String("totalsize"))
            v = FormatSize(contents.totalSize);
        else
            return false;
        return true;
    };

    QStringList lines;
    const QString header = Apply(t.header, disc);
    if (!header.isEmpty())
        lines << header;
    const qsizetype shown = std::min<qsizetype>(qsizetype(contents.entries.size()), kMaxContentsEntries);
    for (qsizetype k = 0; k < shown; ++k) {
        const ContentsEntry& e = contents.entries[size_t(k)];
        const FieldValue entry = [&](QStringView f, QString& v) {
            if (f == QLatin1String("track"))
                v = Number(e.track > 0 ? e.track : (listing ? 0 : k + 1));
            else if (f == QLatin1String("disc"))
                v = Number(e.disc);
            else if (f == QLatin1String("n"))
                v = QString::number(k + 1);
            else if (f == QLatin1String("title"))
                v = e.title.isEmpty() && listing ? DisplayPath(LastPart(e.name)) : e.title;
            else if (f == QLatin1String("artist"))
                v = e.artist.isEmpty() ? contents.artist : e.artist;
            else if (f == QLatin1String("album"))
                v = e.album.isEmpty() ? contents.title : e.album;
            else if (f == QLatin1String("year"))
                v = Number(e.year > 0 ? e.year : contents.year);
            else if (f == QLatin1String("duration"))
                v = FormatDuration(e.durationMs);
            else if (f == QLatin1String("name"))
                v = CleanContentsField(DisplayPath(LastPart(e.name))) + (e.folder ? QStringLiteral("/") : QString());
            else if (f == QLatin1String("path"))
                v = CleanContentsField(DisplayPath(e.name)) + (e.folder ? QStringLiteral("/") : QString());
            else if (f == QLatin1String("size"))
                v = FormatSize(e.size);
            else
                return disc(f, v);
            return true;
        };
        QString line = Apply(t.line, entry);
        if (listing && e.depth > 0)
            line.prepend(QString(2 * std::min(e.depth, 8), QLatin1Char(' ')));
        lines << line;
    }
    const qint64 more = qint64(contents.entries.size()) - shown + contents.omitted;
    if (more > 0)
        lines << QStringLiteral("... and %1 more").arg(more);
    const QString footer = Apply(t.footer, disc);
    if (!footer.isEmpty())
        lines << footer;
    return lines;
}

QString FormatContents(const Contents& contents, const ContentsTemplate& t)
{
    return FormatContentsLines(contents, t).join(QStringLiteral("\r\n"));
}
