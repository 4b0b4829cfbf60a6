#include "contents/TextLines.h"

#include "platform/WinTypes.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool IsValidUtf8(const char* data, qsizetype size)
{
    // Decoded in chunks, each ending before a sequence's first byte, so that
    // no more than one chunk of text is ever held. Invalid bytes decode as
    // U+FFFD: more of those than the input spells out means invalid input.
    constexpr qsizetype kChunk = 1 << 20;
    const QByteArrayView spelled("\xEF\xBF\xBD");
    for (qsizetype at = 0; at < size;) {
        qsizetype end = std::min(at + kChunk, size);
        for (int back = 0; back < 3 && end < size && end > at + 1 && (uchar(data[end]) & 0xC0) == 0x80; ++back)
            --end;
        const QByteArrayView chunk(data + at, end - at);
        const QString text = QString::fromUtf8(chunk);
        if (text.count(QChar::ReplacementCharacter) != chunk.count(spelled))
            return false;
        at = end;
    }
    return true;
}

} // namespace

TextEncoding DetectTextEncoding(const QByteArray& bytes, qsizetype* textStart)
{
    qsizetype start = 0;
    TextEncoding encoding;
    if (bytes.startsWith("\xFF\xFE")) {
        start = 2;
        encoding = TextEncoding::Utf16LE;
    } else if (bytes.startsWith("\xFE\xFF")) {
        start = 2;
        encoding = TextEncoding::Utf16BE;
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            start = 3;
        encoding =
            IsValidUtf8(bytes.constData() + start, bytes.size() - start) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    }
    if (textStart)
        *textStart = start;
    return encoding;
}

void ForEachTextLine(const QByteArray& bytes, qsizetype maxLineChars, const std::function<bool(QString&&)>& line)
{
    qsizetype start = 0;
    const TextEncoding encoding = DetectTextEncoding(bytes, &start);
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        QStringDecoder decoder(encoding == TextEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(QByteArrayView(bytes.constData() + start, bytes.size() - start));
        const qsizetype n = text.size();
        for (qsizetype i = 0; i <= n;) {
            qsizetype end = i;
            while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
                ++end;
            if (end == n && i == n)
                return;
            if (!line(text.mid(i, std::min(end - i, maxLineChars))))
                return;
            i = end + (end + 1 < n && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n') ? 2 : 1);
        }
        return;
    }
    const char* data = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = start; i < n;) {
        qsizetype end = i;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        const qsizetype len = std::min(end - i, maxLineChars);
        QString text = encoding == TextEncoding::Utf8 ? QString::fromUtf8(data + i, len) : FromCp1252(data + i, len);
        if (!line(std::move(text)))
            return;
        i = end + (end + 1 < n && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    }
}
