#pragma once
// Layout of the About box.
#include "forms/DialogTemplate.h"

enum : int {
    IDD_ABOUTBOX = 100,
    IDC_ABOUT_NOTICE = 1005,
    IDC_ABOUT_PRODUCT = 1006,
    IDC_ABOUT_MAIL = 1032,
    IDC_ABOUT_WEB = 1034,
};

const DlgTemplate& AboutTemplate();
