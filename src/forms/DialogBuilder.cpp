#include "forms/DialogBuilder.h"
#include "platform/ParseText.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <qdrawutil.h>

namespace {

// Keeps rows sorted by their text, case-insensitively. A row that has no text
// yet (QComboBox inserts the row first and sets its text next) sorts after all
// others, so it is found where it was appended.
class SortedListModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& l, const QModelIndex& r) const override
    {
        const QVariant a = l.data(Qt::DisplayRole);
        const QVariant b = r.data(Qt::DisplayRole);
        if (!a.isValid() || !b.isValid())
            return a.isValid() && !b.isValid();
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
    }
};

// A check box whose text stands left of the box (and, if asked, at the top):
// the box goes to the right edge, the text fills the rest from the left.
class TextLeftCheckBox : public QCheckBox {
public:
    TextLeftCheckBox(bool textTop, QWidget* parent) : QCheckBox(parent), m_bTextTop(textTop) { }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const int iw = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
        const int ih = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
        const QFontMetrics fm(font());
        const int top = m_bTextTop ? std::max(0, (fm.height() - ih) / 2) : (height() - ih) / 2;
        QStyleOptionButton box = opt;
        box.rect = QRect(width() - iw, top, iw, ih);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        const QRect textRect(0, 0, width() - iw - 4, height());
        const int flags =
            Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextWordWrap | (m_bTextTop ? Qt::AlignTop : Qt::AlignVCenter);
        style()->drawItemText(&p, textRect, flags, palette(), isEnabled(), text(), QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect fr;
            fr.initFrom(this);
            fr.rect = fm.boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
        }
    }

private:
    bool m_bTextTop;
};

QWidget* CreateDefault(const DlgItem& item, QWidget* parent)
{
    const unsigned s = item.style;
    switch (item.kind) {
    case DlgKind::GroupBox:
        return new CTemplateGroupBox(parent);
    case DlgKind::Static:
    case DlgKind::Icon:
    case DlgKind::Frame:
        return new QLabel(parent);
    case DlgKind::Edit:
        if (s & DS_Multiline)
            return new QPlainTextEdit(parent);
        return new QLineEdit(parent);
    case DlgKind::PushButton:
    case DlgKind::DefPushButton:
        return new QPushButton(parent);
    case DlgKind::CheckBox:
        if (s & DS_PushLike)
            return new QPushButton(parent);
        if (s & DS_TextLeft)
            return new TextLeftCheckBox(s & DS_TextTop, parent);
        return new QCheckBox(parent);
    case DlgKind::RadioButton:
        if (s & DS_PushLike)
            return new QPushButton(parent);
        return new QRadioButton(parent);
    case DlgKind::DropList:
        return new QComboBox(parent);
    case DlgKind::SpinButton:
        return new CUpDownCtrl(parent);
    case DlgKind::Custom:
        return new QWidget(parent);
    }
    return new QWidget(parent);
}

// The line edit of an edit item: the widget itself, or the one a container
// (a flat edit) hands its focus to.
QLineEdit* LineEditOf(QWidget* w)
{
    if (!w)
        return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e;
    return qobject_cast<QLineEdit*>(w->focusProxy());
}

void ConfigureEdit(const DlgItem& item, QWidget* w)
{
    const unsigned s = item.style;
    if (auto* e = LineEditOf(w)) {
        e->setText(item.text);
        e->setReadOnly(s & DS_ReadOnly);
        // A container draws the frame itself.
        if (e == w)
            e->setFrame(s & DS_Border);
        if (s & DS_Center)
            e->setAlignment(Qt::AlignCenter);
        if (s & DS_Number)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        QString text = item.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t->setPlainText(text);
        t->setReadOnly(s & DS_ReadOnly);
        if (s & DS_ReadOnly)
            t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        t->setFrameShape((s & DS_Border) ? QFrame::StyledPanel : QFrame::NoFrame);
        t->setVerticalScrollBarPolicy((s & DS_VScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        t->setHorizontalScrollBarPolicy((s & DS_HScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        t->setLineWrapMode((s & DS_AutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        t->setTabChangesFocus(true);
        // The text sits a pixel inside the border, as in the edits the
        // templates were made for; the default margin cuts their last line.
        t->document()->setDocumentMargin(1);
    }
}

void ConfigureLabel(const DlgItem& item, QLabel* l)
{
    const unsigned s = item.style;
    if (item.kind == DlgKind::Static) {
        l->setText(item.text);
        l->setWordWrap(true);
        l->setAlignment(((s & DS_Center) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    } else if (item.kind == DlgKind::Icon) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (s & DS_BlackFrame) {
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setLineWidth(1);
    } else if (s & DS_Sunken) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
}

} // namespace

QRect DialogItemRect(const DlgItem& item, const QFont& font)
{
    return MapDialogRect(item.rect, BaseUnitsFor(font));
}

void MakeSortedList(QComboBox* combo)
{
    if (qobject_cast<QSortFilterProxyModel*>(combo->model()))
        return;
    auto* source = new QStandardItemModel(0, 1, combo);
    auto* sorted = new SortedListModel(combo);
    sorted->setSourceModel(source);
    sorted->setDynamicSortFilter(true);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted->sort(0);
    // Keep the items the combo box already had.
    QStringList old;
    for (int i = 0; i < combo->count(); ++i)
        old << combo->itemText(i);
    combo->setModel(sorted);
    combo->addItems(old);
    combo->setCurrentIndex(-1);
}

QButtonGroup* DialogGroupOf(QWidget* button)
{
    auto* b = qobject_cast<QAbstractButton*>(button);
    return b ? b->group() : nullptr;
}

DlgWidgets BuildDialog(const DlgTemplate& tpl, QWidget* parent, const QFont& font, const DlgFactory& factory)
{
    DlgWidgets widgets;
    parent->setFont(font);
    const DialogBaseUnits base = BaseUnitsFor(font);
    const QSize size = MapDialogSize(tpl.size, base);
    if (parent->isWindow()) {
        if (!tpl.caption.isEmpty())
            parent->setWindowTitle(tpl.caption);
        parent->setFixedSize(size);
    } else {
        parent->setMinimumSize(size);
    }

    QButtonGroup* group = nullptr;
    QWidget* previous = nullptr;
    for (const DlgItem& item : tpl.items) {
        QWidget* w = factory ? factory(item, parent) : nullptr;
        if (!w)
            w = CreateDefault(item, parent);
        else if (w->parentWidget() != parent)
            w->setParent(parent);
        if (item.id >= 0) {
            w->setObjectName(QStringLiteral("dlg_%1").arg(item.id));
            widgets.insert(item.id, w);
        }
        w->setFont(font);

        if (item.style & DS_Group)
            group = nullptr; // any item that starts a group ends the one before
        QRect rc = MapDialogRect(item.rect, base);

        if (auto* gb = qobject_cast<QGroupBox*>(w)) {
            gb->setTitle(item.text);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            ConfigureLabel(item, l);
            // A one-line label whose text is a little wider than the template
            // allows (our fonts are not quite the template font's metrics) would
            // wrap and lose its last word below the cut; let it run on instead.
            const QFontMetrics fm(font);
            if (item.kind == DlgKind::Static && !item.text.contains(QLatin1Char('\n')) &&
                rc.height() < 2 * fm.height()) {
                l->setWordWrap(false);
                const int need = fm.horizontalAdvance(item.text) + 1;
                if (need > rc.width()) {
                    if (item.style & DS_Center)
                        rc.adjust(-(need - rc.width()) / 2, 0, (need - rc.width() + 1) / 2, 0);
                    else
                        rc.setWidth(need);
                }
            }
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            cb->setEditable(false);
            if (item.style & DS_Sorted)
                MakeSortedList(cb);
            cb->addItems(item.items);
            cb->setCurrentIndex(-1);
            // The template's height is the box plus its dropped list.
            const int closed = cb->sizeHint().height();
            const int rowHeight = std::max(1, cb->fontMetrics().height() + 2);
            cb->setMaxVisibleItems(std::max(1, (rc.height() - closed) / rowHeight));
            rc.setHeight(closed);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setText(item.text);
            auto* pb = qobject_cast<QPushButton*>(w);
            const bool choice = item.kind == DlgKind::CheckBox || item.kind == DlgKind::RadioButton;
            if (pb && choice)
                pb->setCheckable(true);
            if (pb && (item.style & DS_Flat))
                pb->setFlat(true);
            if (pb && item.kind == DlgKind::DefPushButton) {
                pb->setDefault(true);
                pb->setAutoDefault(true);
            }
            if (item.kind == DlgKind::RadioButton) {
                b->setAutoExclusive(false);
                if (!group) {
                    group = new QButtonGroup(parent);
                    group->setExclusive(true);
                }
                group->addButton(b);
            }
        } else if (auto* ud = qobject_cast<CUpDownCtrl*>(w)) {
            w->setGeometry(rc);
            if (auto* buddy = LineEditOf(previous))
                ud->SetBuddy(buddy, true);
            rc = w->geometry();
        } else {
            ConfigureEdit(item, w);
        }

        w->setGeometry(rc);
        if (item.style & DS_Disabled)
            w->setEnabled(false);
        if (item.style & DS_Hidden)
            w->setVisible(false);
        previous = w;
    }
    return widgets;
}

// ---------------------------------------------------------------------------
// CTemplateGroupBox

int CTemplateGroupBox::FrameTop() const
{
    return title().isEmpty() ? 0 : fontMetrics().height() / 2;
}

void CTemplateGroupBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    // An etched line: the styles' own group frame moves itself below the title.
    qDrawShadeRect(&p, rect().adjusted(0, FrameTop(), 0, 0), palette(), true, 1, 0);
    if (title().isEmpty())
        return;
    // The title interrupts the line, a character width in from the left edge.
    const QFontMetrics fm = fontMetrics();
    const int pad = std::max(2, fm.averageCharWidth() / 2);
    const QRect text(fm.averageCharWidth(), 0, fm.horizontalAdvance(title()) + 2 * pad, fm.height());
    p.fillRect(text, palette().brush(backgroundRole()));
    p.drawItemText(text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(), QPalette::WindowText);
}

// ---------------------------------------------------------------------------
// CUpDownCtrl

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy, bool alignRight)
{
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = buddy;
    if (!buddy)
        return;
    buddy->installEventFilter(this);
    if (alignRight && buddy->parentWidget() == parentWidget()) {
        const QRect b = buddy->geometry();
        const int w = std::min(width(), std::max(0, b.width() - 1));
        buddy->setGeometry(b.x(), b.y(), b.width() - w, b.height());
        setGeometry(b.x() + b.width() - w, b.y(), w, b.height());
    }
}

void CUpDownCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
}

void CUpDownCtrl::SetPos(int nPos)
{
    const int lo = std::min(m_nLower, m_nUpper);
    const int hi = std::max(m_nLower, m_nUpper);
    m_nPos = std::clamp(nPos, lo, hi);
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
}

void CUpDownCtrl::Step(int nDelta)
{
    if (!isEnabled())
        return;
    int pos = m_nPos;
    if (m_pBuddy) {
        int typed = 0;
        if (ParseDecimalInt(m_pBuddy->text().trimmed(), INT_MIN, INT_MAX, typed))
            pos = typed;
    }
    // A reversed range steps the other way, as the arrows then point at the lower value.
    const int dir = m_nUpper >= m_nLower ? 1 : -1;
    const long long next = static_cast<long long>(pos) + static_cast<long long>(nDelta) * dir;
    SetPos(int(std::clamp<long long>(next, INT_MIN, INT_MAX)));
    emit positionChanged(m_nPos);
}

void CUpDownCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = height() / 2;
    const QRect up(0, 0, width(), h);
    const QRect down(0, h, width(), height() - h);
    for (int i = 0; i < 2; ++i) {
        const QRect r = i == 0 ? up : down;
        QStyleOptionButton bo;
        bo.initFrom(this);
        bo.rect = r;
        bo.state |= QStyle::State_Raised;
        if (m_nPressed == (i == 0 ? 1 : -1))
            bo.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &bo, &p, this);
        QStyleOption ao;
        ao.initFrom(this);
        ao.rect = r.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &ao, &p, this);
    }
}

void CUpDownCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_nPressed = e->position().y() < height() / 2 ? 1 : -1;
    update();
    Step(m_nPressed);
}

void CUpDownCtrl::mouseReleaseEvent(QMouseEvent*)
{
    m_nPressed = 0;
    update();
}

bool CUpDownCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_pBuddy && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
