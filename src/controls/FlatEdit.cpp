#include "controls/FlatEdit.h"

#include "controls/Draw3dRect.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The border the text area sits in, as on the platforms this look comes from.
constexpr int kBorder = 2;
// Room the bars take beside the text area, beyond the border.
constexpr int kLeftBarsRoom = 5;
constexpr int kRightBarRoom = 2;
} // namespace

CFlatEdit::CFlatEdit(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    ReadColours();
    setMouseTracking(true);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("flatEditText"));
    m_pEdit->setFrame(false);
    // The frame stands for the edit: focusing it (also by a click on the
    // rings) focuses the edit, and Tab reaches the edit alone.
    setFocusPolicy(m_pEdit->focusPolicy());
    setFocusProxy(m_pEdit);
    m_pEdit->installEventFilter(this);
    LayoutEdit();
}

CFlatEdit::~CFlatEdit() = default;

void CFlatEdit::ReadColours()
{
    m_crHighlight = FromQColor(syscolor::Highlight(this));
    m_crShadow = FromQColor(syscolor::Shadow(this));
    m_crFace = FromQColor(syscolor::Face(this));
}

int CFlatEdit::ReachLeft() const
{
    return kBorder + (m_bLeftBars ? kLeftBarsRoom : 0);
}

int CFlatEdit::ReachRight() const
{
    return kBorder + (m_bRightBar ? kRightBarRoom : 0);
}

QRect CFlatEdit::TextArea() const
{
    return rect().adjusted(ReachLeft(), kBorder, -ReachRight(), -kBorder);
}

bool CFlatEdit::ShowsRing() const
{
    return isEnabled() && (m_bHover || m_pEdit->hasFocus());
}

void CFlatEdit::SetBars(bool bLeft, bool bRight)
{
    m_bLeftBars = bLeft;
    m_bRightBar = bRight;
    LayoutEdit();
    update();
}

void CFlatEdit::LayoutEdit()
{
    // The innermost ring is the text area's outermost pixel, drawn by us.
    const QRect inner = TextArea().adjusted(1, 1, -1, -1);
    if (m_pEdit->geometry() != inner)
        m_pEdit->setGeometry(inner);
}

QSize CFlatEdit::sizeHint() const
{
    return m_pEdit->sizeHint() + QSize(ReachLeft() + ReachRight() + 2, 2 * kBorder + 2);
}

QSize CFlatEdit::minimumSizeHint() const
{
    return m_pEdit->minimumSizeHint() + QSize(ReachLeft() + ReachRight() + 2, 2 * kBorder + 2);
}

void CFlatEdit::paintEvent(QPaintEvent*)
{
    // Flags set directly since the last layout take effect here at the latest.
    LayoutEdit();
    const QRect C = TextArea();
    const int W = C.width();
    const int H = C.height();
    const QColor face = ToQColor(m_crFace);
    const QColor hilite = ToQColor(m_crHighlight);
    const QColor shadow = ToQColor(m_crShadow);

    QPainter p(this);
    p.translate(C.topLeft());
    // Five rings from the outermost pixel of the text area outward; what lies
    // beyond this frame is the form's own background, the same face colour.
    auto ring = [&](int grow, const QColor& a, const QColor& b) {
        Draw3dRect(p, -grow, -grow, W + grow, H + grow, a, b);
    };
    ring(0, face, face);
    if (ShowsRing())
        ring(1, shadow, hilite);
    else if (isEnabled())
        ring(1, face, face);
    else
        ring(1, hilite, hilite);
    for (int grow = 2; grow <= 4; ++grow)
        ring(grow, face, face);
    if (m_bLeftBars) {
        Draw3dRect(p, -4, 0, -2, H, hilite, shadow);
        Draw3dRect(p, -7, 0, -5, H, hilite, shadow);
    }
    if (m_bRightBar)
        Draw3dRect(p, W + 2, 0, W + 4, H, shadow, hilite);
}

void CFlatEdit::SetHover(bool bHover)
{
    if (m_bHover == bHover)
        return;
    m_bHover = bHover;
    update();
}

void CFlatEdit::enterEvent(QEnterEvent* e)
{
    QFrame::enterEvent(e);
    if (isEnabled())
        SetHover(true);
}

void CFlatEdit::leaveEvent(QEvent* e)
{
    QFrame::leaveEvent(e);
    SetHover(false);
}

void CFlatEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (isEnabled() && rect().contains(e->position().toPoint()))
        SetHover(true);
    QFrame::mouseMoveEvent(e);
}

void CFlatEdit::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled())
            SetHover(false);
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        ReadColours();
        update();
        break;
    default:
        break;
    }
}

void CFlatEdit::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    LayoutEdit();
}

void CFlatEdit::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    LayoutEdit();
}

bool CFlatEdit::eventFilter(QObject* watched, QEvent* e)
{
    // The ring follows the edit's focus.
    if (watched == m_pEdit && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    return QFrame::eventFilter(watched, e);
}
