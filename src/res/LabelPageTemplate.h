#pragma once
// Layout of the Label page.
#include "forms/DialogTemplate.h"

enum : int {
    IDD_FRAMEPROP = 108,
    IDC_FRAME_WIDTH = 1000,
    IDC_LINE_COUNT = 1001,
    IDC_ROUND_FRAME = 1002,
    IDC_LINE_STYLE = 1003,
    IDC_FRAME_COLOR = 1005,
    IDC_LABEL_TYPE = 1006,
    IDC_LABEL_WIDTH = 1007,
    IDC_LABEL_HEIGHT = 1008,
    IDC_DISC_SIZE = 1009,
    IDC_LABEL_WIDTH_TEXT = 1010,
    IDC_LABEL_HEIGHT_TEXT = 1011,
};

const DlgTemplate& LabelPageTemplate();
