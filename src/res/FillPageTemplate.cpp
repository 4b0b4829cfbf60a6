#include "res/FillPageTemplate.h"

const DlgTemplate& FillPageTemplate()
{
    static const DlgTemplate t{
        IDD_FILLPROP,
        QString(),
        QSize(144, 182),
        {
            {-1, DlgKind::GroupBox, QStringLiteral("Fill Attribute"), QRect(7, 7, 130, 67), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Style:"), QRect(13, 18, 18, 8), DS_None, {}},
            {IDC_FILL_STYLE,
             DlgKind::DropList,
             QString(),
             QRect(12, 27, 119, 72),
             DS_None,
             {QStringLiteral("Solid Background"), QStringLiteral("Hatched Background")}},
            {-1, DlgKind::Static, QStringLiteral("Hatch Type:"), QRect(13, 44, 40, 8), DS_None, {}},
            {IDC_HATCH_STYLE,
             DlgKind::DropList,
             QString(),
             QRect(12, 53, 119, 67),
             DS_Disabled,
             {QStringLiteral("Horizontal hatch"), QStringLiteral("Vertical Hatch"), QStringLiteral("Downward Hatch"),
              QStringLiteral("Upward Hatch"), QStringLiteral("Crosshatch"),
              QStringLiteral("Crosshatch at 45 degrees")}},
            {-1, DlgKind::GroupBox, QStringLiteral("Color"), QRect(7, 81, 130, 72), DS_None, {}},
            {IDC_FILL_COLOR, DlgKind::PushButton, QStringLiteral("Fill Color"), QRect(11, 93, 121, 21), DS_None, {}},
            {IDC_INNER_COLOR, DlgKind::PushButton, QStringLiteral("Inner Color"), QRect(11, 125, 121, 21), DS_None, {}},
        },
    };
    return t;
}
