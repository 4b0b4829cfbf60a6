#include "controls/FlatComboBox.h"

#include "controls/Draw3dRect.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

CFlatComboBox* CFlatComboBox::s_pHover = nullptr;

CFlatComboBox::CFlatComboBox(QWidget* parent) : QComboBox(parent)
{
    // Mouse moves without a button held bring the hover look back after a
    // click, without waiting for the cursor to leave and come back.
    setMouseTracking(true);
}

CFlatComboBox::~CFlatComboBox()
{
    if (s_pHover == this)
        s_pHover = nullptr;
}

int CFlatComboBox::ButtonWidth() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    if (arrow.width() > 0)
        return arrow.width();
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CFlatComboBox::paintEvent(QPaintEvent* e)
{
    QComboBox::paintEvent(e);
    QPainter p(this);
    if (m_nLook == FC_DRAWNORMAL)
        DrawCombo(p, FC_DRAWNORMAL, syscolor::Face(this), syscolor::Face(this));
    else
        DrawCombo(p, m_nLook, syscolor::Shadow(this), syscolor::Highlight(this));
    if (ShowsFocusMark(this) && !view()->isVisible()) {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        DrawFocusMark(p, this, field.intersected(rect().adjusted(3, 3, -3 - ButtonWidth(), -3)));
    }
}

void CFlatComboBox::DrawCombo(QPainter& p, int nState, const QColor& a, const QColor& b) const
{
    const QColor face = syscolor::Face(this);
    const QColor hilite = syscolor::Highlight(this);
    const QColor shadow = syscolor::Shadow(this);
    const int W = width();
    const int H = height();
    const int T = ButtonWidth();
    const bool enabled = isEnabled();

    // Outer ring over the native border, then the ring inside it.
    Draw3dRect(p, 0, 0, W, H, a, b);
    if (enabled)
        Draw3dRect(p, 1, 1, W - 1, H - 1, face, face);
    else
        Draw3dRect(p, 1, 1, W - 1, H - 1, hilite, hilite);

    // The drop-down button's column, cleared to the face colour.
    Draw3dRect(p, W - 2 - T, 2, W - 2, H - 2, face, face);
    Draw3dRect(p, W - 1 - T, 3, W - 3, H - 3, face, face);

    if (!enabled)
        return;
    switch (nState) {
    case FC_DRAWNORMAL:
        Draw3dRect(p, W - 1 - T, 2, W - 3, H - 2, hilite, hilite);
        Draw3dRect(p, W - 2 - T, 2, W - 3, H - 2, hilite, hilite);
        break;
    case FC_DRAWRAISED:
        Draw3dRect(p, W - 1 - T, 2, W - 3, H - 2, hilite, shadow);
        break;
    case FC_DRAWPRESSED:
        Draw3dRect(p, W - T, 3, W - 2, H - 1, shadow, hilite);
        break;
    default:
        break;
    }
}

void CFlatComboBox::SetLook(int nLook)
{
    if (m_nLook == nLook)
        return;
    m_nLook = nLook;
    update();
}

void CFlatComboBox::HoverOn()
{
    if (!isEnabled() || m_bLBtnDown || s_pHover == this)
        return;
    // Only one hover look at a time in the whole program.
    if (s_pHover)
        s_pHover->HoverOff();
    s_pHover = this;
    SetLook(FC_DRAWRAISED);
}

void CFlatComboBox::HoverOff()
{
    if (s_pHover != this)
        return;
    s_pHover = nullptr;
    SetLook(FC_DRAWNORMAL);
}

void CFlatComboBox::enterEvent(QEnterEvent* e)
{
    QComboBox::enterEvent(e);
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        HoverOn();
}

void CFlatComboBox::leaveEvent(QEvent* e)
{
    QComboBox::leaveEvent(e);
    // A held button keeps the pressed look until it comes up.
    if (!m_bLBtnDown)
        HoverOff();
}

void CFlatComboBox::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) && rect().contains(e->position().toPoint()))
        HoverOn();
    QComboBox::mouseMoveEvent(e);
}

void CFlatComboBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_bLBtnDown = true;
        if (s_pHover == this) {
            s_pHover = nullptr;
            SetLook(FC_DRAWPRESSED);
        }
    }
    QComboBox::mousePressEvent(e); // drops the list down as usual
}

void CFlatComboBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp();
    QComboBox::mouseReleaseEvent(e);
}

void CFlatComboBox::OnLButtonUp()
{
    m_bLBtnDown = false;
    SetLook(FC_DRAWNORMAL);
    update();
}

void CFlatComboBox::showPopup()
{
    QComboBox::showPopup();
    if (m_nDropHeight > 0) {
        // The list drops below the box (above it when the screen ends first),
        // whatever the style's own placement was.
        QWidget* popup = view()->window();
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
        const QPoint below = mapToGlobal(QPoint(0, height()));
        QRect g(below, QSize(std::max(popup->width(), width()), m_nDropHeight));
        if (screen.isValid() && g.bottom() > screen.bottom())
            g.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        popup->setGeometry(g);
        // Popup-style lists scroll with arrows only; this one has a scroll bar.
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::EnsureVisible);
    }
    // The open list takes the mouse, so the release that ends the press
    // arrives there, not here.
    for (QObject* o : {static_cast<QObject*>(view()->window()), static_cast<QObject*>(view()->viewport())}) {
        o->removeEventFilter(this);
        o->installEventFilter(this);
    }
}

void CFlatComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (m_bLBtnDown)
        OnLButtonUp();
}

bool CFlatComboBox::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && m_bLBtnDown &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        OnLButtonUp();
    return QComboBox::eventFilter(watched, e);
}

void CFlatComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    update();
}

void CFlatComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    update();
}

void CFlatComboBox::changeEvent(QEvent* e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        m_bLBtnDown = false;
        HoverOff();
        SetLook(FC_DRAWNORMAL);
    }
}

void CFlatComboBox::keyPressEvent(QKeyEvent* e)
{
    NoteKeyboardUse(this);
    QComboBox::keyPressEvent(e);
}
