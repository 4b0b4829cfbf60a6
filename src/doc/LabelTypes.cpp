#include "doc/LabelTypes.h"

const LabelType* FindLabelType(std::int32_t id)
{
    for (const LabelType& type : kLabelTypes) {
        if (type.id == id)
            return &type;
    }
    return nullptr;
}

bool ValidDiscSize(std::int32_t outer, std::int32_t hole)
{
    return outer >= kMinDiscDiameter && outer <= kMaxDiscDiameter && hole >= 0 && hole <= outer - kMinDiscRing;
}

bool IsDiscLabel(const CLabelData& label)
{
    const LabelType* type = FindLabelType(label.m_nLabelType);
    return type && type->disc;
}

bool AppliedLabelSize(const CLabelData& label, std::int32_t& width, std::int32_t& height)
{
    const LabelType* type = FindLabelType(label.m_nLabelType);
    if (!type || (type->freeSize && label.m_bCustomSizeFromFile)) {
        width = label.m_nLabelWidth;
        height = label.m_nLabelHeight;
        return type != nullptr;
    }
    if (type->disc) {
        width = height = label.m_nDiscDiameter;
        return true;
    }
    width = type->width;
    height = type->height;
    return true;
}

bool ApplyLabelType(CLabelData& label, LabelTypeApply how)
{
    const LabelType* type = FindLabelType(label.m_nLabelType);
    if (!type)
        return false;
    if (how == LabelTypeApply::Chosen)
        label.m_bCustomSizeFromFile = false;
    // A disc starts as the most common sticker; an opened one keeps the
    // diameters its file gave (checked when read).
    if (type->disc && how == LabelTypeApply::Chosen) {
        label.m_nDiscDiameter = type->width;
        label.m_nHoleDiameter = kDiscPresets[0].hole;
    }
    AppliedLabelSize(label, label.m_nLabelWidth, label.m_nLabelHeight);
    // Inner lines the user chose on such a type are kept when its file says so.
    if (!type->innerLines && !(how == LabelTypeApply::Opened && label.m_bLineCountFromFile))
        label.m_nLineCount = 0;
    return true;
}
