#pragma once
// Shared by the controls tests: a palette with three colours that can't be
// confused, and a render of a widget as the user sees it.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace testpx {
inline const QColor kFace(200, 200, 200);
inline const QColor kHilite(255, 255, 255);
inline const QColor kShadow(100, 100, 100);
inline const QColor kText(0, 0, 0);

inline QPalette TestPalette()
{
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, kFace);
        pal.setColor(group, QPalette::Button, kFace);
        pal.setColor(group, QPalette::Light, kHilite);
        pal.setColor(group, QPalette::Dark, kShadow);
        pal.setColor(group, QPalette::ButtonText, kText);
        pal.setColor(group, QPalette::WindowText, kText);
    }
    return pal;
}

inline QImage Render(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor At(const QImage& img, int x, int y)
{
    return QColor(img.pixel(x, y));
}
} // namespace testpx
