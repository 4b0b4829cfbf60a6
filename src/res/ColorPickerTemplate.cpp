#include "res/ColorPickerTemplate.h"

#include "platform/WinTypes.h"

const DlgTemplate& ColorPickerTemplate()
{
    // Listed in tab order. Each spin button follows the edit it steps.
    static const DlgTemplate t{
        IDD_COLORPICKER,
        QStringLiteral("Color Picker"),
        QSize(411, 229),
        {
            {IDOK, DlgKind::DefPushButton, QStringLiteral("OK"), QRect(354, 7, 50, 14), DS_None, {}},
            {IDCANCEL, DlgKind::PushButton, QStringLiteral("Cancel"), QRect(354, 24, 50, 14), DS_None, {}},
            {IDC_RGB_AREA, DlgKind::GroupBox, QStringLiteral("RGB"), QRect(7, 7, 138, 157), DS_None, {}},
            {IDC_HSB_AREA, DlgKind::GroupBox, QStringLiteral("HSB"), QRect(150, 7, 180, 157), DS_None, {}},
            {-1, DlgKind::GroupBox, QStringLiteral("RGB Values"), QRect(7, 174, 137, 48), DS_None, {}},
            {IDC_RED, DlgKind::Edit, QString(), QRect(15, 201, 32, 14), DS_Border | DS_AutoHScroll, {}},
            {IDC_RED_SPIN, DlgKind::SpinButton, QStringLiteral("Spin1"), QRect(40, 201, 9, 14), DS_None, {}},
            {IDC_GREEN, DlgKind::Edit, QString(), QRect(55, 201, 33, 14), DS_Border | DS_AutoHScroll, {}},
            {IDC_GREEN_SPIN, DlgKind::SpinButton, QStringLiteral("Spin1"), QRect(80, 201, 9, 14), DS_None, {}},
            {IDC_BLUE, DlgKind::Edit, QString(), QRect(100, 201, 33, 14), DS_Border | DS_AutoHScroll, {}},
            {IDC_BLUE_SPIN, DlgKind::SpinButton, QStringLiteral("Spin1"), QRect(125, 201, 9, 14), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Red"), QRect(15, 186, 14, 8), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Green"), QRect(55, 186, 20, 8), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Blue"), QRect(100, 186, 15, 8), DS_None, {}},
            {-1, DlgKind::GroupBox, QStringLiteral("HSB Values"), QRect(152, 174, 177, 48), DS_None, {}},
            {IDC_HUE, DlgKind::Edit, QString(), QRect(160, 201, 33, 14), DS_Border | DS_AutoHScroll, {}},
            {IDC_HUE_SPIN, DlgKind::SpinButton, QStringLiteral("Spin1"), QRect(185, 201, 9, 14), DS_None, {}},
            {IDC_SATURATION, DlgKind::Edit, QString(), QRect(219, 201, 33, 14), DS_Border | DS_AutoHScroll, {}},
            {IDC_SATURATION_SPIN, DlgKind::SpinButton, QStringLiteral("Spin1"), QRect(243, 201, 9, 14), DS_None, {}},
            {IDC_BRIGHTNESS, DlgKind::Edit, QString(), QRect(278, 201, 31, 14), DS_Border | DS_AutoHScroll, {}},
            {IDC_BRIGHTNESS_SPIN, DlgKind::SpinButton, QStringLiteral("Spin1"), QRect(301, 201, 9, 14), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Hue"), QRect(160, 186, 14, 8), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Saturation"), QRect(219, 186, 33, 8), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Brightness"), QRect(278, 186, 34, 8), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Old Color"), QRect(357, 48, 47, 8), DS_None, {}},
            {IDC_OLD_SWATCH, DlgKind::GroupBox, QStringLiteral("Static"), QRect(355, 66, 49, 31), DS_Hidden, {}},
            {-1, DlgKind::Static, QStringLiteral("New Color"), QRect(357, 114, 47, 8), DS_None, {}},
            {IDC_NEW_SWATCH, DlgKind::GroupBox, QStringLiteral("Static"), QRect(355, 132, 49, 31), DS_Hidden, {}},
        },
    };
    return t;
}

QFont ColorPickerFont()
{
    QFont f = DialogFont();
    QStringList families = f.families();
    families.prepend(QStringLiteral("Tahoma"));
    f.setFamilies(families);
    f.setPointSize(8);
    return f;
}
