#include "controls/FlatEdit.h"

#include "controls/Draw3dRect.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The border the text area sits in, as on the platforms this look comes from.
constexpr int kBorder = 2;
// How far the outer rings and the bars reach past the text area.
constexpr int kReachLeft = 7;
constexpr int kReachRight = 4;
constexpr int kReachTopBottom = 4;
} // namespace

// A sibling stacked just under the edit that paints over the parent's area
// around it; transparent to the mouse.
class CFlatEdit::Outside : public QWidget {
public:
    Outside(CFlatEdit* edit, QWidget* parent) : QWidget(parent), m_edit(edit)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_edit)
            return;
        QPainter p(this);
        // Origin at the edit's text area.
        const QPoint textOrigin = m_edit->mapTo(parentWidget(), m_edit->TextArea().topLeft());
        p.translate(textOrigin - pos());
        m_edit->DrawEdit(p, false);
    }

private:
    QPointer<CFlatEdit> m_edit;
};

CFlatEdit::CFlatEdit(QWidget* parent) : QLineEdit(parent)
{
    ReadColours();
    setMouseTracking(true);
    SyncOutside();
}

CFlatEdit::~CFlatEdit()
{
    delete m_pOutside.data();
}

void CFlatEdit::ReadColours()
{
    m_crHighlight = FromQColor(syscolor::Highlight(this));
    m_crShadow = FromQColor(syscolor::Shadow(this));
    m_crFace = FromQColor(syscolor::Face(this));
}

QRect CFlatEdit::TextArea() const
{
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

void CFlatEdit::SetBars(bool bLeft, bool bRight)
{
    m_bLeftBars = bLeft;
    m_bRightBar = bRight;
    update();
    if (m_pOutside)
        m_pOutside->update();
}

void CFlatEdit::DrawEdit(QPainter& p, bool inside) const
{
    const QRect C = TextArea();
    const int W = C.width();
    const int H = C.height();
    const QColor face = ToQColor(m_crFace);
    const QColor hilite = ToQColor(m_crHighlight);
    const QColor shadow = ToQColor(m_crShadow);
    const bool hover = m_bHover && isEnabled();

    // Rings from the outermost pixel of the text area outward: C, C+1 and C+2
    // lie within the widget, C+3 and C+4 over the parent.
    auto ring = [&](int grow, const QColor& a, const QColor& b) {
        Draw3dRect(p, -grow, -grow, W + grow, H + grow, a, b);
    };
    if (inside) {
        if (hover) {
            // The sunken ring just outside the text area.
            ring(0, face, face);
            ring(1, shadow, hilite);
        } else {
            ring(0, face, face);
            if (isEnabled())
                ring(1, face, face);
            else
                ring(1, hilite, hilite);
        }
        ring(2, face, face);
        return;
    }
    ring(3, face, face);
    ring(4, face, face);
    if (m_bLeftBars) {
        Draw3dRect(p, -4, 0, -2, H, hilite, shadow);
        Draw3dRect(p, -7, 0, -5, H, hilite, shadow);
    }
    if (m_bRightBar)
        Draw3dRect(p, W + 2, 0, W + 4, H, shadow, hilite);
}

void CFlatEdit::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    QPainter p(this);
    p.translate(TextArea().topLeft());
    DrawEdit(p, true);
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
    QLineEdit::enterEvent(e);
    if (isEnabled())
        SetHover(true);
}

void CFlatEdit::leaveEvent(QEvent* e)
{
    QLineEdit::leaveEvent(e);
    SetHover(false);
}

void CFlatEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (isEnabled() && rect().contains(e->position().toPoint()))
        SetHover(true);
    QLineEdit::mouseMoveEvent(e);
}

void CFlatEdit::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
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
        if (m_pOutside)
            m_pOutside->update();
        break;
    default:
        break;
    }
}

void CFlatEdit::SyncOutside()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        delete m_pOutside.data();
        return;
    }
    if (m_pOutside && m_pOutside->parentWidget() != parent)
        delete m_pOutside.data();
    if (!m_pOutside)
        m_pOutside = new Outside(this, parent);
    const QRect g = geometry();
    const int reachLeft = kReachLeft - kBorder + 1;
    const int reachRight = kReachRight - kBorder + 1;
    const int reachTB = kReachTopBottom - kBorder + 1;
    m_pOutside->setGeometry(g.adjusted(-reachLeft, -reachTB, reachRight, reachTB));
    m_pOutside->stackUnder(this);
    m_pOutside->setVisible(isVisibleTo(parent));
    m_pOutside->update();
}

void CFlatEdit::moveEvent(QMoveEvent* e)
{
    QLineEdit::moveEvent(e);
    SyncOutside();
}

void CFlatEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    SyncOutside();
}

void CFlatEdit::showEvent(QShowEvent* e)
{
    QLineEdit::showEvent(e);
    SyncOutside();
}

void CFlatEdit::hideEvent(QHideEvent* e)
{
    QLineEdit::hideEvent(e);
    if (m_pOutside)
        m_pOutside->hide();
}

bool CFlatEdit::event(QEvent* e)
{
    const bool r = QLineEdit::event(e);
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::ZOrderChange)
        SyncOutside();
    return r;
}
