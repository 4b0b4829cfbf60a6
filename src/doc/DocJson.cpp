#include "doc/DocJson.h"

#include "doc/SleevixDoc.h"
#include "platform/ParseText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QString JsonString(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const char16_t u = ch.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); continue;
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        bool escape = u < 0x20 || u == 0x7F;
        // A lone surrogate has no UTF-8 form; escaping it keeps it intact.
        if (ch.isHighSurrogate())
            escape = !(i + 1 < s.size() && s[i + 1].isLowSurrogate());
        else if (ch.isLowSurrogate())
            escape = !(i > 0 && s[i - 1].isHighSurrogate());
        if (escape)
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    out += QLatin1Char('"');
    return out;
}

QString JsonDouble(double d)
{
    // JSON has no NaN or infinity; a damaged file may hold them.
    if (!std::isfinite(d))
        return QStringLiteral("null");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString ColorText(COLORREF c)
{
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(c), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString TextForDisplay(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

// "\n" (typed as two characters) and real line feeds become CR LF; "\\" is one
// backslash; any other backslash stays as typed.
QString TextFromCommandLine(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value[i];
        if (ch == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == QLatin1Char('n')) {
                out += QLatin1String("\r\n");
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        if (ch == QLatin1Char('\n') && !(i > 0 && value[i - 1] == QLatin1Char('\r'))) {
            out += QLatin1String("\r\n");
            continue;
        }
        out += ch;
    }
    return out;
}

bool ParseInt(const QString& s, std::int64_t lo, std::int64_t hi, std::int64_t& v)
{
    qint64 n = 0;
    if (!ParseDecimal(s, lo, hi, n))
        return false;
    v = n;
    return true;
}

bool ParseBool(const QString& s, bool& v)
{
    const QString t = s.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        v = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        v = false;
        return true;
    }
    return false;
}

enum class Kind { Int32, UInt32, Byte, FontFlag, Color, Bool, Double, Text, Path, FaceName, Size };

struct Field {
    const char* key;
    Kind kind;
    // Exactly one of these is used, according to kind.
    std::int32_t CSleevixDoc::*i32 = nullptr;
    std::uint32_t CSleevixDoc::*u32 = nullptr;
    std::int32_t LOGFONT::*fontI32 = nullptr;
    std::uint8_t LOGFONT::*fontU8 = nullptr;
};

Field IntField(const char* key, std::int32_t CSleevixDoc::*m) { return {key, Kind::Int32, m}; }
Field BoolField(const char* key, std::int32_t CSleevixDoc::*m) { return {key, Kind::Bool, m}; }
Field ColorField(const char* key, std::uint32_t CSleevixDoc::*m) { return {key, Kind::Color, nullptr, m}; }
Field FontInt(const char* key, std::int32_t LOGFONT::*m) { return {key, Kind::Int32, nullptr, nullptr, m}; }
Field FontByte(const char* key, std::uint8_t LOGFONT::*m, Kind kind = Kind::Byte)
{
    return {key, kind, nullptr, nullptr, nullptr, m};
}

// File order; the font's members follow the record's layout.
const std::vector<Field>& Fields()
{
    static const std::vector<Field> fields = {
        {"picturePath", Kind::Path},
        IntField("lineStyle", &CSleevixDoc::m_nLineStyle),
        IntField("lineCount", &CSleevixDoc::m_nLineCount),
        {"textAlign", Kind::UInt32, nullptr, &CSleevixDoc::m_nTextAlign},
        FontInt("font.height", &LOGFONT::lfHeight),
        FontInt("font.width", &LOGFONT::lfWidth),
        FontInt("font.escapement", &LOGFONT::lfEscapement),
        FontInt("font.orientation", &LOGFONT::lfOrientation),
        FontInt("font.weight", &LOGFONT::lfWeight),
        FontByte("font.italic", &LOGFONT::lfItalic, Kind::FontFlag),
        FontByte("font.underline", &LOGFONT::lfUnderline, Kind::FontFlag),
        FontByte("font.strikeOut", &LOGFONT::lfStrikeOut, Kind::FontFlag),
        FontByte("font.charSet", &LOGFONT::lfCharSet),
        FontByte("font.outPrecision", &LOGFONT::lfOutPrecision),
        FontByte("font.clipPrecision", &LOGFONT::lfClipPrecision),
        FontByte("font.quality", &LOGFONT::lfQuality),
        FontByte("font.pitchAndFamily", &LOGFONT::lfPitchAndFamily),
        {"font.faceName", Kind::FaceName},
        ColorField("textColor", &CSleevixDoc::m_crText),
        {"text", Kind::Text},
        IntField("printerDpiX", &CSleevixDoc::m_nPrinterDpiX),
        IntField("printerDpiY", &CSleevixDoc::m_nPrinterDpiY),
        {"zoom", Kind::Double},
        ColorField("frameColor", &CSleevixDoc::m_crFrame),
        ColorField("fillColor", &CSleevixDoc::m_crFill),
        ColorField("innerColor", &CSleevixDoc::m_crInner),
        BoolField("solidFill", &CSleevixDoc::m_bSolidFill),
        IntField("labelType", &CSleevixDoc::m_nLabelType),
        IntField("hatchStyle", &CSleevixDoc::m_nHatchStyle),
        IntField("imageMode", &CSleevixDoc::m_nImageMode),
        IntField("shadowOffset", &CSleevixDoc::m_nShadowOffset),
        IntField("frameWidth", &CSleevixDoc::m_nFrameWidth),
        BoolField("roundFrame", &CSleevixDoc::m_bRoundFrame),
        {"labelWidth", Kind::Size, &CSleevixDoc::m_nLabelWidth},
        {"labelHeight", Kind::Size, &CSleevixDoc::m_nLabelHeight},
    };
    return fields;
}

QString ValueText(const CSleevixDoc& doc, const Field& f)
{
    switch (f.kind) {
    case Kind::Int32:
        return QString::number(f.i32 ? doc.*f.i32 : doc.m_logFont.*f.fontI32);
    case Kind::UInt32:
        return QString::number(doc.*f.u32);
    case Kind::Byte:
    case Kind::FontFlag:
        return QString::number(doc.m_logFont.*f.fontU8);
    case Kind::Color:
        return JsonString(ColorText(doc.*f.u32));
    case Kind::Bool:
        return doc.*f.i32 ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Double:
        return JsonDouble(doc.m_dZoom);
    case Kind::Text:
        return JsonString(TextForDisplay(doc.m_strText));
    case Kind::Path:
        return JsonString(doc.m_picture.GetPath());
    case Kind::FaceName:
        return JsonString(doc.m_logFont.FaceName());
    case Kind::Size: {
        std::int32_t w = 0, h = 0;
        doc.GetAppliedLabelSize(w, h);
        return QString::number(f.i32 == &CSleevixDoc::m_nLabelWidth ? w : h);
    }
    }
    return QString();
}

} // namespace

QString DocToJson(const CSleevixDoc& doc)
{
    QStringList top;
    QStringList font;
    qsizetype fontAt = -1;
    for (const Field& f : Fields()) {
        const QString key = QString::fromLatin1(f.key);
        if (key.startsWith(QLatin1String("font."))) {
            if (fontAt < 0) {
                fontAt = top.size();
                top << QString();
            }
            font << QLatin1String("    ") + JsonString(key.mid(5)) + QLatin1String(": ") + ValueText(doc, f);
        } else {
            top << QLatin1String("  ") + JsonString(key) + QLatin1String(": ") + ValueText(doc, f);
        }
    }
    top[fontAt] = QLatin1String("  \"font\": {\n") + font.join(QLatin1String(",\n")) + QLatin1String("\n  }");
    return QLatin1String("{\n") + top.join(QLatin1String(",\n")) + QLatin1String("\n}\n");
}

QStringList DocFieldKeys()
{
    QStringList keys;
    for (const Field& f : Fields())
        keys << QString::fromLatin1(f.key);
    return keys;
}

bool SetDocField(CSleevixDoc& doc, const QString& key, const QString& value, QString* error)
{
    const Field* field = nullptr;
    for (const Field& f : Fields()) {
        if (key == QLatin1String(f.key)) {
            field = &f;
            break;
        }
    }
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!field)
        return fail(QStringLiteral("unknown key \"%1\"").arg(key));
    auto bad = [&](const QString& expected) {
        return fail(QStringLiteral("bad value \"%1\" for %2: expected %3").arg(value, key, expected));
    };

    std::int64_t n = 0;
    switch (field->kind) {
    case Kind::Int32:
        if (!ParseInt(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), n))
            return bad(QStringLiteral("a 32-bit integer"));
        if (field->i32)
            doc.*field->i32 = std::int32_t(n);
        else
            doc.m_logFont.*field->fontI32 = std::int32_t(n);
        if (field->i32 == &CSleevixDoc::m_nLabelType) {
            // Choosing a type gives the label its preset size, as the Label page does.
            doc.m_bCustomSizeFromFile = false;
            std::int32_t w = 0, h = 0;
            if (doc.GetAppliedLabelSize(w, h)) {
                doc.m_nLabelWidth = w;
                doc.m_nLabelHeight = h;
            }
        }
        return true;
    case Kind::UInt32:
        if (!ParseInt(value, 0, std::numeric_limits<std::uint32_t>::max(), n))
            return bad(QStringLiteral("an unsigned 32-bit integer"));
        doc.*field->u32 = std::uint32_t(n);
        return true;
    case Kind::FontFlag: {
        bool b = false;
        if (ParseBool(value, b)) {
            doc.m_logFont.*field->fontU8 = b ? 1 : 0;
            return true;
        }
        [[fallthrough]];
    }
    case Kind::Byte:
        if (!ParseInt(value, 0, 255, n))
            return bad(QStringLiteral("an integer from 0 to 255"));
        doc.m_logFont.*field->fontU8 = std::uint8_t(n);
        return true;
    case Kind::Color: {
        COLORREF c = 0;
        if (!ParseHexColor(value, c))
            return bad(QStringLiteral("a colour as #RRGGBB"));
        doc.*field->u32 = c;
        return true;
    }
    case Kind::Bool: {
        bool b = false;
        if (!ParseBool(value, b))
            return bad(QStringLiteral("true, false, 1 or 0"));
        doc.*field->i32 = b ? 1 : 0;
        return true;
    }
    case Kind::Double: {
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return bad(QStringLiteral("a number"));
        doc.m_dZoom = d;
        return true;
    }
    case Kind::Text:
        doc.m_strText = TextFromCommandLine(value);
        return true;
    case Kind::Path:
        // A load attempt is what records a picture's path; a missing file is kept
        // by path like any other.
        doc.m_picture.Load(value);
        return true;
    case Kind::FaceName: {
        QByteArray bytes;
        if (!ToCp1252(value, bytes))
            return bad(QStringLiteral("a name in Windows-1252 characters"));
        if (bytes.size() > 31 || bytes.contains('\0'))
            return bad(QStringLiteral("a name of at most 31 characters"));
        doc.m_logFont.SetFaceName(value);
        return true;
    }
    case Kind::Size:
        if (!ParseInt(value, 1, std::numeric_limits<std::int32_t>::max(), n))
            return bad(QStringLiteral("a positive size in tenths of a millimetre"));
        doc.*field->i32 = std::int32_t(n);
        doc.m_bCustomSizeFromFile = true;
        return true;
    }
    return fail(QStringLiteral("unknown key \"%1\"").arg(key));
}
