#include "color/UpDownCtrl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

CUpDownCtrl::CUpDownCtrl(QWidget* parent)
    : QWidget(parent)
{
    auto makeButton = [this](Qt::ArrowType arrow, int delta) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus); // the buddy keeps the keyboard
        connect(b, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        return b;
    };
    m_up = makeButton(Qt::UpArrow, +1);
    m_down = makeButton(Qt::DownArrow, -1);
}

void CUpDownCtrl::SetBuddy(QLineEdit* edit)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = edit;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void CUpDownCtrl::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    m_pos = std::clamp(m_pos, m_lower, m_upper);
}

void CUpDownCtrl::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_lower, m_upper);
    // Rewriting an unchanged text would only move the caret of a field being typed in.
    const QString text = QString::number(m_pos);
    if (m_buddy && m_buddy->text() != text)
        m_buddy->setText(text);
}

void CUpDownCtrl::Step(int delta)
{
    int base = m_pos;
    if (m_buddy) {
        bool ok = false;
        const int shown = m_buddy->text().trimmed().toInt(&ok);
        if (ok)
            base = std::clamp(shown, m_lower, m_upper);
    }
    SetPos(base + delta);
}

bool CUpDownCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDownCtrl::resizeEvent(QResizeEvent*)
{
    const int h = height();
    m_up->setGeometry(0, 0, width(), h / 2);
    m_down->setGeometry(0, h / 2, width(), h - h / 2);
}
