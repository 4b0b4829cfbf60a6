#pragma once
// Layout of the Text page.
#include "forms/DialogTemplate.h"

enum : int {
    IDD_LABELTEXT = 114,
    IDC_LABEL_TEXT = 1004,
    IDC_BOLD = 1020,
    IDC_ITALIC = 1021,
    IDC_UNDERLINE = 1022,
    IDC_STRIKEOUT = 1023,
    IDC_TEXT_COLOR = 1024,
    IDC_FONT_NAME = 1025,
    IDC_APPLY_TEXT = 1026,
    IDC_FONT_SIZE = 1027,
    IDC_ALIGN_LEFT = 1028,
    IDC_ALIGN_CENTER = 1031,
    IDC_ALIGN_RIGHT = 1032,
    IDC_EDGE_TOP_LABEL = 1033,
    IDC_EDGE_TOP = 1034,
    IDC_EDGE_BOTTOM_LABEL = 1035,
    IDC_EDGE_BOTTOM = 1036,
};

const DlgTemplate& TextPageTemplate();
