#pragma once
// Dialog units -> pixels, the way dialog templates are laid out: one horizontal
// unit is a quarter of the dialog font's average character width, one vertical
// unit an eighth of its height.
#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int cx = 6;  // average character width, pixels
    int cy = 13; // character height, pixels
};

// The font of every template: 8-point "MS Sans Serif", which resolves to the
// installed metric-compatible sans face.
QFont DialogFont();
DialogBaseUnits BaseUnitsFor(const QFont& font);
// Converts a rectangle in dialog units (x, y, width, height) to pixels.
QRect MapDialogRect(const QRect& du, const DialogBaseUnits& base);
QSize MapDialogSize(const QSize& du, const DialogBaseUnits& base);
