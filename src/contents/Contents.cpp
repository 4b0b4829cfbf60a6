#include "contents/Contents.h"

#include "platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

void AddContentsMessage(Contents& contents, const QString& message)
{
    if (contents.messages.size() < kMaxContentsMessages)
        contents.messages << message;
    else
        ++contents.messagesOmitted;
}

QString CleanContentsField(const QString& text)
{
    QString out;
    const qsizetype n = std::min<qsizetype>(text.size(), kMaxContentsField + 1);
    out.reserve(n);
    for (qsizetype i = 0; i < text.size() && out.size() <= kMaxContentsField; ++i) {
        const QChar c = text[i];
        // Tabs, line breaks and other controls become one space each.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    if (out.size() > kMaxContentsField) {
        out.truncate(kMaxContentsField - 1);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out += QChar(0x2026);
    }
    return out.trimmed();
}

bool IsRegularFile(const QString& path, QString* error)
{
    struct stat st { };
    if (::stat(NativePath(path).constData(), &st) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(DisplayPath(path), ErrnoText(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1: not a regular file").arg(DisplayPath(path));
        return false;
    }
    return true;
}

QString UntitledTrack(qint64 number)
{
    return QStringLiteral("Track %1").arg(number);
}
