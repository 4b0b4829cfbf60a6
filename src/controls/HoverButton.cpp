#include "controls/HoverButton.h"

#include "controls/Draw3dRect.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

HoverButtonLayout LayoutHoverButton(const QRect& R, int nIconAlign, int cx, int cy, bool bCaption, bool bPressed)
{
    // Work in (left, top, right, bottom) with exclusive right and bottom.
    int il = R.x(), it = R.y();
    const int ir = R.x() + R.width(), ib = R.y() + R.height();
    int kl = il, kt = it, kr = ir, kb = ib;
    auto centreH = [&] { il += ((ir - cx) - il) / 2; };
    auto centreV = [&] { it += ((ib - cy) - it) / 2; };

    switch (nIconAlign) {
    case 0:
    default:
        if (!bCaption) {
            centreH();
            centreV();
        } else {
            il += 3;
            kl += cx + 3;
            centreV();
        }
        break;
    case 1:
        if (!bCaption) {
            centreH();
            centreV();
        } else {
            centreH();
            kt += cy; // the icon keeps the top edge of R
        }
        break;
    case 2:
        if (!bCaption) {
            centreH(); // the icon keeps the top edge of R
        } else {
            kr = kr - cx - 3 - kl;
            kl = 3;
            il = R.width() - cx - 3;
            centreV();
        }
        break;
    }
    int irr = ir, ibb = ib;
    if (bPressed) {
        ++il, ++it, ++irr, ++ibb;
    }
    HoverButtonLayout out;
    out.icon = QRect(QPoint(il, it), QPoint(irr - 1, ibb - 1));
    out.caption = QRect(QPoint(kl, kt), QPoint(kr - 1, kb - 1));
    return out;
}

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent)
{
    Init();
}

CHoverButton::CHoverButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    Init();
}

void CHoverButton::Init()
{
    // At rest the button is the form behind it; only the hover rings show its edges.
    const COLORREF face = FromQColor(syscolor::Face(this));
    const COLORREF text = FromQColor(syscolor::ButtonText(this));
    m_crBackNormal = face;
    m_crTextNormal = text;
    m_crBackHot = face;
    m_crTextHot = text;
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
}

QSize CHoverButton::sizeHint() const
{
    QSize s = QPushButton::sizeHint();
    return s.expandedTo(QSize(m_cxIcon + 6, m_cyIcon + 6));
}

void CHoverButton::SetIconHandles(const QPixmap& hot, const QPixmap& normal)
{
    m_hIconHot = hot;
    m_hIconNormal = normal.isNull() ? hot : normal;
    // Kept in 8 bits like the rest of the look; larger icons are drawn clipped.
    m_cxIcon = std::uint8_t(std::min(hot.isNull() ? 0 : hot.width(), 255));
    m_cyIcon = std::uint8_t(std::min(hot.isNull() ? 0 : hot.height(), 255));
    repaint();
}

void CHoverButton::SetIcons(const QIcon& hot, const QIcon& normal)
{
    auto pixmapOf = [](const QIcon& icon) {
        if (icon.isNull())
            return QPixmap();
        const QList<QSize> sizes = icon.availableSizes();
        return icon.pixmap(sizes.isEmpty() ? QSize(32, 32) : sizes.first());
    };
    SetIconHandles(pixmapOf(hot), pixmapOf(normal));
}

void CHoverButton::SetIconAlign(int nAlign)
{
    if (nAlign >= 0 && nAlign <= 2)
        m_nIconAlign = nAlign;
    update();
}

void CHoverButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawItem(p);
}

void CHoverButton::DrawItem(QPainter& p)
{
    const QRect R = rect();
    const bool pressed = isDown() || (isCheckable() && isChecked());
    const bool hot = m_bHover || pressed;
    const bool disabled = !isEnabled();
    const QColor hilite = syscolor::Highlight(this);
    const QColor shadow = syscolor::Shadow(this);

    p.fillRect(R, ToQColor(hot ? m_crBackHot : m_crBackNormal));
    if (pressed)
        Draw3dRect(p, R, shadow, hilite);
    else if (m_bHover)
        Draw3dRect(p, R, hilite, shadow);

    const QString caption = text();
    QRect K = R;
    if (!m_hIconHot.isNull()) {
        const HoverButtonLayout lay =
            LayoutHoverButton(R, m_nIconAlign, m_cxIcon, m_cyIcon, !caption.isEmpty(), pressed);
        K = lay.caption;
        QPixmap pm = hot ? m_hIconHot : m_hIconNormal;
        if (disabled) {
            QStyleOption opt;
            opt.initFrom(this);
            pm = style()->generatedIconPixmap(QIcon::Disabled, pm, &opt);
        }
        p.save();
        p.setClipRect(lay.icon);
        p.drawPixmap(lay.icon.topLeft(), pm);
        p.restore();
    }

    if (ShowsFocusMark(this))
        DrawFocusMark(p, this, R.adjusted(2, 2, -2, -2));

    if (caption.isEmpty())
        return;
    if (pressed)
        K.translate(1, 1);
    const QFontMetrics fm(font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    QRect T = fm.boundingRect(QRect(K.topLeft(), QSize(0x7fff, 0x7fff)), flags, caption);
    T = QRect(K.topLeft(), QSize(T.width(), T.height()));
    T.translate((K.width() - T.width()) / 2, (K.height() - T.height()) / 2);
    p.setFont(font());
    if (disabled) {
        // Embossed: a highlight copy one pixel down-right, the shadow on top.
        p.setPen(hilite);
        p.drawText(T.translated(1, 1), flags, caption);
        p.setPen(shadow);
        p.drawText(T, flags, caption);
    } else {
        p.setPen(ToQColor(hot ? m_crTextHot : m_crTextNormal));
        p.drawText(T, flags, caption);
    }
}

void CHoverButton::SetHover(bool bHover)
{
    if (bool(m_bHover) == bHover)
        return;
    m_bHover = bHover;
    update();
}

void CHoverButton::OnMouseMove(const QPoint& pos, Qt::MouseButtons buttons)
{
    // A disabled button gets no mouse moves, but Qt still tells it about entering.
    if (!isEnabled())
        return;
    const bool leftDown = buttons & Qt::LeftButton;
    if (leftDown && !m_bHover)
        return;
    if (!rect().contains(pos)) {
        SetHover(false);
        return;
    }
    if (!m_bHover && QApplication::activeWindow() && parentWidget())
        SetHover(true);
}

void CHoverButton::enterEvent(QEnterEvent* e)
{
    QPushButton::enterEvent(e);
    OnMouseMove(e->position().toPoint(), QApplication::mouseButtons());
}

void CHoverButton::leaveEvent(QEvent* e)
{
    QPushButton::leaveEvent(e);
    SetHover(false);
}

void CHoverButton::mouseMoveEvent(QMouseEvent* e)
{
    QPushButton::mouseMoveEvent(e);
    OnMouseMove(e->position().toPoint(), e->buttons());
}

void CHoverButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a press like any other, so quick
    // successive clicks all count.
    mousePressEvent(e);
}

void CHoverButton::focusOutEvent(QFocusEvent* e)
{
    QPushButton::focusOutEvent(e);
    SetHover(false);
}

void CHoverButton::changeEvent(QEvent* e)
{
    QPushButton::changeEvent(e);
    // A disabled button gets no mouse moves, so it is never shown hovered.
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        SetHover(false);
}

void CHoverButton::keyPressEvent(QKeyEvent* e)
{
    NoteKeyboardUse(this);
    QPushButton::keyPressEvent(e);
}
