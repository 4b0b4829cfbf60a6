#pragma once
// Layout of the Image page.
#include "forms/DialogTemplate.h"

enum : int {
    IDD_BACKIMAGE = 112,
    IDC_THUMBNAILS = 116, // the thumbnail window placed over IDC_THUMB_FRAME
    IDC_BROWSE_FOLDER = 1013,
    IDC_IMAGE_NONE = 1014,
    IDC_IMAGE_CENTER = 1015,
    IDC_IMAGE_STRETCH = 1016,
    IDC_IMAGE_TILE = 1017,
    IDC_IMAGE_FILENAME = 1018,
    IDC_OPEN_PICTURE = 1019,
    IDC_THUMB_FRAME = 1030,
};

const DlgTemplate& ImagePageTemplate();
