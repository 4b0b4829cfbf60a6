#include "doc/LabelData.h"

LOGFONT CLabelData::DefaultFont()
{
    LOGFONT font;
    font.lfHeight = 50;
    font.lfQuality = 4;
    font.SetFaceName(QStringLiteral("Times New Roman"));
    return font;
}
