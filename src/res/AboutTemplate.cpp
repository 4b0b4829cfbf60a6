#include "res/AboutTemplate.h"

#include "platform/WinTypes.h"

const DlgTemplate& AboutTemplate()
{
    static const DlgTemplate t{
        IDD_ABOUTBOX,
        QStringLiteral("About"),
        QSize(271, 117),
        {
            {IDOK, DlgKind::DefPushButton, QStringLiteral("OK"), QRect(111, 95, 50, 14), DS_None, {}},
            {-1, DlgKind::Icon, QString(), QRect(7, 7, 21, 20), DS_None, {}},
            {IDC_ABOUT_PRODUCT,
             DlgKind::Edit,
             QString(),
             QRect(47, 7, 143, 39),
             DS_Multiline | DS_ReadOnly | DS_Border | DS_AutoVScroll,
             {}},
            {IDC_ABOUT_NOTICE,
             DlgKind::Edit,
             QString(),
             QRect(7, 48, 257, 41),
             DS_Multiline | DS_ReadOnly | DS_Border | DS_AutoVScroll,
             {}},
            {IDC_ABOUT_MAIL, DlgKind::Static, QStringLiteral("Mail Us"), QRect(240, 7, 24, 8), DS_None, {}},
            {IDC_ABOUT_WEB, DlgKind::Static, QStringLiteral("Visit Us"), QRect(240, 17, 24, 8), DS_None, {}},
        },
    };
    return t;
}
