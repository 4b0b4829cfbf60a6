#include "res/ImagePageTemplate.h"

const DlgTemplate& ImagePageTemplate()
{
    constexpr unsigned kPlacement = DS_PushLike | DS_Flat | DS_Center;
    static const DlgTemplate t{
        IDD_BACKIMAGE,
        QString(),
        QSize(161, 324),
        {
            {-1, DlgKind::GroupBox, QStringLiteral("Align"), QRect(7, 7, 147, 55), DS_None, {}},
            {IDC_IMAGE_CENTER,
             DlgKind::RadioButton,
             QStringLiteral("Center"),
             QRect(23, 18, 30, 15),
             kPlacement | DS_Group,
             {}},
            {IDC_IMAGE_STRETCH, DlgKind::RadioButton, QStringLiteral("Stretch"), QRect(64, 18, 30, 15), kPlacement, {}},
            {IDC_IMAGE_TILE, DlgKind::RadioButton, QStringLiteral("Tiled"), QRect(105, 18, 30, 15), kPlacement, {}},
            {IDC_IMAGE_NONE, DlgKind::RadioButton, QStringLiteral("No Image"), QRect(23, 38, 113, 15), kPlacement, {}},
            {IDC_IMAGE_FILENAME, DlgKind::Static, QString(), QRect(7, 70, 82, 12), DS_Sunken | DS_Group, {}},
            {IDC_OPEN_PICTURE, DlgKind::PushButton, QStringLiteral("Open..."), QRect(92, 70, 29, 12), DS_None, {}},
            {IDC_BROWSE_FOLDER, DlgKind::PushButton, QString(), QRect(124, 70, 28, 12), DS_None, {}},
            {IDC_THUMB_FRAME, DlgKind::Frame, QString(), QRect(7, 94, 147, 222), DS_BlackFrame | DS_Hidden, {}},
        },
    };
    return t;
}
