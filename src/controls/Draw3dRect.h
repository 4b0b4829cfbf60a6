#pragma once
// The one-pixel 3-D frame every flat control draws with, and the three system
// colours the flat looks use.
#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

// Frame of the rectangle (l, t, r, b), right and bottom exclusive: the top row
// from l to r - 2 and the left column from t to b - 2 in a, the right column
// x = r - 1 and the bottom row y = b - 1 in b. Nothing inside is touched.
void Draw3dRect(QPainter& p, int l, int t, int r, int b, const QColor& crA, const QColor& crB);
// The same on a QRect, read as (x, y, x + width, y + height).
void Draw3dRect(QPainter& p, const QRect& rc, const QColor& a, const QColor& b);

// The keyboard focus mark of the flat controls: a dotted rectangle in the text
// colour, drawn by us because the styles leave it out of custom-painted controls.
void DrawFocusMark(QPainter& p, const QWidget* w, const QRect& rc);
// Whether w shows its focus mark now: it has the focus and the keyboard has
// moved the focus in its window (a click alone shows none, as usual).
bool ShowsFocusMark(const QWidget* w);
// A key pressed in w is keyboard use too: from then on its window shows focus
// marks, also when the focus came with a click (as the system's dialogs do).
void NoteKeyboardUse(QWidget* w);

// Face (the dialog background), highlight and shadow of a widget's palette.
// The flat looks blend into the form behind them, so the face is the window
// colour rather than the button colour.
namespace syscolor {
QColor Face(const QWidget* w);
QColor Highlight(const QWidget* w);
QColor Shadow(const QWidget* w);
QColor ButtonText(const QWidget* w);
} // namespace syscolor
