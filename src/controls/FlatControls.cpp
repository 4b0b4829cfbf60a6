#include "controls/FlatControls.h"

#include "controls/FlatCheckButton.h"
#include "controls/FlatComboBox.h"
#include "controls/FlatEdit.h"
#include "controls/HoverButton.h"

DlgFactory FlatControlFactory(const QSet<int>& hoverButtonIds, const QSet<int>& flatEditIds)
{
    return [hoverButtonIds, flatEditIds](const DlgItem& item, QWidget* parent) -> QWidget* {
        switch (item.kind) {
        case DlgKind::DropList:
            return new CFlatComboBox(parent);
        case DlgKind::PushButton:
        case DlgKind::DefPushButton:
            if (hoverButtonIds.contains(item.id))
                return new CHoverButton(parent);
            return nullptr;
        case DlgKind::Edit:
            if (!(item.style & DS_Multiline) && flatEditIds.contains(item.id))
                return new CFlatEdit(parent);
            return nullptr;
        case DlgKind::CheckBox:
        case DlgKind::RadioButton:
            if ((item.style & DS_PushLike) && (item.style & DS_Flat))
                return new CFlatCheckButton(parent);
            return nullptr;
        default:
            return nullptr;
        }
    };
}
