#pragma once
// Layout of the Frame Properties dialog.
#include "forms/DialogTemplate.h"

enum : int {
    IDD_FRAMEPROPERTIES = 132,
    // The lists and the check box share their ids with the Label page (res/LabelPageTemplate.h).
};

const DlgTemplate& FramePropertiesTemplate();
