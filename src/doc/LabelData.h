#pragma once
// Everything a label design is, as one value: the fields with their
// new-document values, comparison, and the table of the fields a .slx file
// stores. The document holds one of these; the file format, the command line's
// JSON and snapshots of the design are all derived from this one place.
#include "pictures/Picture.h"
#include "platform/WinTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <type_traits>
#include <variant>

struct CLabelData {
    // The initialisers are the new-document values.
    CPicture m_picture;
    // There is no platform on which rounded frames are unavailable.
    bool m_bWin9x = false;
    std::int32_t m_nLineStyle = PS_SOLID;
    std::int32_t m_nLineCount = 3;
    std::uint32_t m_nTextAlign = DT_LEFT;
    LOGFONT m_logFont = DefaultFont();
    COLORREF m_crText = RGB(0, 0, 0);
    QString m_strText;
    std::int32_t m_nPrinterDpiX = 0;
    std::int32_t m_nPrinterDpiY = 0;
    double m_dZoom = 1.0;
    COLORREF m_crFrame = RGB(0, 0, 0);
    COLORREF m_crFill = RGB(255, 255, 255);
    COLORREF m_crInner = RGB(255, 255, 255);
    std::int32_t m_bSolidFill = 1;
    std::int32_t m_nLabelHeight = 500;
    std::int32_t m_nLabelWidth = 700;
    std::int32_t m_nHatchStyle = HS_HORIZONTAL;
    std::int32_t m_nImageMode = 3;
    std::int32_t m_nShadowOffset = 30;
    std::int32_t m_nFrameWidth = 1;
    std::int32_t m_bRoundFrame = 1;
    std::int32_t m_nLabelType = 0;
    // A disc label (type 5): outer and hole diameter, the texts along its rim
    // and their height, all 0.1 mm. Kept whatever the type, like the other
    // fields a type does not use.
    std::int32_t m_nDiscDiameter = 1170;
    std::int32_t m_nHoleDiameter = 410;
    QString m_strEdgeTextTop;
    QString m_strEdgeTextBottom;
    std::int32_t m_nEdgeTextHeight = 40;

    // True when the file this came from held a valid "Create Your Own" size
    // trailer; the Label page then keeps m_nLabelWidth / m_nLabelHeight instead
    // of 50 x 50 mm.
    bool m_bCustomSizeFromFile = false;
    // True when the file this came from kept its inner-line count for a label
    // type that would otherwise clear it on opening.
    bool m_bLineCountFromFile = false;

    // 50-unit "Times New Roman", antialiased, every other byte zero.
    static LOGFONT DefaultFont();

    // Field by field; pictures compare by path and shared source. A NaN zoom
    // (only a damaged file holds one) never compares equal.
    bool operator==(const CLabelData&) const = default;
};

// How a stored field reads and writes as text on the command line; the archive
// form follows from the member's C++ type alone.
enum class LabelFieldKind { Path, Int32, UInt32, Font, Color, Text, Double, Bool };

struct LabelField {
    const char* key; // camelCase name without prefix, as --info and --set use it
    LabelFieldKind kind;
    std::variant<CPicture CLabelData::*, std::int32_t CLabelData::*, std::uint32_t CLabelData::*, LOGFONT CLabelData::*,
                 QString CLabelData::*, double CLabelData::*>
        member;
};

// The twenty fields of a .slx file, in file order. The picture is stored by path
// only; the label type comes right after the fill flag.
inline constexpr std::array<LabelField, 20> kStoredLabelFields = {{
    {"picturePath", LabelFieldKind::Path, &CLabelData::m_picture},
    {"lineStyle", LabelFieldKind::Int32, &CLabelData::m_nLineStyle},
    {"lineCount", LabelFieldKind::Int32, &CLabelData::m_nLineCount},
    {"textAlign", LabelFieldKind::UInt32, &CLabelData::m_nTextAlign},
    {"font", LabelFieldKind::Font, &CLabelData::m_logFont},
    {"textColor", LabelFieldKind::Color, &CLabelData::m_crText},
    {"text", LabelFieldKind::Text, &CLabelData::m_strText},
    {"printerDpiX", LabelFieldKind::Int32, &CLabelData::m_nPrinterDpiX},
    {"printerDpiY", LabelFieldKind::Int32, &CLabelData::m_nPrinterDpiY},
    {"zoom", LabelFieldKind::Double, &CLabelData::m_dZoom},
    {"frameColor", LabelFieldKind::Color, &CLabelData::m_crFrame},
    {"fillColor", LabelFieldKind::Color, &CLabelData::m_crFill},
    {"innerColor", LabelFieldKind::Color, &CLabelData::m_crInner},
    {"solidFill", LabelFieldKind::Bool, &CLabelData::m_bSolidFill},
    {"labelType", LabelFieldKind::Int32, &CLabelData::m_nLabelType},
    {"hatchStyle", LabelFieldKind::Int32, &CLabelData::m_nHatchStyle},
    {"imageMode", LabelFieldKind::Int32, &CLabelData::m_nImageMode},
    {"shadowOffset", LabelFieldKind::Int32, &CLabelData::m_nShadowOffset},
    {"frameWidth", LabelFieldKind::Int32, &CLabelData::m_nFrameWidth},
    {"roundFrame", LabelFieldKind::Bool, &CLabelData::m_bRoundFrame},
}};

// Which fields of a label an edit changed: one bit for each stored field, in
// the table's order, then the size and the rest.
class LabelFields {
public:
    static constexpr int kWidth = int(kStoredLabelFields.size());
    static constexpr int kHeight = kWidth + 1;
    static constexpr int kOther = kWidth + 2; // the rest: flags, the disc's values

    LabelFields() = default; // none
    // The fields in which a and b differ.
    static LabelFields Between(const CLabelData& a, const CLabelData& b);
    static LabelFields All() { return LabelFields((1u << (kOther + 1)) - 1); }

    bool Any() const { return m_bits != 0; }
    bool Has(int bit) const { return (m_bits >> bit) & 1u; }
    // The bit of a member: its place in the stored fields, kWidth, kHeight or kOther.
    template <typename T> static int BitOf(T CLabelData::*member);
    template <typename T> bool Has(T CLabelData::*member) const { return Has(BitOf(member)); }
    bool operator==(const LabelFields&) const = default;

private:
    explicit LabelFields(std::uint32_t bits) : m_bits(bits) { }
    std::uint32_t m_bits = 0;
    static_assert(kOther < 32);
};

template <typename T> int LabelFields::BitOf(T CLabelData::*member)
{
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (member == &CLabelData::m_nLabelWidth)
            return kWidth;
        if (member == &CLabelData::m_nLabelHeight)
            return kHeight;
    }
    for (std::size_t i = 0; i < kStoredLabelFields.size(); ++i) {
        const bool same = std::visit(
            [&](auto stored) {
                if constexpr (std::is_same_v<decltype(stored), T CLabelData::*>)
                    return stored == member;
                else
                    return false;
            },
            kStoredLabelFields[i].member);
        if (same)
            return int(i);
    }
    return kOther;
}
