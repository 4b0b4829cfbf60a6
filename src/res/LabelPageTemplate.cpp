#include "res/LabelPageTemplate.h"

const DlgTemplate& LabelPageTemplate()
{
    // Wide enough for the labels at our dialog font; the page bar has room.
    static const DlgTemplate t{
        IDD_FRAMEPROP,
        QString(),
        QSize(153, 221),
        {
            {-1, DlgKind::GroupBox, QStringLiteral("Label"), QRect(7, 7, 139, 54), DS_None, {}},
            {IDC_LABEL_TYPE, DlgKind::DropList, QString(), QRect(11, 18, 127, 69), DS_VScroll,
             {QStringLiteral("Floppy Disk"), QStringLiteral("Audio Casette"), QStringLiteral("CD Front Cover"),
              QStringLiteral("CD Back Cover"), QStringLiteral("Create Your Own")}},
            {-1, DlgKind::Static, QStringLiteral("Width (mm):"), QRect(13, 34, 44, 8), DS_None, {}},
            {IDC_LABEL_WIDTH, DlgKind::Edit, QString(), QRect(12, 43, 45, 12), DS_Border | DS_AutoHScroll | DS_Disabled, {}},
            {-1, DlgKind::Static, QStringLiteral("Height (mm):"), QRect(80, 34, 46, 8), DS_None, {}},
            {IDC_LABEL_HEIGHT, DlgKind::Edit, QString(), QRect(79, 43, 45, 12), DS_Border | DS_AutoHScroll | DS_Disabled, {}},
            {-1, DlgKind::GroupBox, QStringLiteral("Frame"), QRect(7, 66, 139, 74), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Select frame width:"), QRect(10, 76, 66, 12), DS_None, {}},
            {IDC_FRAME_WIDTH, DlgKind::DropList, QString(), QRect(80, 75, 61, 49), DS_None,
             {QStringLiteral("1 pt - Light"), QStringLiteral("2 pt - Normal"), QStringLiteral("3 pt - Semi-bold"),
              QStringLiteral("4 pt - Bold")}},
            {-1, DlgKind::Static, QStringLiteral("Select lines number:"), QRect(10, 99, 68, 11), DS_None, {}},
            {IDC_LINE_COUNT, DlgKind::DropList, QString(), QRect(80, 97, 61, 68), DS_None,
             {QStringLiteral("None"), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
              QStringLiteral("Four")}},
            {-1, DlgKind::Static, QStringLiteral("Select line style:"), QRect(10, 121, 66, 11), DS_None, {}},
            {IDC_LINE_STYLE, DlgKind::DropList, QString(), QRect(80, 119, 61, 51), DS_None,
             {QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted"), QStringLiteral("Dashdotted")}},
            {-1, DlgKind::GroupBox, QStringLiteral("Advanced"), QRect(7, 144, 139, 60), DS_None, {}},
            {IDC_FRAME_COLOR, DlgKind::PushButton, QStringLiteral("Frame And Lines Color"), QRect(13, 154, 127, 21),
             DS_None, {}},
            {IDC_ROUND_FRAME, DlgKind::CheckBox, QStringLiteral("Rounded frame:"),
             QRect(14, 181, 124, 20), DS_TextLeft | DS_TextTop | DS_Multiline | DS_Flat, {}},
        },
    };
    return t;
}
