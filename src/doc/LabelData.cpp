#include "doc/LabelData.h"

#include <cmath>

LOGFONT CLabelData::DefaultFont()
{
    LOGFONT font;
    font.lfHeight = 50;
    font.lfQuality = 4;
    font.SetFaceName(QStringLiteral("Times New Roman"));
    return font;
}

namespace {

template <typename T> bool SameValue(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, double>)
        return a == b || (std::isnan(a) && std::isnan(b)); // a damaged file's NaN zoom stays unchanged
    else
        return a == b;
}

} // namespace

LabelFields LabelFields::Between(const CLabelData& a, const CLabelData& b)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kStoredLabelFields.size(); ++i) {
        const bool same =
            std::visit([&](auto member) { return SameValue(a.*member, b.*member); }, kStoredLabelFields[i].member);
        if (!same)
            bits |= 1u << i;
    }
    if (a.m_nLabelWidth != b.m_nLabelWidth)
        bits |= 1u << kWidth;
    if (a.m_nLabelHeight != b.m_nLabelHeight)
        bits |= 1u << kHeight;
    if (a.m_bWin9x != b.m_bWin9x || a.m_bCustomSizeFromFile != b.m_bCustomSizeFromFile ||
        a.m_bLineCountFromFile != b.m_bLineCountFromFile || a.m_nDiscDiameter != b.m_nDiscDiameter ||
        a.m_nHoleDiameter != b.m_nHoleDiameter || a.m_strEdgeTextTop != b.m_strEdgeTextTop ||
        a.m_strEdgeTextBottom != b.m_strEdgeTextBottom || a.m_nEdgeTextHeight != b.m_nEdgeTextHeight)
        bits |= 1u << kOther;
    return LabelFields(bits);
}
