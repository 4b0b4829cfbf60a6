#pragma once
// Plain value types shared by the whole program: colours as 0x00BBGGRR words,
// the 60-byte font record kept in .slx files, and the drawing constants the
// document stores as numbers.
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(std::uint8_t(r)) | (COLORREF(std::uint8_t(g)) << 8) | (COLORREF(std::uint8_t(b)) << 16);
}
// "No colour": matches no 0x00BBGGRR word.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr int GetRValue(COLORREF c)
{
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}
// QColor belongs to QtGui. The document tools link QtCore alone (so that they
// start fast) and find no QtGui headers: they get the plain values only.
#if __has_include(<QColor>)
#include <QColor>
inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
#endif

// Pen styles (m_nLineStyle).
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
// Hatch styles (m_nHatchStyle).
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// Text format flags (m_nTextAlign).
enum : unsigned { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2 };
// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Mapping modes.
enum : int { MM_TEXT = 1, MM_LOMETRIC = 2 };
// Font weights.
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };

// The font record exactly as stored: 5 x 32-bit, 8 x 8-bit, 32-byte face name.
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};

    static constexpr int kSize = 60;

    // The face name up to its terminator (Windows-1252 bytes decoded).
    QString FaceName() const;
    // Writes the name and its terminator; the bytes after the terminator stay as they were.
    // Names longer than 31 bytes are cut.
    void SetFaceName(const QString& name);

    // Little-endian 60-byte image, as in the file.
    std::array<std::uint8_t, kSize> ToBytes() const;
    static LOGFONT FromBytes(const std::uint8_t* bytes);

    bool operator==(const LOGFONT& o) const { return ToBytes() == o.ToBytes(); }
};
static_assert(sizeof(LOGFONT) == LOGFONT::kSize, "LOGFONT must stay 60 bytes");

// A family name without the foundry a font database adds in brackets when two
// foundries make the same family ("Nimbus Sans [URW ]" -> "Nimbus Sans"). Such a
// name belongs to one machine's font list, so it is never stored in a label.
QString PlainFamilyName(const QString& family);

// Windows-1252 <-> Unicode. FromCp1252 never fails; ToCp1252 returns false when a
// character has no Windows-1252 byte (those are written as '?').
QString FromCp1252(const char* data, qsizetype len);
bool ToCp1252(const QString& s, QByteArray& out);

// Dialog results.
enum : int { IDOK = 1, IDCANCEL = 2 };
