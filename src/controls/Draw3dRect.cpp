#include "controls/Draw3dRect.h"

#include <QPainter>
#include <QWidget>

void Draw3dRect(QPainter& p, int l, int t, int r, int b, const QColor& a, const QColor& b2)
{
    const int cx = r - l;
    const int cy = b - t;
    if (cx <= 0 || cy <= 0)
        return;
    // Solid fills of whole pixels: no pen width, antialiasing or cap questions.
    if (cx > 1)
        p.fillRect(QRect(l, t, cx - 1, 1), a);
    if (cy > 1)
        p.fillRect(QRect(l, t, 1, cy - 1), a);
    p.fillRect(QRect(r - 1, t, 1, cy), b2);
    p.fillRect(QRect(l, b - 1, cx, 1), b2);
}

void Draw3dRect(QPainter& p, const QRect& rc, const QColor& a, const QColor& b)
{
    Draw3dRect(p, rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height(), a, b);
}

void DrawFocusMark(QPainter& p, const QWidget* w, const QRect& rc)
{
    if (rc.width() < 2 || rc.height() < 2)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Every other pixel, like the classic focus rectangle.
    QPen pen(syscolor::ButtonText(w), 1, Qt::CustomDashLine);
    pen.setDashPattern({1, 1});
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rc.adjusted(0, 0, -1, -1));
    p.restore();
}

bool ShowsFocusMark(const QWidget* w)
{
    return w->hasFocus() && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void NoteKeyboardUse(QWidget* w)
{
    QWidget* window = w->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    w->update();
}

namespace syscolor {
QColor Face(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Window);
}
QColor Highlight(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Light);
}
QColor Shadow(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Dark);
}
QColor ButtonText(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::ButtonText);
}
} // namespace syscolor
