#pragma once
// Text that ends up in an XML file (SVG exports, PDF metadata) must consist of
// characters XML 1.0 can carry: C0 controls other than tab, LF and CR, lone
// surrogates and U+FFFE / U+FFFF make the whole file unreadable to any parser.
#include <QString>
#include <QStringView>

namespace XmlSafe {

// A code point XML 1.0 allows in a document.
constexpr bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// s without the characters XML 1.0 cannot carry (complete surrogate pairs are kept).
inline QString Text(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += ch;
            out += s[++i];
            continue;
        }
        if (!ch.isSurrogate() && IsXmlChar(ch.unicode()))
            out += ch;
    }
    return out;
}

// True when s holds only characters XML 1.0 can carry.
inline bool IsClean(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (ch.isSurrogate() || !IsXmlChar(ch.unicode()))
            return false;
    }
    return true;
}

// Text(s) with the markup characters escaped, for places that write a string
// into XML verbatim.
inline QString Escaped(QStringView s)
{
    return Text(s).toHtmlEscaped();
}

} // namespace XmlSafe
