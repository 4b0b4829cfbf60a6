#include "platform/WinTypes.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QtEndian>

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes (kept as C1 controls).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void PutLE32(std::uint8_t* p, std::int32_t v)
{
    qToLittleEndian<qint32>(v, p);
}
std::int32_t GetLE32(const std::uint8_t* p)
{
    return qFromLittleEndian<qint32>(p);
}
} // namespace

QString FromCp1252(const char* data, qsizetype len)
{
    QString s;
    s.reserve(len);
    for (qsizetype i = 0; i < len; ++i) {
        const auto b = std::uint8_t(data[i]);
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            s.append(QChar(kCp1252High[b - 0x80]));
        else
            s.append(QChar(char16_t(b)));
    }
    return s;
}

bool ToCp1252(const QString& s, QByteArray& out)
{
    out.clear();
    out.reserve(s.size());
    bool ok = true;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == u && u != 0) {
                found = i;
                break;
            }
        }
        if (found < 0 && u >= 0x80 && u <= 0x9F && kCp1252High[u - 0x80] == 0)
            found = u - 0x80; // unassigned bytes round-trip as themselves
        if (found >= 0) {
            out.append(char(0x80 + found));
        } else {
            out.append('?');
            ok = false;
        }
    }
    return ok;
}

QString LOGFONT::FaceName() const
{
    qsizetype n = 0;
    while (n < qsizetype(sizeof lfFaceName) && lfFaceName[n] != 0)
        ++n;
    return FromCp1252(lfFaceName, n);
}

void LOGFONT::SetFaceName(const QString& name)
{
    QByteArray bytes;
    ToCp1252(name, bytes);
    const qsizetype n = std::min<qsizetype>(bytes.size(), sizeof lfFaceName - 1);
    std::memcpy(lfFaceName, bytes.constData(), size_t(n));
    lfFaceName[n] = 0;
}

QString PlainFamilyName(const QString& family)
{
    // Every trailing group, so that the plain name of a plain name is itself: a
    // label read, saved and read again keeps the same bytes.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]\\s*$"));
    QString plain = family;
    for (;;) {
        QString shorter = plain;
        shorter.remove(foundry);
        if (shorter.isEmpty() || shorter == plain)
            return plain;
        plain = shorter;
    }
}

std::array<std::uint8_t, LOGFONT::kSize> LOGFONT::ToBytes() const
{
    std::array<std::uint8_t, kSize> b{};
    PutLE32(&b[0], lfHeight);
    PutLE32(&b[4], lfWidth);
    PutLE32(&b[8], lfEscapement);
    PutLE32(&b[12], lfOrientation);
    PutLE32(&b[16], lfWeight);
    b[20] = lfItalic;
    b[21] = lfUnderline;
    b[22] = lfStrikeOut;
    b[23] = lfCharSet;
    b[24] = lfOutPrecision;
    b[25] = lfClipPrecision;
    b[26] = lfQuality;
    b[27] = lfPitchAndFamily;
    std::memcpy(&b[28], lfFaceName, sizeof lfFaceName);
    return b;
}

LOGFONT LOGFONT::FromBytes(const std::uint8_t* p)
{
    LOGFONT f;
    f.lfHeight = GetLE32(p);
    f.lfWidth = GetLE32(p + 4);
    f.lfEscapement = GetLE32(p + 8);
    f.lfOrientation = GetLE32(p + 12);
    f.lfWeight = GetLE32(p + 16);
    f.lfItalic = p[20];
    f.lfUnderline = p[21];
    f.lfStrikeOut = p[22];
    f.lfCharSet = p[23];
    f.lfOutPrecision = p[24];
    f.lfClipPrecision = p[25];
    f.lfQuality = p[26];
    f.lfPitchAndFamily = p[27];
    std::memcpy(f.lfFaceName, p + 28, sizeof f.lfFaceName);
    return f;
}
