#include "controls/FlatCheckButton.h"

#include "controls/Draw3dRect.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CFlatCheckButton::CFlatCheckButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
}

CFlatCheckButton::CFlatCheckButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setCheckable(true);
}

void CFlatCheckButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect R = rect();
    const QColor face = palette().color(QPalette::Button);
    const QColor hilite = syscolor::Highlight(this);
    const QColor shadow = syscolor::Shadow(this);
    const bool sunk = isDown() || isChecked();

    p.fillRect(R, face);
    if (sunk) {
        // The usual shading of a latched button: a fine light dither on the face.
        p.fillRect(R.adjusted(1, 1, -1, -1), QBrush(hilite, Qt::Dense4Pattern));
        Draw3dRect(p, R, shadow, hilite);
    } else {
        Draw3dRect(p, R, shadow, shadow);
    }
    QRect K = R;
    if (sunk)
        K.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextWordWrap;
    p.setFont(font());
    if (!isEnabled()) {
        p.setPen(hilite);
        p.drawText(K.translated(1, 1), flags, text());
        p.setPen(shadow);
    } else {
        p.setPen(palette().color(QPalette::ButtonText));
    }
    p.drawText(K, flags, text());
    // The dotted mark of the other flat controls: the style's own mark is a
    // faint tint that is lost on the latched button's dither.
    if (ShowsFocusMark(this))
        DrawFocusMark(p, this, R.adjusted(3, 3, -3, -3));
}
