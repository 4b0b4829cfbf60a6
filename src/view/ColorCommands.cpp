#include "view/ColorCommands.h"

#include "color/ColorPickerDlg.h"

bool RunColorCommand(COLORREF& field, QWidget* parent)
{
    CColorPickerDlg dlg(field, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    const RGBColor& c = dlg.m_rgb;
    field = COLORREF(c.red & 0xFF) + COLORREF(c.green & 0xFF) * 256 + COLORREF(c.blue & 0xFF) * 65536;
    return true;
}
