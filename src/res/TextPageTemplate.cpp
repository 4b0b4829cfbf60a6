#include "res/TextPageTemplate.h"

const DlgTemplate& TextPageTemplate()
{
    constexpr unsigned kToggle = DS_PushLike | DS_Flat;
    static const DlgTemplate t{
        IDD_LABELTEXT,
        QString(),
        QSize(144, 244),
        {
            {-1, DlgKind::GroupBox, QStringLiteral("Text Format"), QRect(8, 3, 130, 74), DS_None, {}},
            {IDC_BOLD, DlgKind::CheckBox, QStringLiteral("Bold"), QRect(14, 16, 27, 15), kToggle, {}},
            {IDC_ITALIC, DlgKind::CheckBox, QStringLiteral("Italic"), QRect(43, 16, 27, 15), kToggle, {}},
            {IDC_UNDERLINE, DlgKind::CheckBox, QStringLiteral("Under"), QRect(72, 16, 27, 15), kToggle, {}},
            {IDC_STRIKEOUT, DlgKind::CheckBox, QStringLiteral("Strick"), QRect(101, 16, 27, 15), kToggle, {}},
            {-1, DlgKind::Static, QStringLiteral("Font"), QRect(20, 38, 16, 10), DS_Group, {}},
            {IDC_FONT_NAME, DlgKind::DropList, QString(), QRect(40, 37, 90, 92), DS_Sorted | DS_VScroll, {}},
            {IDC_TEXT_COLOR, DlgKind::PushButton, QStringLiteral("Color"), QRect(10, 55, 56, 19), DS_None, {}},
            {-1, DlgKind::Static, QStringLiteral("Size"), QRect(70, 60, 15, 10), DS_None, {}},
            {IDC_FONT_SIZE, DlgKind::DropList, QString(), QRect(90, 58, 41, 88), DS_VScroll, {}},
            {-1, DlgKind::GroupBox, QStringLiteral("Justification"), QRect(7, 79, 130, 36), DS_None, {}},
            {IDC_ALIGN_LEFT,
             DlgKind::RadioButton,
             QStringLiteral("Left"),
             QRect(17, 92, 30, 15),
             kToggle | DS_Group,
             {}},
            {IDC_ALIGN_CENTER, DlgKind::RadioButton, QStringLiteral("Center"), QRect(54, 92, 30, 15), kToggle, {}},
            {IDC_ALIGN_RIGHT, DlgKind::RadioButton, QStringLiteral("Right"), QRect(91, 92, 30, 15), kToggle, {}},
            {IDC_LABEL_TEXT,
             DlgKind::Edit,
             QString(),
             QRect(7, 124, 130, 92),
             DS_Multiline | DS_WantReturn | DS_AutoHScroll | DS_AutoVScroll | DS_HScroll | DS_VScroll | DS_Border,
             {}},
            {IDC_APPLY_TEXT,
             DlgKind::PushButton,
             QStringLiteral("Place Text On Label"),
             QRect(7, 222, 130, 15),
             DS_Flat | DS_Hidden,
             {}},
        },
    };
    return t;
}
