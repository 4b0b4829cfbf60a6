#include "doc/DocJson.h"

#include "doc/LabelTypes.h"
#include "platform/ParseText.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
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
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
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

// The font's members, in the record's layout, as "font.<name>" keys.
enum class FontKind { Int32, Byte, Flag, FaceName };
struct FontField {
    const char* key;
    FontKind kind;
    std::int32_t LOGFONT::*i32 = nullptr;
    std::uint8_t LOGFONT::*u8 = nullptr;
};

const FontField kFontFields[] = {
    {"font.height", FontKind::Int32, &LOGFONT::lfHeight},
    {"font.width", FontKind::Int32, &LOGFONT::lfWidth},
    {"font.escapement", FontKind::Int32, &LOGFONT::lfEscapement},
    {"font.orientation", FontKind::Int32, &LOGFONT::lfOrientation},
    {"font.weight", FontKind::Int32, &LOGFONT::lfWeight},
    {"font.italic", FontKind::Flag, nullptr, &LOGFONT::lfItalic},
    {"font.underline", FontKind::Flag, nullptr, &LOGFONT::lfUnderline},
    {"font.strikeOut", FontKind::Flag, nullptr, &LOGFONT::lfStrikeOut},
    {"font.charSet", FontKind::Byte, nullptr, &LOGFONT::lfCharSet},
    {"font.outPrecision", FontKind::Byte, nullptr, &LOGFONT::lfOutPrecision},
    {"font.clipPrecision", FontKind::Byte, nullptr, &LOGFONT::lfClipPrecision},
    {"font.quality", FontKind::Byte, nullptr, &LOGFONT::lfQuality},
    {"font.pitchAndFamily", FontKind::Byte, nullptr, &LOGFONT::lfPitchAndFamily},
    {"font.faceName", FontKind::FaceName},
};

// After the stored fields: the label size as the program applies it after opening.
const char* const kLabelWidthKey = "labelWidth";
const char* const kLabelHeightKey = "labelHeight";

// Then the disc's values, kept with every label and used by a disc.
struct DiscKey {
    const char* key;
    std::variant<std::int32_t CLabelData::*, QString CLabelData::*> member;
};
const DiscKey kDiscKeys[] = {
    {"discDiameter", &CLabelData::m_nDiscDiameter},     {"holeDiameter", &CLabelData::m_nHoleDiameter},
    {"edgeTextTop", &CLabelData::m_strEdgeTextTop},     {"edgeTextBottom", &CLabelData::m_strEdgeTextBottom},
    {"edgeTextHeight", &CLabelData::m_nEdgeTextHeight},
};

QString DiscValueText(const CLabelData& doc, const DiscKey& k)
{
    if (const auto* text = std::get_if<QString CLabelData::*>(&k.member))
        return JsonString(doc.**text);
    return QString::number(doc.*std::get<std::int32_t CLabelData::*>(k.member));
}

bool SetDiscField(CLabelData& doc, const DiscKey& k, const QString& value,
                  const std::function<bool(const QString&)>& bad)
{
    if (const auto* text = std::get_if<QString CLabelData::*>(&k.member)) {
        // One line along the rim.
        doc.** text = TextFromCommandLine(value).replace(QLatin1String("\r\n"), QLatin1String(" "));
        return true;
    }
    const auto member = std::get<std::int32_t CLabelData::*>(k.member);
    std::int64_t lo = kMinEdgeTextHeight, hi = kMaxEdgeTextHeight;
    if (member == &CLabelData::m_nDiscDiameter) {
        lo = std::max(kMinDiscDiameter, doc.m_nHoleDiameter + kMinDiscRing);
        hi = kMaxDiscDiameter;
    } else if (member == &CLabelData::m_nHoleDiameter) {
        lo = 0;
        hi = doc.m_nDiscDiameter - kMinDiscRing;
    }
    std::int64_t n = 0;
    if (!ParseInt(value, lo, hi, n))
        return bad(QStringLiteral("tenths of a millimetre from %1 to %2").arg(lo).arg(hi));
    doc.*member = std::int32_t(n);
    if (IsDiscLabel(doc))
        AppliedLabelSize(doc, doc.m_nLabelWidth, doc.m_nLabelHeight);
    return true;
}

QString FontValueText(const LOGFONT& font, const FontField& f)
{
    switch (f.kind) {
    case FontKind::Int32:
        return QString::number(font.*f.i32);
    case FontKind::Byte:
    case FontKind::Flag:
        return QString::number(font.*f.u8);
    case FontKind::FaceName:
        return JsonString(font.FaceName());
    }
    return QString();
}

QString ValueText(const CLabelData& doc, const LabelField& f)
{
    return std::visit(
        [&](auto member) -> QString {
            const auto& v = doc.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, CPicture>) {
                return JsonString(v.GetPath());
            } else if constexpr (std::is_same_v<T, QString>) {
                return JsonString(TextForDisplay(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return JsonDouble(v);
            } else if constexpr (std::is_same_v<T, LOGFONT>) {
                QStringList members;
                for (const FontField& ff : kFontFields)
                    members << QLatin1String("    ") + JsonString(QString::fromLatin1(ff.key + 5)) +
                                   QLatin1String(": ") + FontValueText(v, ff);
                return QLatin1String("{\n") + members.join(QLatin1String(",\n")) + QLatin1String("\n  }");
            } else {
                if (f.kind == LabelFieldKind::Color)
                    return JsonString(ColorText(v));
                if (f.kind == LabelFieldKind::Bool)
                    return v ? QStringLiteral("true") : QStringLiteral("false");
                return QString::number(v);
            }
        },
        f.member);
}

bool SetFontField(LOGFONT& font, const FontField& f, const QString& value,
                  const std::function<bool(const QString&)>& bad)
{
    std::int64_t n = 0;
    switch (f.kind) {
    case FontKind::Int32:
        if (!ParseInt(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), n))
            return bad(QStringLiteral("a 32-bit integer"));
        font.*f.i32 = std::int32_t(n);
        return true;
    case FontKind::Flag: {
        bool b = false;
        if (ParseBool(value, b)) {
            font.*f.u8 = b ? 1 : 0;
            return true;
        }
        [[fallthrough]];
    }
    case FontKind::Byte:
        if (!ParseInt(value, 0, 255, n))
            return bad(QStringLiteral("an integer from 0 to 255"));
        font.*f.u8 = std::uint8_t(n);
        return true;
    case FontKind::FaceName: {
        QByteArray bytes;
        if (!ToCp1252(value, bytes))
            return bad(QStringLiteral("a name in Windows-1252 characters"));
        if (bytes.size() > 31 || bytes.contains('\0'))
            return bad(QStringLiteral("a name of at most 31 characters"));
        font.SetFaceName(PlainFamilyName(value));
        return true;
    }
    }
    return false;
}

bool SetStoredField(CLabelData& doc, const LabelField& f, const QString& value,
                    const std::function<bool(const QString&)>& bad)
{
    return std::visit(
        [&](auto member) -> bool {
            auto& v = doc.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, CPicture>) {
                // The file stores the path only, so the picture is not read here (a
                // missing file is kept by path like any other); whoever draws the
                // label loads it.
                v = CPicture(value);
            } else if constexpr (std::is_same_v<T, QString>) {
                v = TextFromCommandLine(value);
            } else if constexpr (std::is_same_v<T, double>) {
                double d = 0;
                if (!ParseReal(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), d))
                    return bad(QStringLiteral("a number"));
                v = d;
            } else if constexpr (std::is_same_v<T, LOGFONT>) {
                return false; // set member by member
            } else if (f.kind == LabelFieldKind::Color) {
                COLORREF c = 0;
                if (!ParseHexColor(value, c))
                    return bad(QStringLiteral("a colour as #RRGGBB"));
                v = c;
            } else if (f.kind == LabelFieldKind::Bool) {
                bool b = false;
                if (!ParseBool(value, b))
                    return bad(QStringLiteral("true, false, 1 or 0"));
                v = b ? 1 : 0;
            } else if constexpr (std::is_same_v<T, std::uint32_t>) {
                std::int64_t n = 0;
                if (!ParseInt(value, 0, std::numeric_limits<std::uint32_t>::max(), n))
                    return bad(QStringLiteral("an unsigned 32-bit integer"));
                v = std::uint32_t(n);
            } else {
                std::int64_t n = 0;
                if (!ParseInt(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                              n))
                    return bad(QStringLiteral("a 32-bit integer"));
                v = std::int32_t(n);
            }
            return true;
        },
        f.member);
}

} // namespace

QString DocToJson(const CLabelData& doc)
{
    QStringList top;
    for (const LabelField& f : kStoredLabelFields)
        top << QLatin1String("  ") + JsonString(QString::fromLatin1(f.key)) + QLatin1String(": ") + ValueText(doc, f);
    std::int32_t w = 0, h = 0;
    AppliedLabelSize(doc, w, h);
    top << QLatin1String("  ") + JsonString(QString::fromLatin1(kLabelWidthKey)) + QLatin1String(": ") +
               QString::number(w);
    top << QLatin1String("  ") + JsonString(QString::fromLatin1(kLabelHeightKey)) + QLatin1String(": ") +
               QString::number(h);
    for (const DiscKey& k : kDiscKeys)
        top << QLatin1String("  ") + JsonString(QString::fromLatin1(k.key)) + QLatin1String(": ") +
                   DiscValueText(doc, k);
    return QLatin1String("{\n") + top.join(QLatin1String(",\n")) + QLatin1String("\n}\n");
}

QStringList DocFieldKeys()
{
    QStringList keys;
    for (const LabelField& f : kStoredLabelFields) {
        if (f.kind != LabelFieldKind::Font) {
            keys << QString::fromLatin1(f.key);
            continue;
        }
        for (const FontField& ff : kFontFields)
            keys << QString::fromLatin1(ff.key);
    }
    keys << QString::fromLatin1(kLabelWidthKey) << QString::fromLatin1(kLabelHeightKey);
    for (const DiscKey& k : kDiscKeys)
        keys << QString::fromLatin1(k.key);
    return keys;
}

bool SetDocField(CLabelData& doc, const QString& key, const QString& value, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const std::function<bool(const QString&)> bad = [&](const QString& expected) {
        return fail(QStringLiteral("bad value \"%1\" for %2: expected %3").arg(value, key, expected));
    };

    for (const FontField& ff : kFontFields) {
        if (key == QLatin1String(ff.key))
            return SetFontField(doc.m_logFont, ff, value, bad);
    }
    for (const LabelField& f : kStoredLabelFields) {
        if (f.kind == LabelFieldKind::Font || key != QLatin1String(f.key))
            continue;
        if (!SetStoredField(doc, f, value, bad))
            return false;
        if (std::get_if<std::int32_t CLabelData::*>(&f.member) &&
            *std::get_if<std::int32_t CLabelData::*>(&f.member) == &CLabelData::m_nLabelType) {
            // As choosing the type on the Label page does.
            ApplyLabelType(doc, LabelTypeApply::Chosen);
        }
        return true;
    }
    if (key == QLatin1String(kLabelWidthKey) || key == QLatin1String(kLabelHeightKey)) {
        std::int64_t n = 0;
        if (!ParseInt(value, kMinLabelSizeMm * 10, kMaxLabelSizeMm * 10, n))
            return bad(QStringLiteral("a size from %1 to %2 tenths of a millimetre (%3 to %4 mm)")
                           .arg(kMinLabelSizeMm * 10)
                           .arg(kMaxLabelSizeMm * 10)
                           .arg(kMinLabelSizeMm)
                           .arg(kMaxLabelSizeMm));
        (key == QLatin1String(kLabelWidthKey) ? doc.m_nLabelWidth : doc.m_nLabelHeight) = std::int32_t(n);
        doc.m_bCustomSizeFromFile = true;
        return true;
    }
    for (const DiscKey& k : kDiscKeys) {
        if (key == QLatin1String(k.key))
            return SetDiscField(doc, k, value, bad);
    }
    return fail(QStringLiteral("unknown key \"%1\"").arg(key));
}
