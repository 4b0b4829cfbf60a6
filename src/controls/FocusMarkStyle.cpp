#include "controls/FocusMarkStyle.h"

#include "controls/Draw3dRect.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>

CFocusMarkStyle::CFocusMarkStyle(QStyle* base) : QProxyStyle(base)
{
}

void CFocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!widget || !ShowsFocusMark(widget))
        return;
    if (element == CE_PushButton) {
        // Inside the bevel, clear of its rounded corners.
        const int inset = std::max(3, pixelMetric(PM_DefaultFrameWidth, option, widget) + 2);
        DrawFocusMark(*painter, widget, option->rect.adjusted(inset, inset, -inset, -inset));
    } else if (element == CE_ShapedFrame) {
        // A list shows the focus on its current entry; with none in sight (the
        // folder chooser's places while the folder is not one of them) the
        // list's edge shows it.
        const auto* view = qobject_cast<const QAbstractItemView*>(widget);
        if (!view)
            return;
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && view->visualRect(current).intersects(view->viewport()->rect()))
            return;
        DrawFocusMark(*painter, widget, option->rect);
    }
}

void InstallFocusMarkStyle()
{
    if (qobject_cast<CFocusMarkStyle*>(QApplication::style()))
        return;
    // The same desktop style again (as chosen by the platform or -style), under our marks.
    QApplication::setStyle(new CFocusMarkStyle(QStyleFactory::create(QApplication::style()->name())));
}
