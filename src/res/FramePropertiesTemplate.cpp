#include "res/FramePropertiesTemplate.h"

#include "platform/WinTypes.h"
#include "res/LabelPageTemplate.h"

const DlgTemplate& FramePropertiesTemplate()
{
    // Listed in tab order: OK, Cancel, lines, rounded frame, line style, frame width.
    static const DlgTemplate t{
        IDD_FRAMEPROPERTIES,
        QStringLiteral("Frame Properties"),
        QSize(222, 95),
        {
            {IDOK, DlgKind::DefPushButton, QStringLiteral("OK"), QRect(165, 7, 50, 14), DS_None, {}},
            {IDCANCEL, DlgKind::PushButton, QStringLiteral("Cancel"), QRect(165, 24, 50, 14), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Select lines number:"), QRect(7, 31, 67, 11), DS_None, {}},
            {IDC_LINE_COUNT,
             DlgKind::DropList,
             QString(),
             QRect(77, 29, 61, 68),
             DS_None,
             {QStringLiteral("None"), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
              QStringLiteral("Four")}},
            {IDC_ROUND_FRAME,
             DlgKind::CheckBox,
             QStringLiteral("Rounded frame:"),
             QRect(6, 73, 82, 11),
             DS_TextLeft | DS_Flat,
             {}},
            {-1, DlgKind::Static, QStringLiteral("Select line style:"), QRect(7, 53, 67, 11), DS_None, {}},
            {IDC_LINE_STYLE,
             DlgKind::DropList,
             QString(),
             QRect(77, 51, 61, 51),
             DS_None,
             {QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted"),
              QStringLiteral("Dashdotted")}},
            {-1, DlgKind::Static, QStringLiteral("Select frame width:"), QRect(7, 8, 60, 12), DS_None, {}},
            {IDC_FRAME_WIDTH,
             DlgKind::DropList,
             QString(),
             QRect(77, 7, 61, 49),
             DS_None,
             {QStringLiteral("1 pt - Light"), QStringLiteral("2 pt - Normal"), QStringLiteral("3 pt - Semi-bold"),
              QStringLiteral("4 pt - Bold")}},
        },
    };
    return t;
}
