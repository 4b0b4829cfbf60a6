#include "view/ColorCommands.h"

#include "color/ColorPickerDlg.h"

bool RunColorCommand(COLORREF& field, QWidget* parent)
{
    CColorPickerDlg dlg(field, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    field = dlg.m_rgb.ToColorRef();
    return true;
}
