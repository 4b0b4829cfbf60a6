#include "sheet/CsvReader.h"

#include <QIODevice>
#include <QStringDecoder>

namespace {
constexpr qint64 kBlock = 64 * 1024;

// Windows-1252's bytes 0x80-0x9F; the five it leaves undefined stay C1 controls.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Whether the rest of `in` is UTF-8, read in blocks; `in` is left where it was.
bool RestIsUtf8(QIODevice& in)
{
    const qint64 start = in.pos();
    QByteArray carry; // an incomplete sequence at a block's end
    bool valid = true;
    for (;;) {
        QByteArray block = carry + in.read(kBlock);
        if (block.size() == carry.size())
            break;
        // Hold back a sequence that the next block may complete.
        qsizetype cut = block.size();
        for (qsizetype k = 1; k <= 3 && k <= block.size(); ++k) {
            const auto b = static_cast<unsigned char>(block[block.size() - k]);
            if ((b & 0xC0) != 0x80) {
                if (b >= 0xC0)
                    cut = block.size() - k;
                break;
            }
        }
        carry = block.mid(cut);
        if (!IsValidUtf8(block.constData(), cut)) {
            valid = false;
            break;
        }
    }
    if (valid && !carry.isEmpty())
        valid = IsValidUtf8(carry.constData(), carry.size());
    in.seek(start);
    return valid;
}

} // namespace

bool IsValidUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false; // stray continuation byte, overlong lead or beyond U+10FFFF
        }
        if (size - i <= n)
            return false;
        for (int k = 1; k <= n; ++k) {
            const unsigned cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

CsvReader::CsvReader(QIODevice& in, CsvLimits limits) : m_in(in), m_limits(limits)
{
}

bool CsvReader::Fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buf.size();
    m_buf.resize(old + kBlock);
    const qint64 got = m_in.read(m_buf.data() + old, kBlock);
    if (got <= 0) {
        m_buf.resize(old);
        m_eof = true;
        return false;
    }
    m_buf.resize(old + got);
    return true;
}

int CsvReader::Peek()
{
    if (m_pos >= m_buf.size() && !Fill())
        return -1;
    return static_cast<unsigned char>(m_buf[m_pos]);
}

CsvReader::Status CsvReader::Fail(const QString& message)
{
    m_error = QStringLiteral("line %1: %2").arg(m_recordLine).arg(message);
    m_final = Status::Error;
    m_buf.clear();
    m_pos = 0;
    return Status::Error;
}

bool CsvReader::EndField(QStringList& fields, QByteArray& field)
{
    if (!m_windows1252 && !IsValidUtf8(field.constData(), field.size()))
        m_windows1252 = true; // input that can't seek: from here on
    if (fields.size() >= m_limits.maxFields) {
        Fail(QStringLiteral("more than %1 fields in one record").arg(m_limits.maxFields));
        return false;
    }
    if (m_windows1252) {
        fields.append(FromWindows1252(field));
        field.clear();
        return true;
    }
    // A U+FEFF at the start of a field is text, not a byte order mark: only the
    // one at the start of the input is dropped (in Next).
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    fields.append(decode(field));
    field.clear();
    return true;
}

char CsvReader::FindSeparator()
{
    // Looks no further than a record may be long; the bytes stay in m_buf.
    int comma = 0, semicolon = 0, tab = 0;
    bool inQuotes = false;
    for (qsizetype i = 0; i < m_limits.maxRecordBytes; ++i) {
        if (m_pos + i >= m_buf.size() && !Fill())
            break;
        const char c = m_buf[m_pos + i];
        if (c == '"')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == '\n' || c == '\r')
            break;
        else if (c == ',')
            ++comma;
        else if (c == ';')
            ++semicolon;
        else if (c == '\t')
            ++tab;
    }
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

CsvReader::Status CsvReader::Next(QStringList& fields)
{
    fields.clear();
    if (m_final != Status::Record)
        return m_final;
    if (!m_started) {
        m_started = true;
        if (!m_in.isSequential())
            m_windows1252 = !RestIsUtf8(m_in);
        // A byte order mark is not part of the first field.
        if (Peek() == 0xEF) {
            while (m_buf.size() - m_pos < 3 && Fill()) {
            }
            if (m_buf.mid(m_pos, 3) == QByteArray("\xEF\xBB\xBF"))
                m_pos += 3;
        }
    }

    for (;;) {
        // Skip wholly empty lines.
        int c = Peek();
        while (c == '\n' || c == '\r') {
            ++m_pos;
            if (c == '\n')
                ++m_line;
            else if (Peek() != '\n')
                ++m_line; // a lone CR ends a line too
            c = Peek();
        }
        if (c < 0) {
            m_final = Status::End;
            return Status::End;
        }
        break;
    }

    m_recordLine = m_line;
    m_recordBytes = 0;
    if (!m_separator)
        m_separator = FindSeparator();
    QByteArray field;
    bool inQuotes = false;   // inside the quotes of a quoted field
    bool afterQuote = false; // the closing quote of the field has been read
    for (;;) {
        const int c = Peek();
        if (c < 0) {
            if (inQuotes)
                return Fail(QStringLiteral("a quoted field has no closing quote"));
            if (!EndField(fields, field))
                return Status::Error;
            return Status::Record;
        }
        ++m_pos;
        if (++m_recordBytes > m_limits.maxRecordBytes) {
            if (inQuotes)
                return Fail(
                    QStringLiteral("a quoted field has no closing quote within %1 bytes").arg(m_limits.maxRecordBytes));
            return Fail(QStringLiteral("a record longer than %1 bytes").arg(m_limits.maxRecordBytes));
        }
        if (inQuotes) {
            if (c == '"') {
                if (Peek() == '"') {
                    ++m_pos;
                    ++m_recordBytes;
                    field.append('"');
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                if (c == '\n')
                    ++m_line;
                field.append(char(c));
            }
        } else if (c == m_separator) {
            if (!EndField(fields, field))
                return Status::Error;
            afterQuote = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && Peek() == '\n')
                ++m_pos;
            if (!EndField(fields, field))
                return Status::Error;
            ++m_line;
            return Status::Record;
        } else if (afterQuote) {
            return Fail(QStringLiteral("text after the closing quote of field %1").arg(fields.size() + 1));
        } else if (c == '"') {
            if (!field.isEmpty())
                return Fail(
                    QStringLiteral("a quote inside unquoted field %1 (quote the whole field and double the quote)")
                        .arg(fields.size() + 1));
            inQuotes = true;
        } else {
            field.append(char(c));
        }
        if (field.size() > m_limits.maxFieldBytes)
            return Fail(QStringLiteral("field %1 is longer than %2 bytes%3")
                            .arg(fields.size() + 1)
                            .arg(m_limits.maxFieldBytes)
                            .arg(inQuotes ? QStringLiteral(" (is its closing quote missing?)") : QString()));
    }
}
