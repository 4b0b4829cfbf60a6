#pragma once
// Layout of the Fill page.
#include "forms/DialogTemplate.h"

enum : int {
    IDD_FILLPROP = 110,
    IDC_FILL_COLOR = 1008,
    IDC_INNER_COLOR = 1009,
    IDC_FILL_STYLE = 1010,
    IDC_HATCH_STYLE = 1011,
};

const DlgTemplate& FillPageTemplate();
