#include "doc/LabelTypes.h"

const LabelType* FindLabelType(std::int32_t id)
{
    for (const LabelType& type : kLabelTypes) {
        if (type.id == id)
            return &type;
    }
    return nullptr;
}

bool AppliedLabelSize(const CLabelData& label, std::int32_t& width, std::int32_t& height)
{
    const LabelType* type = FindLabelType(label.m_nLabelType);
    if (!type || (type->freeSize && label.m_bCustomSizeFromFile)) {
        width = label.m_nLabelWidth;
        height = label.m_nLabelHeight;
        return type != nullptr;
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
    AppliedLabelSize(label, label.m_nLabelWidth, label.m_nLabelHeight);
    // Inner lines the user chose on such a type are kept when its file says so.
    if (!type->innerLines && !(how == LabelTypeApply::Opened && label.m_bLineCountFromFile))
        label.m_nLineCount = 0;
    return true;
}
