#pragma once
// Layout of the Color Picker dialog.
#include "forms/DialogTemplate.h"

#include <QFont>

enum : int {
    IDD_COLORPICKER = 133,
    IDC_RGB_AREA = 1000, // group box "RGB": the cube lives inside it
    IDC_HSB_AREA = 1001, // group box "HSB": the wheel and the brightness bar
    IDC_RED = 1002,
    IDC_RED_SPIN = 1003,
    IDC_GREEN = 1004,
    IDC_GREEN_SPIN = 1005,
    IDC_BLUE = 1006,
    IDC_BLUE_SPIN = 1007,
    IDC_OLD_SWATCH = 1008, // hidden: marks where the old colour is painted
    IDC_NEW_SWATCH = 1009, // hidden: marks where the new colour is painted
    IDC_HUE = 1010,
    IDC_HUE_SPIN = 1011,
    IDC_SATURATION = 1012,
    IDC_SATURATION_SPIN = 1013,
    IDC_BRIGHTNESS = 1014,
    IDC_BRIGHTNESS_SPIN = 1015,
};

const DlgTemplate& ColorPickerTemplate();
// The template's font: Tahoma 8, or the closest installed sans face.
QFont ColorPickerFont();
